// Dialog pages: their defaults and window sizes, template round trips, the script procedures
// their window's events run, and which of them the engine shows before a run.
#include "report/engine/TbwkEngine.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDialogControl.h"
#include "report/model/TbwkDialogPage.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/persist/ReportClasses.h"
#include "support/StreamBytes.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace bw::report;

namespace {

// A concrete dialog control for the tests (this system has none of its own).
class TestButtonControl : public TbwkDialogControl {
    BW_DECLARE_CLASS

public:
    using TbwkDialogControl::TbwkDialogControl;
};

const bw::ClassInfo& TestButtonControl::staticClassInfo() {
    static const bw::ClassInfo info =
        bw::ClassBuilder<TestButtonControl>("TbwkTestButtonControl",
                                            &TbwkDialogControl::staticClassInfo())
            .creatable<bw::Component>()
            .build();
    return info;
}

QByteArray dialogTemplate(const QString& pageAttributes, const QString& content = {}) {
    return QString("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                   "<TbwkReport><TbwkDialogPage Name=\"DialogPage1\"%1>%2</TbwkDialogPage>"
                   "</TbwkReport>")
        .arg(pageAttributes, content)
        .toUtf8();
}

TbwkDialogPage* dialogPage(TbwkReport& report) {
    return dynamic_cast<TbwkDialogPage*>(report.FindObject("DialogPage1"));
}

} // namespace

// Pins: a new dialog page is sizeable, centred, button-face coloured, Tahoma 8, client 0 × 0.
TEST(DialogPageTest, NewPageHasTheWindowDefaults) {
    TbwkReport report;
    auto* page = new TbwkDialogPage(&report);
    EXPECT_EQ(page->BorderStyle(), bsSizeable);
    EXPECT_EQ(page->Position(), poScreenCenter);
    EXPECT_EQ(page->WindowState(), wsNormal);
    EXPECT_EQ(page->Color(), int(0xFF00000F));
    EXPECT_EQ(page->Font()->Name(), "Tahoma");
    EXPECT_EQ(page->Font()->Size(), 8);
    EXPECT_EQ(page->ClientWidth(), 0);
    EXPECT_EQ(page->ClientHeight(), 0);
    EXPECT_TRUE(page->Visible());
    page->CreateUniqueName();
    EXPECT_EQ(page->Name(), "DialogPage1");
    EXPECT_FALSE(page->HoldsControls());
}

// Pins: every published property of a dialog page survives save and load, and saving the
// loaded report gives the same text.
TEST(DialogPageTest, TemplatesSaveBackIdentically) {
    TbwkReport report;
    auto* page = new TbwkDialogPage(&report);
    page->SetName("DialogPage1");
    page->SetCaption("Date 日期");
    page->SetColor(0x00C0FFEE);
    page->SetBorderStyle(bsDialog);
    page->SetPosition(poDesigned);
    page->SetWindowState(wsMaximized);
    page->SetLeft(40);
    page->SetTop(30);
    page->SetClientWidth(300);
    page->SetClientHeight(120);
    page->OnShow = "DialogShow";
    page->OnKeyPress = "DialogKey";
    page->SetVisible(false);
    const QByteArray first = bw::test::savedBytes(report);
    for (const char* attribute :
         {"BorderStyle=\"bsDialog\"", "Position=\"poDesigned\"", "WindowState=\"wsMaximized\"",
          "ClientWidth=\"300\"", "ClientHeight=\"120\"", "OnShow=\"DialogShow\"",
          "Visible=\"False\"", "Font.Name=\"Tahoma\""})
        EXPECT_TRUE(first.contains(attribute)) << attribute << "\n" << first.toStdString();

    TbwkReport copy;
    bw::test::loadBytes(copy, first);
    ASSERT_TRUE(copy.Errors().isEmpty()) << copy.Errors().join('\n').toStdString();
    TbwkDialogPage* loaded = dialogPage(copy);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Caption(), "Date 日期");
    EXPECT_EQ(loaded->Color(), 0x00C0FFEE);
    EXPECT_EQ(loaded->ClientWidth(), 300);
    EXPECT_EQ(loaded->Left(), 40);
    // Loading adds the data page; from then on a save gives what was loaded.
    const QByteArray second = bw::test::savedBytes(copy);
    TbwkReport again;
    bw::test::loadBytes(again, second);
    EXPECT_EQ(bw::test::savedBytes(again).toStdString(), second.toStdString());
}

