// The report classes module in a report's own script: the report, its objects, the engine and
// the module's functions, with the classes of the other modules beside them.
#include "report/model/ReportScriptModule.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkDialogControl.h"
#include "report/model/TbwkDialogPage.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/views/TbwkMemoView.h"
#include "script/ModuleRunSupport.h"
#include "script/bridge/TktClassBridge.h"
#include "support/TempDir.h"
#include "support/TemplateXml.h"

#include <QBuffer>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace bw::report;
using bw::test::band;
using bw::test::memo;
using bw::test::pageTemplate;

namespace {

struct ReportScriptFixture : ::testing::Test {
    void SetUp() override {
        RegisterReportEngine();
        TbwkCalcContext::SetScriptDialogs(dialogs);
    }
    void TearDown() override { TbwkCalcContext::SetScriptDialogs(nullptr); }

    // Three records of MasterData1 (a memo Memo1 on it) and a summary band that runs an event
    // (its memo makes the aggregates known to the engine).
    void load(const QStringList& script) {
        const QByteArray xml =
            pageTemplate(band("TbwkMasterData", "MasterData1", 10, 20, " RowCount=\"3\"",
                              memo("Memo1", "[Line]")) +
                         band("TbwkReportSummary", "Summary1", 60, 20,
                              " OnBeforePrint=\"Summary1OnBeforePrint\"",
                              memo("Total", "[SUM(1, MasterData1)] [COUNT(MasterData1)]")));
        QBuffer buffer;
        buffer.setData(xml);
        buffer.open(QIODevice::ReadOnly);
        report.LoadFromStream(buffer);
        ASSERT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
        report.EngineOptions.NewSilentMode = simSilent;
        report.ScriptText = script;
    }

    std::shared_ptr<bw::script::test::CollectingDialogs> dialogs =
        std::make_shared<bw::script::test::CollectingDialogs>();
    TbwkReport report;
};

} // namespace

// Report.Calc, a missing template, the date functions, a memo's lines and text, a band's
// properties, the report's variables and a string list of the classes module, from the main
// block; SUM and COUNT in an event reach the report's aggregates, not the module's entries.
TEST_F(ReportScriptFixture, TheMainBlockAndEventsReachTheReportThroughTheModules) {
    load({"procedure Summary1OnBeforePrint(Sender: TbwkComponent);",
          "begin ShowMessage(SUM(1, MasterData1)); ShowMessage(COUNT(MasterData1)) end;",
          "var L: TStringList; d: TDateTime;", "begin", "  ShowMessage(Report.Calc('1+2'));",
          "  ShowMessage(Report.LoadFromFile('/no/such/folder/x.bwt'));",
          "  d := EncodeDate(2024, 3, 15);",
          "  ShowMessage(IntToStr(YearOf(d)) + '-' + IntToStr(MonthOf(d)) + '-' + "
          "IntToStr(DayOf(d)));",
          "  ShowMessage(Memo1.Lines[0]); Memo1.Lines.Add('two'); ShowMessage(Memo1.Lines.Count);",
          "  Memo1.Lines[0] := '[Line] of 3'; ShowMessage(Memo1.Text);",
          "  MasterData1.Visible := True; ShowMessage(MasterData1.Visible);",
          "  ShowMessage(Memo1.Parent.Name + ' ' + Memo1.ClassName + ' ' + Memo1.Page.Name);",
          "  Report.Variables['v'] := 7; ShowMessage(Report.Variables['v'] * 2);",
          "  bwkGlobalVariables['g'] := 'global'; ShowMessage(bwkGlobalVariables['g']);",
          "  L := TStringList.Create; L.Add('x'); ShowMessage(L.Count); L.Free;",
          "  ShowMessage(Page1.Objects.Count); ShowMessage(Report.FindObject('Memo1').Name);",
          "  ShowMessage(clTransparent); ShowMessage(bw1cm);", "end."});
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    EXPECT_EQ(dialogs->shown.join(u'|').toStdString(),
              "3|False|2024-3-15|[Line]|2|[Line] of 3\r\ntwo\r\n|True|"
              "MasterData1 TbwkMemoView Page1|14|global|1|2|Memo1|536870911|37.7953|3|3");
    // The memo's lines changed for this run only: the template comes back afterwards.
    auto* memo1 = dynamic_cast<TbwkCustomMemoView*>(report.FindObject("Memo1"));
    ASSERT_TRUE(memo1);
    EXPECT_EQ(memo1->Memo, QStringList{"[Line]"});
}

