// The report as the context of expressions, names and script events: fields, system variables,
// report and global variables, the expression cache and the report's script.

#include "core/Error.h"
#include "core/TextCodec.h"
#include "platform/SqlDataset.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/model/TbwkScriptRunner.h"
#include "report/model/TbwkVariables.h"
#include "script/TktScript.h"
#include "support/OpenDataSource.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace bw::report;
using bw::ScriptValue;

namespace {

QString text(const ScriptValue& v) {
    return v.toWideString();
}

class CalcContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        bw::platform::SqlConnection c;
        c.database = dir.file("data.db");
        c.createFile = true;
        table = std::make_unique<bw::platform::SqlDataset>(
            c, "select * from danwei order by Note desc");
        table->execute("create table danwei (\"单位名称\" varchar(50), Qty integer, Note "
                       "varchar(20))");
        table->execute("insert into danwei values ('P-1', 1, 'first')");
        table->execute("insert into danwei values ('P-2', null, null)");
        source = bw::test::OpenDataSource(report, *table, "bwkDBDataset1");
        report.ActiveObjectName = "Memo1";
    }

    ScriptValue calc(const QString& expr) { return report.Calc(expr); }
    TbwkExpressionCache& cache() { return report.CalcContext().ExpressionCache(); }
    TbwkEngineState& engine() { return report.CalcContext().EngineState(); }

    // Prepares the report with a script; fails the test when it does not compile.
    void prepare(const QString& script) {
        report.ScriptText = script.split(u'\n');
        ASSERT_TRUE(report.PrepareScript()) << report.Errors().join("\n").toStdString();
    }

    bw::test::TempDir dir;
    std::unique_ptr<bw::platform::SqlDataset> table;
    TbwkReport report;
    TbwkDBDataset* source = nullptr;
};

} // namespace

TEST_F(CalcContextTest, AFieldReferenceReadsTheCurrentRecordWithoutCompiling) {
    EXPECT_EQ(text(calc(QStringLiteral("bwkDBDataset1.\"单位名称\""))), "P-1");
    EXPECT_EQ(text(calc(QStringLiteral("BWKDBDATASET1.\"单位名称\""))), "P-1");
    source->Next();
    EXPECT_EQ(text(calc(QStringLiteral("bwkDBDataset1.\"单位名称\""))), "P-2");
    EXPECT_EQ(cache().Count(), 0);
}

TEST_F(CalcContextTest, OnlyTheExactFieldFormSkipsTheCompiler) {
    prepare("begin\nend.");
    // A field inside an expression is an expression (a bracketed field reads through Get).
    EXPECT_EQ(calc(QStringLiteral("<bwkDBDataset1.\"Qty\"> + 1")).toInt(), 2);
    EXPECT_EQ(cache().Count(), 1);
    // Without the brackets it does not compile: an error, never a silent null.
    EXPECT_THROW(calc(QStringLiteral("bwkDBDataset1.\"Qty\" + 1")), TbwkCalcError);
    // An unknown alias is no field either.
    EXPECT_THROW(calc(QStringLiteral("Nothing.\"Qty\"")), TbwkCalcError);
}

TEST_F(CalcContextTest, ConvertNullsGivesTheFieldTypesEmptyValue) {
    source->Next(); // the record of nulls
    report.EngineOptions.ConvertNulls = true;
    const ScriptValue qty = calc("bwkDBDataset1.\"Qty\"");
    EXPECT_TRUE(qty.isNumeric());
    EXPECT_EQ(qty.toInt(), 0);
    const ScriptValue note = calc("bwkDBDataset1.\"Note\"");
    EXPECT_TRUE(note.isString());
    EXPECT_EQ(text(note), "");
    report.EngineOptions.ConvertNulls = false;
    EXPECT_TRUE(calc("bwkDBDataset1.\"Qty\"").isNull());
    EXPECT_TRUE(calc("bwkDBDataset1.\"Note\"").isNull());
}