// Pins: Width sizes the window, except while loading after the template set a client width.
TEST(DialogPageTest, ClientSizeFromTheTemplateWinsOverWidthWhileLoading) {
    TbwkReport report;
    bw::test::loadBytes(report, dialogTemplate(" ClientWidth=\"300\" Width=\"500\" Height=\"90\""));
    TbwkDialogPage* page = dialogPage(report);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ClientWidth(), 300);
    EXPECT_EQ(page->ClientHeight(), 90); // no client height given: Height sized the window
    // Outside loading, Width sizes the window again.
    page->SetWidth(420);
    EXPECT_EQ(page->ClientWidth(), 420);
    // Setting the client size makes Width the window's outer width.
    page->SetClientWidth(250);
    EXPECT_EQ(page->Width(), page->Window().Geometry().width());
    EXPECT_EQ(page->ClientWidth(), 250);
}

// Pins: an element of an unregistered dialog control class is skipped with an error line; the
// page and the rest of the template load.
TEST(DialogPageTest, UnknownControlClassesAreSkipped) {
    RegisterReportClass(TestButtonControl::staticClassInfo());
    TbwkReport report;
    report.EngineOptions.NewSilentMode = simSilent;
    bw::test::loadBytes(report, dialogTemplate(" Caption=\"A\"",
                                               "<TbwkDialogControl Name=\"Edit1\" Left=\"8\"/>"
                                               "<TbwkTestButtonControl Name=\"Button1\"/>"));
    ASSERT_TRUE(dialogPage(report));
    EXPECT_EQ(dialogPage(report)->Caption(), "A");
    EXPECT_EQ(report.FindObject("Edit1"), nullptr);
    EXPECT_TRUE(report.FindObject("Button1"));
    ASSERT_EQ(report.Errors().size(), 1) << report.Errors().join('\n').toStdString();
    EXPECT_TRUE(report.Errors()[0].contains("TbwkDialogControl"));
}

// Pins: a dialog control's stem drops "Control", and a control on a dialog page uses its own
// position as its absolute one.
TEST(DialogPageTest, ControlsStandOnThePageWithAbsolutePositions) {
    TbwkReport report;
    auto* page = new TbwkDialogPage(&report);
    page->SetLeft(100);
    auto* button = new TestButtonControl(page);
    button->CreateUniqueName();
    EXPECT_EQ(button->Name(), "TestButton1");
    button->SetLeft(12.6);
    EXPECT_EQ(button->AbsLeft(), 12.6);
    EXPECT_TRUE(page->HoldsControls());
    EXPECT_TRUE(button->Enabled());
    button->SetEnabled(false);
    EXPECT_FALSE(button->Enabled());
}

namespace {

// A report with a dialog page whose events name procedures of the report's script.
class DialogEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        page = new TbwkDialogPage(&report);
        page->SetName("DialogPage1");
        report.ScriptText = QString(R"(procedure Shown(Sender: TbwkComponent);
begin
  Sender.Tag := Sender.Tag + 10
end;

procedure KeyPress(Sender: TbwkComponent; var Key: String);
begin
  if Key = 'b' then Key := 'A' else Key := ''
end;

procedure KeyDown(Sender: TbwkComponent; var Key: Integer; Shift: Integer);
begin
  if Shift = 4 then Key := 0 else Key := Key + 1
end;

procedure CloseQuery(Sender: TbwkComponent; var CanClose: Boolean);
begin
  CanClose := Sender.Tag = 1
end;

begin
end.)")
                                .split('\n');
        ASSERT_TRUE(report.PrepareScript()) << report.Errors().join('\n').toStdString();
        page->OnShow = "Shown";
        page->OnKeyPress = "KeyPress";
        page->OnKeyDown = "KeyDown";
        page->OnCloseQuery = "CloseQuery";
    }

    TbwkDialogWindowEvents& events() { return *page->Window().Events(); }

    TbwkReport report;
    TbwkDialogPage* page = nullptr;
};

} // namespace

// Pins: with DestroyForms on (the default) the page's procedures run only while the engine
// runs; unbound windows refuse to close.
TEST_F(DialogEventsTest, WithDestroyFormsProceduresRunOnlyInARun) {
    EXPECT_EQ(page->Window().Events(), nullptr);
    page->PrepareWindow();
    events().WindowShown();
    EXPECT_EQ(page->Tag(), 0);
    QChar key = 'b';
    events().WindowKeyPress(key);
    EXPECT_EQ(key, QChar('b'));
    EXPECT_TRUE(events().WindowCloseQuery()); // CanClose stays as it came
}

