// The preview window: toolbar buttons by the preview options, the zoom box, the page position
// and closing while a report runs.
#include "preview/TbwkPreview.h"
#include "preview/TbwkPreviewForm.h"
#include "report/model/TbwkReport.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

using namespace bw;
using preview::TbwkPreviewForm;

TEST(PreviewForm, ButtonsFollowThePreviewOptions) {
    report::TbwkReport report;
    report.PreviewOptions.Buttons = report::pbPrint | report::pbNavigator | report::pbNoClose;
    TbwkPreviewForm form(report);
    form.Preview().Connect(&report);
    form.Initialise();
    struct Case {
        const char* button;
        bool visible;
    } cases[] = {{"PrintB", true},         {"FirstB", true},      {"LastB", true},
                 {"ZoomPlusB", false},     {"ZoomMinusB", false}, {"Sep3", false},
                 {"FullScreenBtn", false}, {"Sep1", false},       {"CancelB", false},
                 {"SaveB", false},         {"Sep2", false}};
    for (const Case& c : cases)
        EXPECT_EQ(form.Button(c.button)->isVisible(), c.visible) << c.button;
    // Without pages nothing can be printed.
    EXPECT_FALSE(form.Button("PrintB")->isEnabled());
    form.Preview().Connect(nullptr);
}

TEST(PreviewForm, TheZoomBoxTakesPercentagesAndShowsTheZoom) {
    report::TbwkReport report;
    TbwkPreviewForm form(report);
    form.Preview().Connect(&report);
    form.Initialise();
    EXPECT_EQ(form.ZoomBox().currentText(), "100%");
    struct Case {
        const char* typed;
        double zoom;
        const char* shown;
    } cases[] = {{"50", 0.5, "50%"},   {"50%", 0.5, "50%"}, {" 150 % ", 1.5, "150%"},
                 {"1,5", 0.25, "25%"}, {"10", 0.25, "25%"}, {"abc", 0.25, "25%"}};
    for (const Case& c : cases) {
        form.ApplyZoomText(c.typed);
        EXPECT_DOUBLE_EQ(form.Preview().Zoom(), c.zoom) << c.typed;
        EXPECT_EQ(form.ZoomBox().currentText(), c.shown) << c.typed;
    }
    form.ApplyZoomText("页宽");
    EXPECT_EQ(form.Preview().ZoomMode(), report::zmPageWidth);
    EXPECT_EQ(form.StatusPanel(0).text(), "页 0 / 0");
    form.Preview().Connect(nullptr);
}

TEST(PreviewForm, TheRightClickMenuOffersDrillDownAndTheToolbarsCommands) {
    report::TbwkReport report;
    TbwkPreviewForm form(report);
    form.Preview().Connect(&report);
    form.Initialise();
    const std::unique_ptr<QMenu> menu = form.CreatePopupMenu();
    QStringList items;
    for (QAction* action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, QStringList({"全部折叠", "全部展开", "-", "打印报表", "打开预览文件",
                                  "保存预览文件", "导出报表", "导出为 PDF 文件", "查找文字", "-",
                                  "放大", "缩小", "全屏显示"}));
    // No drill-down group in the report, no pages to print.
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    EXPECT_FALSE(menu->actions().at(3)->isEnabled());
    form.Preview().Connect(nullptr);
}

TEST(PreviewForm, AControlOnItsOwnHasASingleBorderThePreviewWindowsHasNone) {
    preview::TbwkPreview alone;
    alone.resize(200, 100);
    const QImage image = alone.grab().toImage();
    EXPECT_EQ(image.pixel(0, 50), alone.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(image.pixel(100, 0), alone.palette().color(QPalette::Dark).rgb());
    report::TbwkReport report;
    TbwkPreviewForm form(report);
    EXPECT_EQ(form.Preview().BorderStyle(), preview::TbwkPreviewBorder::None);
}
