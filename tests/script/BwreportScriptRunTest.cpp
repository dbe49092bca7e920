#ifdef BW_BWREPORT

#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

namespace {

using bw::test::ToolRun;

ToolRun bwreport(const QStringList& arguments) {
    return bw::test::runTool(QStringLiteral(BW_BWREPORT), arguments);
}

} // namespace

// One program written in each dialect (loops, recursion, by-reference parameters, strings,
// arrays, exceptions, a unit and case sets) prints the same lines in all four.
TEST(BwreportScriptRun, TheSameProgramInEveryDialect) {
    const QString expected = QStringLiteral("sum 55\nfib 610\n0,1,4,9,16,\n0,1,\nwhile 35\n"
                                            "error Division by zero\nsquare 144\nthirties\n");
    for (const char* file : {"same.pas", "same.cpp", "same.vb", "same.js"}) {
        SCOPED_TRACE(file);
        const ToolRun r =
            bwreport({"script", "run", QStringLiteral(BW_SCRIPT_FIXTURES "/programs/") + file});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), expected.toStdString());
    }
}

TEST(BwreportScriptRun, ErrorsExitWithOne) {
    bw::test::TempDir dir;
    // Compile errors print "line:column: message" (with the unit's name inside a unit); the
    // library's resources make the messages Chinese.
    dir.write("undeclared.pas", "begin\n  x := 1\nend.");
    ToolRun r = bwreport({"script", "run", dir.file("undeclared.pas")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QString::fromUtf8("2:4: 标识符未宣告: 'x'\n"));
    EXPECT_TRUE(r.out.isEmpty());

    dir.write("u.pas", "begin\n  y := 1\nend.");
    dir.write("main.pas", "uses 'u.pas'; begin end.");
    r = bwreport({"script", "run", dir.file("main.pas")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QString::fromUtf8("u.pas:2:4: 标识符未宣告: 'y'\n"));

    // Run-time errors print their message; what ran before stays printed.
    dir.write("zero.js", "ShowMessage(\"before\"); x = 1 div 0; ShowMessage(\"after\")");
    r = bwreport({"script", "run", dir.file("zero.js")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QStringLiteral("before\n"));
    EXPECT_EQ(r.err, QStringLiteral("Division by zero\n"));

    // The dialect option overrides the extension; UTF-8 text comes out as UTF-8.
    dir.write("vb.txt", QString::fromUtf8("n = 1\nShowMessage(\"单位\" & n)").toUtf8());
    r = bwreport({"script", "run", dir.file("vb.txt"), "--dialect", "ZavedUvozid"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString::fromUtf8("单位1\n"));

    EXPECT_EQ(bwreport({"script", "run"}).exitCode, 2);
    EXPECT_EQ(bwreport({"script", "run", dir.file("missing.pas")}).exitCode, 1);
}

#endif