// The report classes module's own IIF and aggregates are entries of the function list only;
// outside a report they give 0. A report object held by a plain script after it was freed
// gives an error instead of touching freed memory.
TEST(ReportScriptModule, ModuleFunctionsOutsideAReportAndFreedObjects) {
    RegisterReportScriptModule(); // a report's calculation context does so on first use
    bw::script::test::ModuleRun run(
        bw::script::test::pascalDialect,
        "begin ShowMessage(SUM(5)); ShowMessage(IIF(True, 1, 2)); ShowMessage(COUNT);\n"
        "ShowMessage(DayOf(EncodeDate(2024, 3, 15))) end.");
    EXPECT_EQ(run.run().toStdString(), "0 0 0 15");

    auto* memo1 = new TbwkMemoView();
    memo1->SetObjectText(QStringLiteral("a\r\nb"));
    bw::script::test::ModuleRun lines(
        bw::script::test::pascalDialect,
        "var L: TWideStrings;\nfunction CountLines: Integer; begin Result := L.Count end;\n"
        "begin L := M.Lines; ShowMessage(L[1]); ShowMessage(CountLines) end.");
    bw::script::registerObject(*lines.script, "M", memo1);
    EXPECT_EQ(lines.run().toStdString(), "b 2");
    delete memo1;
    try {
        lines.script->callScriptFunction("CountLines", {});
        ADD_FAILURE() << "the lines of a freed memo were read";
    } catch (const bw::Exception& e) {
        EXPECT_EQ(e.message().toStdString(), "The report object of these lines has been freed");
    }
}

namespace {

// A dialog window that, shown modally, reports being shown and ends with the modal result the
// page's procedures gave it (cancelled when none did).
class AnsweringDialog : public TbwkWindowlessDialog {
public:
    int ShowModal() override {
        SetModalResult(mrNone);
        if (Events())
            Events()->WindowShown();
        if (ModalResult() == mrNone)
            SetModalResult(mrCancel);
        return ModalResult();
    }
};

class AnsweringWindows : public TbwkReportWindows {
public:
    std::unique_ptr<TbwkDialogWindow> CreateDialogWindow(TbwkDialogPage&, bool) override {
        return std::make_unique<AnsweringDialog>();
    }
};

// A control that counts the times it took the focus.
class CountingControl : public TbwkControlWindow {
public:
    CountingControl(int& focused, bool windowed) : focused_(focused), windowed_(windowed) {}
    void SetBounds(int, int, int, int) override {}
    void SetVisible(bool) override {}
    bool Enabled() const override { return true; }
    void SetEnabled(bool) override {}
    QString Hint() const override { return {}; }
    void SetHint(const QString&) override {}
    bool ShowHint() const override { return false; }
    void SetShowHint(bool) override {}
    void SetParentFont(bool) override {}
    void SetFont(const TbwkFont&) override {}
    void PlaceOn(TbwkControlWindow&) override {}
    void PlaceOn(TbwkDialogWindow&) override {}
    void PlaceInHolder() override {}
    void PaintInto(QImage&) override {}
    bool IsWindowed() const override { return windowed_; }
    void SetFocus() override { ++focused_; }

private:
    int& focused_;
    bool windowed_;
};

} // namespace

// A script shows a dialog page modally and reads its modal result; the page's procedures set
// the result and focus its controls (only windowed controls take the focus).
TEST_F(ReportScriptFixture, ScriptsShowDialogPagesAndFocusTheirControls) {
    auto previous = SetReportWindows(std::make_unique<AnsweringWindows>());
    const auto restore = qScopeGuard([&] { SetReportWindows(std::move(previous)); });
    auto* page = new TbwkDialogPage(&report);
    page->SetName("DialogPage1");
    page->SetVisible(false); // shown by the script, not before the run
    page->OnShow = "Shown";
    int focused = 0;
    for (const bool windowed : {true, false}) {
        auto* control = new TbwkDialogControl(page);
        control->SetName(windowed ? "Edit1" : "Label1");
        control->SetControl(std::make_unique<CountingControl>(focused, windowed));
    }
    auto* reportPage = new TbwkReportPage(&report);
    reportPage->SetName("Page1");
    report.EngineOptions.NewSilentMode = simSilent;
    report.EngineOptions.DestroyForms = false; // the page's procedures run outside the engine
    report.ScriptText =
        QStringList{"procedure Shown(Sender: TbwkComponent);",
                    "begin",
                    "  ShowMessage('shown ' + IntToStr(DialogPage1.ModalResult));",
                    "  Edit1.SetFocus; Label1.SetFocus;",
                    "  DialogPage1.ModalResult := 1 { mrOk }",
                    "end;",
                    "begin",
                    "  DialogPage1.ModalResult := 2; ShowMessage(DialogPage1.ModalResult);",
                    "  ShowMessage(DialogPage1.ShowModal); ShowMessage(DialogPage1.ModalResult);",
                    "end."};
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    EXPECT_EQ(dialogs->shown.join(u'|').toStdString(), "2|shown 0|1|1");
    EXPECT_EQ(focused, 1);
}