TEST_F(CalcContextTest, SystemVariablesReadTheEngineState) {
    struct Case {
        const char* name;
        int before, during;
    };
    engine().LogicalPageNo = 2;
    engine().PageCursor = 2;
    engine().LogicalTotalPages = 4;
    engine().TotalPages = 5;
    engine().DataLine = 6;
    engine().DataLineThrough = 7;
    for (const Case& c : {Case{"Page", 0, 2}, Case{"Page#", 0, 3}, Case{"TotalPages", 0, 4},
                          Case{"totalpages#", 0, 5}, Case{"Line", 0, 6}, Case{"LINE#", 0, 7}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calc(c.name).toInt(), c.during);
        TbwkReport fresh;
        EXPECT_EQ(fresh.Calc(c.name).toInt(), c.before);
    }
    engine().StartDate = 45000;
    EXPECT_EQ(calc("Date").kind(), bw::ValueKind::Date);
    EXPECT_EQ(calc("Date").toDouble(), 45000);
    GlobalVariables().SetVariable("CopyName0", QStringLiteral("副本"));
    EXPECT_EQ(text(calc("CopyName#")), QStringLiteral("副本"));
    GlobalVariables().DeleteVariable("CopyName0");
    EXPECT_EQ(cache().Count(), 0);
}

TEST_F(CalcContextTest, VariablesHostValuesAndScriptVariables) {
    report.Variables().SetVariable("Sum", QStringLiteral("2+3"));
    report.Variables().SetVariable("Lines", QStringLiteral("2+3\r\nsecond"));
    report.Variables().SetVariable("LfLines", QStringLiteral("2+3\nsecond"));
    report.Variables().SetVariable("Number", 7);
    report.Variables().SetVariable("Blank", QString());
    report.Variables().SetVariable("Nested", QStringLiteral("<Sum> * 2"));
    GlobalVariables().SetVariable("GlobalOne", QStringLiteral("2+3"));
    prepare("var Counter: Integer;\nbegin\n  Counter := 41\nend.");
    report.CalcContext().RunMainBlock();

    EXPECT_EQ(calc("Sum").toInt(), 5);
    EXPECT_EQ(text(calc("Lines")), "2+3\r\nsecond");
    EXPECT_EQ(text(calc("LfLines")), "2+3\nsecond");
    EXPECT_EQ(calc("Number").toInt(), 7);
    EXPECT_EQ(text(calc("Blank")), "");
    EXPECT_EQ(calc("Nested").toInt(), 10);
    EXPECT_EQ(text(calc("GlobalOne")), "2+3"); // global values are taken as they are
    EXPECT_EQ(calc("Counter").toInt(), 41);
    GlobalVariables().DeleteVariable("GlobalOne");

    int asked = 0;
    report.OnGetValue = [&](const QString& name, QVariant& value) {
        ++asked;
        if (name == "Host")
            value = 99;
    };
    EXPECT_EQ(calc("Host").toInt(), 99);
    EXPECT_EQ(calc("Sum").toInt(), 5); // the host declined: the variable answers
    EXPECT_GT(asked, 1);
    EXPECT_TRUE(report.Errors().isEmpty()) << report.Errors().join("\n").toStdString();
}

TEST_F(CalcContextTest, AVariableThatRefersToItselfIsAnErrorLine) {
    prepare("begin\nend.");
    report.Variables().SetVariable("A", QStringLiteral("<B> + 1"));
    report.Variables().SetVariable("B", QStringLiteral("<A> + 1"));
    report.Variables().SetVariable("Self1", QStringLiteral("<Self1>"));
    for (const char* name : {"A", "Self1"}) {
        SCOPED_TRACE(name);
        report.ClearErrors();
        try {
            calc(name);
            ADD_FAILURE() << "no error";
        } catch (const TbwkCalcError& e) {
            EXPECT_TRUE(e.message().startsWith("Memo1: ")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("refers to itself")) << e.message().toStdString();
        }
        EXPECT_EQ(report.Errors().size(), 1) << report.Errors().join("\n").toStdString();
    }
    // A long chain without a cycle ends in an error line too, not in a native stack overflow.
    const int links = 20000;
    for (int i = 0; i < links; ++i) {
        TbwkVariable* v = report.Variables().Add();
        v->Name = QStringLiteral("Link%1").arg(i);
        v->Value = i + 1 < links ? QStringLiteral("Link%1").arg(i + 1) : QStringLiteral("1");
    }
    report.ClearErrors();
    EXPECT_THROW(calc("Link0"), TbwkCalcError);
    ASSERT_EQ(report.Errors().size(), 1);
    EXPECT_TRUE(report.Errors()[0].contains("nested too deeply"))
        << report.Errors()[0].toStdString();
}

