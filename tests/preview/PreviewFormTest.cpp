// The preview window: toolbar buttons by the preview options, the zoom box, the page position
// and closing while a report runs.
#include "PreviewFixture.h"
#include "preview/TbwkPreview.h"
#include "preview/TbwkPreviewForm.h"
#include "report/model/TbwkReport.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace bw;
using preview::TbwkPreviewForm;
using test::PreviewFixture;
using test::TempDir;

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

TEST(PreviewForm, ClosingWhileTheZoomBoxIsBeingEditedReachesNothingOfTheGoingWindow) {
    // The editor loses the focus as the window goes and the zoom box then reports its text as
    // chosen: the window must no longer take it (the sanitizer stops the run if it does).
    report::TbwkReport report;
    auto form = std::make_unique<TbwkPreviewForm>(report);
    form->Preview().Connect(&report);
    form->Initialise();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 30000));
    form->ZoomBox().setCurrentIndex(0);
    form->ZoomBox().setEditText("100%");
    form->ZoomBox().lineEdit()->setFocus();
    ASSERT_TRUE(form->ZoomBox().lineEdit()->hasFocus());
    form.reset();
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

TEST_F(PreviewFixture, ThePageFieldAndTheStatusBarShowThePageGoneTo) {
    load(rowsTemplate(35)); // four pages
    TbwkPreviewForm form(*report);
    form.resize(900, 700);
    form.show();
    report->SetPreview(&form.Preview());
    form.Initialise();
    ASSERT_TRUE(report->PrepareReport());
    settle();
    ASSERT_EQ(form.Preview().PageCount(), 4);
    // A number beyond the last page goes to the last page, and the field says so.
    form.PageField().setFocus();
    form.PageField().setText("9");
    QTest::keyClick(&form.PageField(), Qt::Key_Return);
    EXPECT_EQ(form.Preview().PageNo(), 4);
    EXPECT_EQ(form.PageField().text(), "4");
    EXPECT_EQ(form.StatusPanel(0).text(), "页 4 / 4");
    // After a zoom the field and the status bar name the page the view shows.
    form.ApplyZoomText("200");
    const int shown = form.Preview().PageNo();
    EXPECT_LT(shown, 4);
    EXPECT_EQ(form.PageField().text(), QString::number(shown));
    EXPECT_EQ(form.StatusPanel(0).text(), QString("页 %1 / 4").arg(shown));
    report->SetPreview(nullptr);
}

TEST_F(PreviewFixture, ExportsAskForTheirOwnFilesAndPngForAFolderAndAResolution) {
    TempDir dir;
    load(rowsTemplate(12)); // two pages
    TbwkPreviewForm form(*report);
    report->SetPreview(&form.Preview());
    form.Initialise();
    ASSERT_TRUE(report->PrepareReport());
    settle();
    // PNG: a folder, then the resolution; each page an image at that resolution.
    ui->queueText(dir.file("images"));
    ui->queueText("150");
    form.findChild<QAction*>("ExportPngMI")->trigger();
    ASSERT_TRUE(dir.exists("images/0002.png"));
    const QImage image(dir.file("images/0001.png"));
    EXPECT_EQ(qRound(image.dotsPerMeterX() * 0.0254), 150);
    EXPECT_NEAR(image.width(), 794 * 150 / 96.0, 1);
    // PDF: a file name, which gets its extension.
    ui->queueText(dir.file("report"));
    form.findChild<QAction*>("ExportPdfMI")->trigger();
    EXPECT_TRUE(dir.exists("report.pdf"));
    report->SetPreview(nullptr);
}
