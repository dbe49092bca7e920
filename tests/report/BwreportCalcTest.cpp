// bwreport calc: a template, data sources over a database, the report's script and one
// expression, run through the built tool.

#include "platform/SqlDataset.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkReport.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace bw::report;
using bw::test::bwreportPath;
using bw::test::ToolRun;

namespace {

// Each test builds a new fixture and with it a new TempDir; the database from SetUp and the
// template from writeTemplate both live in it.
class BwreportCalc : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here skips the whole test, so no test body runs without the built tool.
        if (bwreportPath().isEmpty())
            GTEST_SKIP() << "bwreport is not built in this build folder";
        // The voucher table, two vouchers.
        bw::platform::SqlConnection c;
        c.database = dir.file("data.db");
        // createFile is set because data.db is made here; every calc run later opens this same
        // file through --db.
        c.createFile = true;
        // Only execute is used on this dataset; the statements below build the table that each
        // calc run queries.
        bw::platform::SqlDataset table(c, "select * from danwei");
        table.execute("create table danwei (\"单位名称\" varchar(255), \"姓名\" varchar(255))");
        table.execute("insert into danwei values ('A0001', '张三')");
        // The null name in the second row is what the filtered run in the first test selects,
        // giving A0002.
        table.execute("insert into danwei values ('A0002', null)");
    }

    // A template whose report knows the source bwkDBDataset1, a variable and a script.
    QString writeTemplate(const QStringList& script) {
        // The placeholder only gives the report a source named bwkDBDataset1 and lives until
        // SaveToFile; the rows the tests read come from the query calc passes under that name.
        TbwkUserDataSet placeholder;
        placeholder.SetName("bwkDBDataset1");
        TbwkReport report;
        report.DataSets().Add()->SetDataSet(&placeholder);
        // Twice adds the field to itself; with the first record's A0001 the tests expect
        // A0001A0001.
        report.Variables().SetVariable("Twice", QStringLiteral("<bwkDBDataset1.\"单位名称\"> + "
                                                               "<bwkDBDataset1.\"单位名称\">"));
        // The script's result is visible to the expression: Length of A0001 is 5, so Counted * 10
        // is expected as 50.
        report.ScriptText = script;
        const QString path = dir.file("report.bwt");
        report.SaveToFile(path);
        return path;
    }

    // The template and the expression come first, then the database and the query for
    // bwkDBDataset1; extra options go at the end.
    ToolRun calc(const QString& file, const QString& expr, const QStringList& more = {}) {
        return bw::test::runTool(bwreportPath(),
                                 QStringList{"calc", file, expr, "--db", dir.file("data.db"),
                                             "--dataset", "bwkDBDataset1=select * from danwei"} +
                                     more);
    }

    bw::test::TempDir dir;
};

} // namespace

TEST_F(BwreportCalc, EvaluatesFieldsVariablesAndScriptNames) {
    const QString file =
        writeTemplate({"var Counted: Integer;", "begin",
                       "  Counted := Length(Get('bwkDBDataset1.\"单位名称\"'))", "end."});
    struct Case {
        const char* expr;
        const char* out;
    };
    // Each case is a separate tool run on the same template. Page# is expected as 0 in a calc run,
    // and the IIF case passes only if the 1/0 branch raises no error while the condition holds.
    for (const Case& c : {Case{"bwkDBDataset1.\"单位名称\"", "A0001\n"},
                          Case{"Twice", "A0001A0001\n"}, Case{"Counted * 10", "50\n"},
                          Case{"Page#", "0\n"}, Case{"IIF(Counted = 5, 'five', 1/0)", "five\n"}}) {
        SCOPED_TRACE(c.expr);
        const ToolRun r = calc(file, QString::fromUtf8(c.expr));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromUtf8(c.out));
        // Success also means nothing at all on standard error.
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
    // Options before the arguments and --opt=value work the same.
    const ToolRun r = bw::test::runTool(
        bwreportPath(), {"calc", "--db=" + dir.file("data.db"),
                         "--dataset=bwkDBDataset1=select * from danwei where \"姓名\" is null",
                         file, "bwkDBDataset1.\"单位名称\""});
    // The filtered query keeps only the row with a null name, so the first record is now A0002.
    EXPECT_EQ(r.out, "A0002\n") << r.err.toStdString();
}

TEST_F(BwreportCalc, ErrorsGoToStandardErrorWithExitOne) {
    const QString file = writeTemplate({"begin", "end."});
    struct Case {
        QString expr;
        QString err;
    };
    // Messages are checked by containment: a syntax error quotes the expression, and an unknown
    // field is named as it was written.
    for (const Case& c : {Case{"1 +", "运算式错误 '1 +': "}, Case{"1 div 0", "Division by zero"},
                          Case{"Get('Nothing')", "未知的变量或数据库字段: Nothing"},
                          Case{"bwkDBDataset1.\"NoField\"", "bwkDBDataset1.\"NoField\""}}) {
        SCOPED_TRACE(c.expr.toStdString());
        const ToolRun r = calc(file, c.expr);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    }

    // x is not declared, so the script fails, and the reported position is its second line.
    const QString broken = writeTemplate({"begin", "  x := 1", "end."});
    ToolRun r = calc(broken, "1");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("Script 错误在 2:")) << r.err.toStdString();

    // Templates that do not load (completely) are not evaluated.
    dir.write("broken.bwt", "<TbwkReport><TbwkNoSuchClass Name=\"X\"/></TbwkReport>");
    // missing.bwt is never written and broken.bwt holds an element of an unknown class; both must
    // fail with no output.
    for (const char* name : {"missing.bwt", "broken.bwt"}) {
        r = calc(dir.file(name), "1");
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_FALSE(r.err.isEmpty()) << name;
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }

    // A bad query is an error too, not a crash.
    r = bw::test::runTool(bwreportPath(), {"calc", file, "1", "--db", dir.file("data.db"),
                                           "--dataset", "bwkDBDataset1=select * from nowhere"});
    // The template loads, but the query names a table that data.db does not have.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.isEmpty());

    // Wrong usage.
    for (const QStringList& args :
         {QStringList{"calc", file}, QStringList{"calc", file, "1", "--dataset", "x=1"},
          QStringList{"calc", file, "1", "--db", "d", "--dataset", "noequals"}}) {
        // Usage errors exit with 2, unlike the 1 of evaluation and load errors: no expression,
        // --dataset without --db, and a --dataset value with no '='.
        r = bw::test::runTool(bwreportPath(), args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    }
}