TEST_F(CalcContextTest, TheCacheGrowsOneFunctionPerExpressionText) {
    prepare("begin\nend.");
    EXPECT_EQ(calc("1+2").toInt(), 3);
    EXPECT_EQ(calc("1+2").toInt(), 3);
    EXPECT_EQ(cache().Count(), 1);
    EXPECT_EQ(cache().FunctionName("1+2"), "bwtf0");
    EXPECT_EQ(calc("2*3").toInt(), 6);
    EXPECT_EQ(cache().FunctionName("2*3"), "bwtf1");
    // Exact texts: expressions that differ in letter case are different.
    EXPECT_EQ(text(calc("'a'")), "a");
    EXPECT_EQ(text(calc("'A'")), "A");
    EXPECT_EQ(cache().Count(), 4);
    // A text that does not compile adds nothing and spoils nothing.
    EXPECT_THROW(calc("1 +"), TbwkCalcError);
    EXPECT_EQ(calc("10-1").toInt(), 9);
    EXPECT_EQ(cache().FunctionName("10-1"), "bwtf4");
    EXPECT_EQ(calc("1+2").toInt(), 3);
    // Every preparation starts an empty cache.
    prepare("begin\nend.");
    EXPECT_EQ(cache().Count(), 0);
    EXPECT_EQ(calc("2*3").toInt(), 6);
    EXPECT_EQ(cache().FunctionName("2*3"), "bwtf0");
}

TEST_F(CalcContextTest, AnotherScriptGivesTheNamesOfItsOwn) {
    prepare("begin\nend.");
    // A script of its own (a dialog page's) whose names the report's script does not have.
    bw::script::TktScript dialog(&report.Script());
    dialog.registerVariable("Local", "Integer", ScriptValue(int32_t(21)));
    EXPECT_EQ(report.Calc("Local * 2", dialog).toInt(), 42);
    // Its functions bind that script's items and are not kept: the script may go first.
    EXPECT_EQ(cache().Count(), 0);
    EXPECT_THROW(calc("Local * 2"), TbwkCalcError);
    EXPECT_EQ(report.Calc("Local * 2", dialog).toInt(), 42);
}

TEST_F(CalcContextTest, AFunctionOfAnotherScriptSurvivesWhatItsCallDoes) {
    prepare("begin\nend.");
    bw::script::TktScript dialog(&report.Script());
    // A report variable that does not compile, evaluated while the dialog's function runs: its
    // failed compile must not take the running function for its own.
    report.Variables().SetVariable("Broken", QStringLiteral("1 +"));
    EXPECT_THROW(report.Calc("<Broken> + 1", dialog), TbwkCalcError);
    // A call that prepares the report again, emptying the cache under the running function.
    dialog.registerFunction("function Reprepare: Integer", [&](bw::script::TktCallArguments&) {
        report.PrepareScript();
        return ScriptValue(int32_t(7));
    });
    EXPECT_EQ(report.Calc("Reprepare + 1", dialog).toInt(), 8);
    EXPECT_EQ(report.Calc("Reprepare + 2", dialog).toInt(), 9);
}

