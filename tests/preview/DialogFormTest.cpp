// The window of dialog pages on real widgets under the offscreen platform: its size as the page
// sees it, refusing to close until the page binds it, key strokes through the page's script
// procedures before its controls, the modal run and the engine showing a page with a control.
#include "dialogpage/QtControlWindow.h"
#include "dialogpage/TbwkDialogForm.h"
#include "preview/PreviewWindows.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDialogPage.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/persist/ReportClasses.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace bw::report;

namespace {

// A text field, as a concrete dialog control would wrap one.
class TestEditControl : public TbwkDialogControl {
    BW_DECLARE_CLASS

public:
    explicit TestEditControl(bw::Component* AOwner = nullptr) : TbwkDialogControl(AOwner) {
        SetControl(std::make_unique<bw::dialogpage::QtControlWindow>(new QLineEdit));
        SetBounds(8, 8, 120, 24);
    }
    QLineEdit* Edit() const {
        return static_cast<QLineEdit*>(
            static_cast<bw::dialogpage::QtControlWindow*>(Control())->Widget());
    }
};

const bw::ClassInfo& TestEditControl::staticClassInfo() {
    static const bw::ClassInfo info =
        bw::ClassBuilder<TestEditControl>("TbwkTestEditControl",
                                          &TbwkDialogControl::staticClassInfo())
            .creatable<bw::Component>()
            .build();
    return info;
}

class DialogFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetReportWindows(std::make_unique<bw::preview::PreviewWindows>());
        RegisterReportClass(TestEditControl::staticClassInfo());
        report = std::make_unique<TbwkReport>();
        report->EngineOptions.NewSilentMode = simSilent;
        page = new TbwkDialogPage(report.get());
        page->SetName("DialogPage1");
    }
    void TearDown() override {
        report.reset();
        SetReportWindows(std::move(previous));
    }

    bw::dialogpage::TbwkDialogForm& form() {
        return dynamic_cast<bw::dialogpage::TbwkDialogForm&>(page->Window());
    }

    void prepareScript(const QString& text) {
        report->ScriptText = text.split('\n');
        ASSERT_TRUE(report->PrepareScript()) << report->Errors().join('\n').toStdString();
    }

    std::unique_ptr<TbwkReportWindows> previous;
    std::unique_ptr<TbwkReport> report;
    TbwkDialogPage* page = nullptr;
};

} // namespace

// Pins: the page's window is a real dialog; a client width sets the page's Width to the
// window's outer width, and ClientWidth reads the window back.
TEST_F(DialogFormTest, ClientSizeAndWidthFollowTheWindow) {
    EXPECT_FALSE(form().ThreadSafe());
    page->SetClientWidth(300);
    page->SetClientHeight(140);
    EXPECT_EQ(form().width(), 300);
    EXPECT_EQ(page->Width(), form().frameGeometry().width());
    EXPECT_EQ(page->ClientWidth(), 300);
    form().resize(280, 100);
    EXPECT_EQ(page->ClientWidth(), 280);
    page->SetCaption("日期");
    EXPECT_EQ(form().windowTitle(), "日期");
}

// Pins: the window refuses to close until the page is prepared for showing.
TEST_F(DialogFormTest, TheWindowStaysOpenUntilThePageBindsIt) {
    form().show();
    form().close();
    EXPECT_TRUE(form().isVisible());
    page->PrepareWindow();
    form().show();
    form().close();
    EXPECT_FALSE(form().isVisible());
}

// Pins: key strokes reach the page's OnKeyPress before the control: "" swallows the key, "A"
// replaces it.
TEST_F(DialogFormTest, KeyPressProceduresFilterTheControlsKeys) {
    prepareScript(R"(procedure KeyPress(Sender: TbwkComponent; var Key: String);
begin
  if Key = 'b' then Key := 'A' else if Key = 'x' then Key := ''
end;

begin
end.)");
    report->EngineOptions.DestroyForms = false;
    auto* edit = new TestEditControl(page);
    ASSERT_EQ(edit->Edit()->parentWidget(), &form());
    page->OnKeyPress = "KeyPress";
    page->PrepareWindow();
    form().show();
    QTest::keyClicks(edit->Edit(), "bxcb");
    EXPECT_EQ(edit->Edit()->text(), "AcA");
    // A control moved off the page leaves the window.
    edit->SetParent(nullptr);
    EXPECT_EQ(edit->Edit()->parentWidget(), nullptr);
    delete edit;
}

// Pins: ShowWindowModal returns the modal result; OnCloseQuery with CanClose false keeps the
// window open.
TEST_F(DialogFormTest, CloseQueryHoldsTheModalRun) {
    prepareScript(R"(procedure CloseQuery(Sender: TbwkComponent; var CanClose: Boolean);
begin
  CanClose := Sender.Tag = 1
end;

begin
end.)");
    report->EngineOptions.DestroyForms = false;
    page->OnCloseQuery = "CloseQuery";
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        page->SetModalResult(mrOk);
        stillOpen = form().isVisible();
        page->SetTag(1);
        page->SetModalResult(mrOk);
    });
    EXPECT_EQ(page->ShowWindowModal(), mrOk);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(form().isVisible());
}

// Pins: the engine shows a visible dialog page holding a control in its window, and cancelling
// that window stops the preparation.
TEST_F(DialogFormTest, TheEngineShowsPagesWithControls) {
    RegisterReportEngine();
    new TestEditControl(page);
    auto* reportPage = new TbwkReportPage(report.get());
    reportPage->SetName("Page1");
    new TbwkReportTitle(reportPage);
    int shown = 0;
    // Pending events also run before the dialog opens: the answer waits for its window.
    QTimer waiter;
    waiter.setInterval(5);
    int result = mrNone;
    QObject::connect(&waiter, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<bw::dialogpage::TbwkDialogForm*>(window);
                dialog && dialog->isVisible() && dialog->isModal()) {
                ++shown;
                waiter.stop();
                dialog->SetModalResult(result);
                return;
            }
    });
    const auto answer = [&](int given) {
        result = given;
        waiter.start();
    };
    answer(mrCancel);
    EXPECT_FALSE(report->PrepareReport());
    EXPECT_EQ(shown, 1);
    answer(mrOk);
    EXPECT_TRUE(report->PrepareReport()) << report->Errors().join('\n').toStdString();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(PreparedPages(*report).Count(), 1);
}
