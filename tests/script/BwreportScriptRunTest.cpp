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

// Scripts get the standard modules: lists, streams, INI files, graphics and the report classes;
// without a display the forms and controls are not there.
TEST(BwreportScriptRun, ScriptsGetTheStandardModulesAndNoFormsWithoutADisplay) {
    bw::test::TempDir dir;
    dir.write(
        "modules.pas",
        QByteArray("var L: TStringList; I: TIniFile; B: TBitmap; begin\n"
                   "L := TStringList.Create; L.CommaText := 'b,a'; L.Sort; ShowMessage(L.Text);\n"
                   "I := TIniFile.Create('$DIR/s.ini'); I.WriteInteger('S', 'N', 5);\n"
                   "ShowMessage(I.ReadInteger('S', 'N', 0)); B := TBitmap.Create; B.Width := 3;\n"
                   "ShowMessage(B.Width); ShowMessage(bw1in); ShowMessage(YearOf(Now) > 2000) end.")
            .replace("$DIR", dir.path().toUtf8()));
    ToolRun r = bwreport({"script", "run", dir.file("modules.pas")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "a\r\nb\r\n\n5\n3\n96\nTrue\n");
    EXPECT_EQ(dir.read("s.ini"), "[S]\nN=5\n");

    dir.write("form.js", "var F = new TForm(nil);");
    r = bwreport({"script", "run", dir.file("form.js")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QString::fromUtf8("1:18: 此处需要类(Class)类型\n")); // no class TForm
}

// The command starts without the GUI; a program that draws gets it before it runs, so text on a
// bitmap and a report component's font work, also when only a unit draws.
TEST(BwreportScriptRun, ProgramsThatDrawGetTheGuiBeforeTheyRun) {
    bw::test::TempDir dir;
    dir.write("draw.pas", "procedure Draw; var B: TBitmap; begin B := TBitmap.Create;\n"
                          "B.Width := 40; B.Height := 20; B.Canvas.TextOut(1, 1, 'Hi');\n"
                          "ShowMessage(B.Canvas.TextWidth('Hello') > 0); B.Free end;\n"
                          "begin ShowMessage('first'); end.");
    dir.write("main.pas", "uses 'draw.pas'; begin Draw end.");
    dir.write("draw.js", "var L = new TStringList(); L.Add(\"x\"); var M = new TbwkMemoView(nil);\n"
                         "M.Font.Size = 12; ShowMessage(M.Font.Size); var B = new TBitmap();\n"
                         "B.Width = 9; ShowMessage(B.Canvas.TextWidth(\"Hello\") > 0);");
    const ToolRun pas = bwreport({"script", "run", dir.file("main.pas")});
    EXPECT_EQ(pas.exitCode, 0) << pas.err.toStdString();
    EXPECT_EQ(pas.out.toStdString(), "first\nTrue\n");
    EXPECT_TRUE(pas.err.isEmpty()) << pas.err.toStdString();
    const ToolRun js = bwreport({"script", "run", dir.file("draw.js")});
    EXPECT_EQ(js.exitCode, 0) << js.err.toStdString();
    EXPECT_EQ(js.out.toStdString(), "12\nTrue\n");
    EXPECT_TRUE(js.err.isEmpty()) << js.err.toStdString();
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

TEST(BwreportScriptRun, ATimeoutStopsLoopsEvenWithAnEmptyBody) {
    // Empty loop bodies run no statement, yet every pass lets the time limit stop the run.
    bw::test::TempDir dir;
    dir.write("while.pas", "begin ShowMessage('started'); while True do begin end; end.");
    dir.write("repeat.pas", "begin repeat until False; end.");
    dir.write("for.js", "for (i = 0; i >= 0; i = i) {}");
    dir.write("do.vb", "While True\nWend");
    dir.write("busy.cpp",
              "{\n  int i = 0;\n  while (i >= 0) { i = i + 1; if (i > 1000) i = 0; }\n}");
    // Loops inside procedures, and endless recursion: stopping one activation is not enough.
    dir.write("inproc.pas", "procedure P; begin while True do ; end;\n"
                            "begin P; ShowMessage('after P'); while True do ; end.");
    dir.write("recursion.pas", "procedure R(N: Integer);\n"
                               "begin if N < 60 then begin R(N + 1); R(N + 1) end end;\n"
                               "begin R(0) end.");
    for (const char* file : {"while.pas", "repeat.pas", "for.js", "do.vb", "busy.cpp", "inproc.pas",
                             "recursion.pas"}) {
        SCOPED_TRACE(file);
        const ToolRun r = bwreport({"script", "run", dir.file(file), "--timeout", "0.5"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, QStringLiteral("The run was stopped after 0.5 seconds.\n"));
    }
    const ToolRun started = bwreport({"script", "run", dir.file("while.pas"), "--timeout=0.2"});
    EXPECT_EQ(started.out, QStringLiteral("started\n")); // what ran before the stop stays

    dir.write("quick.pas", "begin ShowMessage(1) end.");
    const ToolRun quick = bwreport({"script", "run", dir.file("quick.pas"), "--timeout", "30"});
    EXPECT_EQ(quick.exitCode, 0) << quick.err.toStdString();
    for (const char* wrong : {"0", "-1", "soon"}) {
        const ToolRun bad = bwreport({"script", "run", dir.file("quick.pas"), "--timeout", wrong});
        EXPECT_EQ(bad.exitCode, 2) << wrong;
        EXPECT_TRUE(bad.err.contains("timeout")) << bad.err.toStdString();
    }
}

#endif