TEST_F(CalcContextTest, TheWrapperOfEachDialectCompiles) {
    struct Case {
        const char* language;
        const char* wrapper;
        const char* expr;
        const char* empty; // a report script with nothing in it
    };
    const Case cases[] = {
        {"ZuruzaRozuzo", "function bwtf0: Variant; begin Result := 7 div 2 end; begin end.",
         "7 div 2", "begin\nend."},
        {"V++Evevir", "Variant bwtf0() { return 7 / 2; } {}", "7 / 2", "{}"},
        {"ZavedUvozid", "function bwtf0\r\nreturn 7 \\ 2\r\nend function", "7 \\ 2", ""},
        {"JScript", "function bwtf0() { return 7 / 2; }", "7 / 2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(TbwkExpressionCache::WrapperText(c.language, 0, c.expr), c.wrapper);
        report.ScriptLanguage = c.language;
        prepare(c.empty);
        const ScriptValue v = calc(c.expr);
        EXPECT_NEAR(v.toDouble(), QByteArray(c.expr).contains('/') ? 3.5 : 3, 1e-9);
        EXPECT_EQ(cache().FunctionName(c.expr), "bwtf0");
    }
}

TEST_F(CalcContextTest, IifEvaluatesOnlyTheChosenBranch) {
    prepare("begin\nend.");
    EXPECT_EQ(calc("IIF(False, 1/0, 2)").toInt(), 2);
    EXPECT_EQ(calc("IIF(1 < 2, 'yes', 1/0)").toWideString(), "yes");
    EXPECT_EQ(calc("IIF(<bwkDBDataset1.\"Qty\"> = 1, 'one', 'other')").toWideString(), "one");
    EXPECT_TRUE(report.Errors().isEmpty()) << report.Errors().join("\n").toStdString();
    EXPECT_THROW(calc("IIF(True, 1/0, 2)"), TbwkCalcError);
}

TEST_F(CalcContextTest, ErrorsCarryTheObjectName) {
    prepare("function F: Variant;\nbegin\n  Result := Report.Calc('F')\nend;\nbegin\nend.");
    try {
        calc("1 +");
        ADD_FAILURE() << "no error";
    } catch (const TbwkCalcError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Memo1: 运算式错误 '1 +': ")))
            << e.message().toStdString();
        EXPECT_EQ(report.Errors(), QStringList{e.message()});
    }
    report.ClearErrors();
    EXPECT_THROW(calc("1 div 0"), TbwkCalcError);
    EXPECT_EQ(report.Errors(), QStringList{"Memo1: Division by zero"});

    // From a running script: only raised, with its own prefix.
    report.ClearErrors();
    try {
        report.CalcFromScript("1 div 0");
        ADD_FAILURE() << "no error";
    } catch (const bw::Exception& e) {
        EXPECT_EQ(e.message(), "Error in Calc expression: Division by zero");
    }
    EXPECT_TRUE(report.Errors().isEmpty());

    // Calc calling itself until the stack runs out: one prefix, not one per level.
    EXPECT_THROW(calc("F"), TbwkCalcError);
    ASSERT_EQ(report.Errors().size(), 1);
    EXPECT_EQ(report.Errors()[0], "Memo1: Error in Calc expression: Stack overflow");
    report.ClearErrors();

    // Without an active object the message is the error alone.
    report.ActiveObjectName.clear();
    EXPECT_THROW(calc("Undeclared1"), TbwkCalcError);
    ASSERT_EQ(report.Errors().size(), 1);
    EXPECT_TRUE(report.Errors()[0].startsWith(QStringLiteral("运算式错误 'Undeclared1': ")));
}

TEST_F(CalcContextTest, GetSetAndTheAggregatesWithoutEngine) {
    prepare("begin\n  Set('Made', 6 * 7);\n"
            "  try Set(' Category', 1) except Set('Refused', ExceptionMessage) end\nend.");
    report.CalcContext().RunMainBlock();
    EXPECT_EQ(report.Variables().Variable("Made").toInt(), 42);
    // Names that are no variable names (empty, or a category's leading blank) are refused.
    EXPECT_EQ(report.Variables().Variable("Refused").toString(),
              "Set: ' Category' is not a variable name");
    EXPECT_EQ(report.Variables().IndexOf(QStringLiteral(" Category")), -1);
    EXPECT_EQ(calc("Get('bwkDBDataset1.\"单位名称\"')").toWideString(), "P-1");
    // An unknown name is an error line, not an exception.
    EXPECT_TRUE(calc("Get('NoSuchThing')").isEmpty());
    EXPECT_EQ(report.Errors(), QStringList{QStringLiteral("未知的变量或数据库字段: NoSuchThing")});
    report.ClearErrors();
    for (const char* expr : {"SUM(<bwkDBDataset1.\"Qty\">)", "COUNT(0, 1)", "Get('avg (1)')"}) {
        SCOPED_TRACE(expr);
        try {
            calc(expr);
            ADD_FAILURE() << "no error";
        } catch (const TbwkCalcError& e) {
            EXPECT_TRUE(e.message().contains("not available")) << e.message().toStdString();
        }
    }
    // The engine plugs its results in.
    engine().AggregateResult = [](const QString& f, const QString& expr, const ScriptValue& band,
                                  int flags) {
        return ScriptValue(f + "|" + expr + "|" + band.toWideString() + "|" +
                           QString::number(flags));
    };
    EXPECT_EQ(text(calc("SUM(<bwkDBDataset1.\"Qty\">, 0, 1 + 1)")),
              "SUM|<bwkDBDataset1.\"Qty\">|0|2");
    // A band argument that is no band's object is taken as an integer.
    EXPECT_EQ(text(calc("AVG(1,  2.6 , 1)")), "AVG|1|3|1");
    EXPECT_EQ(text(calc("COUNT")), "COUNT||0|0");
}

TEST_F(CalcContextTest, PrepareScriptReportsCompileErrors) {
    report.ScriptText = {"var G: Integer;", "procedure P(Sender: TObject);",
                         "begin",           "  G := 1;",
                         "  x := 1",        "end;",
                         "begin",           "end."};
    EXPECT_FALSE(report.PrepareScript());
    ASSERT_EQ(report.Errors().size(), 1);
    EXPECT_TRUE(report.Errors()[0].startsWith(QStringLiteral("Script 错误在 5:4: ")))
        << report.Errors()[0].toStdString();
    EXPECT_EQ(report.Script().compileError().place(), "5:4");
    // Nothing of the half-built program runs afterwards.
    report.ClearErrors();
    QList<ScriptValue> args{ScriptValue(int32_t(1))};
    report.DoParamEvent("P", args, true);
    EXPECT_EQ(report.Errors(), QStringList{"Undeclared identifier: 'P'"});
    EXPECT_THROW(calc("G"), TbwkCalcError);
    report.ClearErrors();
    report.ScriptText = {"begin", "  x := 1", "end."};
    // The runner turns it into the preparation's failure.
    TbwkScriptRunner runner;
    EXPECT_THROW(runner.PrepareScript(report), bw::Exception);
}

namespace {

// A report with a page and a band whose events name procedures of the report's script.
class CalcEventsTest : public CalcContextTest {
protected:
    void SetUp() override {
        CalcContextTest::SetUp();
        page = new TbwkReportPage(&report);
        page->SetName("Page1");
        band = new TbwkMasterData(page);
        band->SetName("MasterData1");
        band->SetHeight(20);
        report.ActiveObjectName.clear();
    }
    TbwkReportPage* page = nullptr;
    TbwkMasterData* band = nullptr;
};

} // namespace

TEST_F(CalcEventsTest, ObjectEventsRunTheirProceduresWithTheReportsObjects) {
    prepare(R"(procedure BandBefore(Sender: TbwkComponent);
begin
  MasterData1.Height := MasterData1.Height + 5;
  Set('Seen', Sender.Name + ' ' + IntToStr(Report.Calc('1+2')) + ' ' + Page1.Name)
end;

procedure ViewClick(View: TbwkComponent; Button, Shift: Integer; var Modified: Boolean);
begin
  Modified := (Button = 1) and (Shift = 4) and (View = MasterData1)
end;

procedure Dialogs(var Show: Boolean);
begin
  Show := False
end;

begin
end.)");
    band->OnBeforePrint = "BandBefore";
    QStringList host;
    report.OnBeforePrint = [&](TbwkReportComponent* o) { host << "before " + o->Name(); };

    report.DoBeforePrint(band); // the engine is not running: only the host hears it
    EXPECT_EQ(band->Height(), 20);
    engine().Running = true;
    report.DoBeforePrint(band);
    EXPECT_EQ(band->Height(), 25);
    EXPECT_EQ(report.Variables().Variable("Seen").toString(), "MasterData1 3 Page1");
    EXPECT_EQ(host, QStringList({"before MasterData1", "before MasterData1"}));
    engine().Running = false;

    band->OnPreviewClick = "ViewClick";
    bool hostModified = false;
    report.OnClickObject = [&](TbwkComponent*, int, int, bool& modified) {
        hostModified = modified;
    };
    bool modified = false;
    report.DoPreviewClick(band, 1, 4, modified, false); // preview clicks always run
    EXPECT_TRUE(modified);
    EXPECT_TRUE(hostModified);

    QList<ScriptValue> args{ScriptValue(true)};
    report.DoParamEvent("Dialogs", args, true);
    EXPECT_FALSE(args[0].toBool());
    EXPECT_TRUE(report.Errors().isEmpty()) << report.Errors().join("\n").toStdString();
}

TEST_F(CalcEventsTest, TheEngineAndOutlineObjectsAreRegisteredWhenTheyExist) {
    prepare("begin\nend.");
    EXPECT_THROW(calc("Engine.Name"), TbwkCalcError);
    engine().Engine = band; // stands in for the engine object
    engine().Outline = page;
    prepare("begin\nend.");
    EXPECT_EQ(text(calc("Engine.Name + Outline.Name")), "MasterData1Page1");
    // An engine freed before the next preparation is not registered.
    delete band;
    prepare("begin\nend.");
    EXPECT_THROW(calc("Engine.Name"), TbwkCalcError);
    EXPECT_EQ(text(calc("Outline.Name")), "Page1");
}

TEST_F(CalcEventsTest, BrokenEventsGiveErrorLinesWithTheObjectsName) {
    prepare("procedure Fails(Sender: TbwkComponent);\nbegin\n  Sender.Tag := 1 div 0\nend;\n"
            "begin\nend.");
    band->OnBeforePrint = "Missing";
    engine().Running = true;
    report.DoBeforePrint(band);
    EXPECT_EQ(report.Errors(), QStringList{"MasterData1: Undeclared identifier: 'Missing'"});

    report.ClearErrors();
    band->OnBeforePrint = "Fails";
    EXPECT_THROW(report.DoBeforePrint(band), TbwkCalcError);
    EXPECT_EQ(report.Errors(), QStringList{"MasterData1: Division by zero"});

    // Procedures that free their own object: before failing, and in a preview click.
    prepare("var X: Integer;\n"
            "procedure Kill(Sender: TbwkComponent);\nbegin\n  Sender.Free;\n  X := 1 div 0\nend;\n"
            "procedure KillClick(View: TbwkComponent; Button, Shift: Integer; var Modified: "
            "Boolean);\nbegin\n  View.Free;\n  Modified := True\nend;\nbegin\nend.");
    auto* second = new TbwkMasterData(page);
    second->SetName("MasterData2");
    second->OnPreviewClick = "KillClick";
    bool heard = false;
    report.OnClickObject = [&](TbwkComponent*, int, int, bool&) { heard = true; };
    bool modified = false;
    report.DoPreviewClick(second, 1, 0, modified, false);
    EXPECT_TRUE(modified);
    EXPECT_FALSE(heard); // the view is gone
    report.ClearErrors();
    band->OnBeforePrint = "Kill";
    EXPECT_THROW(report.DoBeforePrint(band), TbwkCalcError);
    EXPECT_EQ(report.Errors(), QStringList{"MasterData1: Division by zero"});
    EXPECT_EQ(page->Objects().size(), 0);
}

TEST_F(CalcEventsTest, TerminatedStopsTheRunningScript) {
    prepare("var I: Integer;\nbegin\n  I := 0;\n  while True do\n  begin\n    I := I + 1;\n"
            "    if I = 1000 then Report.Terminated := True\n  end\nend.");
    report.CalcContext().RunMainBlock(); // returns: the loop was stopped
    EXPECT_TRUE(report.Terminated());
    EXPECT_EQ(calc("I").toInt(), 1000);
}

TEST_F(CalcEventsTest, TheScriptRunnerPreparesAndRunsTheMainBlock) {
    report.ScriptText = {"begin", "  Set('Ran', MasterData1.Height)", "end."};
    report.EngineOptions.NewSilentMode = simSilent;
    report.EngineOptions.DestroyForms = false; // keep what the script did
    auto saved = SetReportRunner(std::make_unique<TbwkScriptRunner>());
    EXPECT_FALSE(report.PrepareReport());
    SetReportRunner(std::move(saved));
    EXPECT_EQ(report.Variables().Variable("Ran").toInt(), 20);
    // Until the engine exists the run itself fails with a clear message.
    EXPECT_TRUE(report.Errors().contains("No report engine is part of the program"))
        << report.Errors().join("\n").toStdString();
}