// Pins: the procedures' by-reference results: Key text "" swallows the key, "A" replaces it;
// a key code comes back; CanClose false keeps the window open.
TEST_F(DialogEventsTest, ProceduresChangeKeysAndCloseRequests) {
    report.EngineOptions.DestroyForms = false;
    page->PrepareWindow();
    events().WindowShown();
    EXPECT_EQ(page->Tag(), 10);

    QChar key = 'b';
    events().WindowKeyPress(key);
    EXPECT_EQ(key, QChar('A'));
    key = 'c';
    events().WindowKeyPress(key);
    EXPECT_EQ(key, QChar(0));

    int code = 65;
    events().WindowKeyDown(code, 4);
    EXPECT_EQ(code, 0);
    code = 65;
    events().WindowKeyDown(code, 0);
    EXPECT_EQ(code, 66);

    EXPECT_FALSE(events().WindowCloseQuery());
    page->SetTag(1);
    EXPECT_TRUE(events().WindowCloseQuery());
    EXPECT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
}

// Pins: a procedure that fails inside a window event leaves its message in the report's errors
// and the event returns normally.
TEST_F(DialogEventsTest, FailingProceduresAreReportedNotThrown) {
    report.EngineOptions.DestroyForms = false;
    page->OnResize = "NoSuchProcedure";
    page->PrepareWindow();
    EXPECT_NO_THROW(events().WindowResized());
    EXPECT_FALSE(report.Errors().isEmpty());
}

namespace {

// A report with a dialog page and a report page printing one band.
class DialogRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterReportClass(TestButtonControl::staticClassInfo());
        RegisterReportEngine();
        report.EngineOptions.NewSilentMode = simSilent;
        dialog = new TbwkDialogPage(&report);
        dialog->SetName("DialogPage1");
        auto* page = new TbwkReportPage(&report);
        page->SetName("Page1");
        auto* title = new TbwkReportTitle(page);
        title->SetName("ReportTitle1");
        title->SetHeight(40);
        ReportEngine(report).OnShowDialog = [this](TbwkComponent* shown) {
            shownPages << shown->Name();
            return answer;
        };
    }

    bool prepare() {
        const bool done = report.PrepareReport();
        dialog = dialogPage(report); // the run restored the template: new objects
        return done;
    }

    TbwkReport report;
    TbwkDialogPage* dialog = nullptr;
    QStringList shownPages;
    int answer = mrOk;
};

} // namespace

// Pins: a dialog page without controls is never shown; the report runs.
TEST_F(DialogRunTest, PagesWithoutControlsAreNotShown) {
    EXPECT_TRUE(prepare());
    EXPECT_TRUE(shownPages.isEmpty());
    EXPECT_EQ(PreparedPages(report).Count(), 1);
}

// Pins: a visible page holding a control is shown; its cancel result stops the run, OK lets it
// go on; a hidden page is not shown.
TEST_F(DialogRunTest, TheModalResultDecidesWhetherTheRunGoesOn) {
    new TestButtonControl(dialog);
    answer = mrCancel;
    EXPECT_FALSE(prepare());
    EXPECT_EQ(shownPages, QStringList{"DialogPage1"});
    EXPECT_EQ(PreparedPages(report).Count(), 0);

    answer = mrOk;
    shownPages.clear();
    EXPECT_TRUE(prepare());
    EXPECT_EQ(shownPages, QStringList{"DialogPage1"});
    EXPECT_EQ(PreparedPages(report).Count(), 1);

    dialog->SetVisible(false);
    shownPages.clear();
    EXPECT_TRUE(prepare());
    EXPECT_TRUE(shownPages.isEmpty());
}

// Pins: without a window to show (no window services), a dialog that must be answered counts as
// cancelled.
TEST_F(DialogRunTest, AWindowlessDialogIsCancelled) {
    new TestButtonControl(dialog);
    ReportEngine(report).OnShowDialog = nullptr;
    EXPECT_FALSE(prepare());
}

// Pins: OnRunDialogs replaces showing the pages; its by-reference argument decides the run.
TEST_F(DialogRunTest, OnRunDialogsDecidesInsteadOfThePages) {
    new TestButtonControl(dialog);
    report.ScriptText = QString("procedure Dialogs(var Go: Boolean);\nbegin\n  Go := Report.Tag = "
                                "1\nend;\n\nbegin\nend.")
                            .split('\n');
    report.OnRunDialogs = "Dialogs";
    EXPECT_FALSE(prepare());
    report.SetTag(1);
    EXPECT_TRUE(prepare());
    EXPECT_TRUE(shownPages.isEmpty());
}
