/*
 * Runs the bwreport executable as a child process and checks its script subcommands, tree, check
 * and usage, by exit code and by its standard output and error. A small helper runs the tool and
 * hands back a ToolRun holding the exit code and both output streams. Each test writes its scripts
 * into a TempDir first, so files from one test never reach another.
 */
#ifdef BW_BWREPORT

#include "core/TextCodec.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

namespace {

using bw::test::ToolRun;

// Runs the executable at the path built in as BW_BWREPORT; the path is a compile-time string, so
// every test here runs one and the same binary.
ToolRun bwreport(const QStringList& arguments) {
    return bw::test::runTool(QStringLiteral(BW_BWREPORT), arguments);
}

} // namespace

// The same text saved as UTF-8 and as code page 936 must give the same tree, with place 1:18 for
// the string in both files; in UTF-8 byte columns the string would end two columns later.
TEST(BwreportScript, TreeOfUtf8AndGbkScripts) {
    bw::test::TempDir dir;
    const QString text = QString::fromUtf8("begin x := '单位'; end.");
    dir.write("utf8.pas", text.toUtf8());
    dir.write("gbk.pas", bw::codec::encode936(text));
    for (const char* name : {"utf8.pas", "gbk.pas"}) {
        const ToolRun r = bwreport({"script", "tree", dir.file(name)});
        EXPECT_EQ(r.exitCode, 0) << name << r.err.toStdString();
        // The tree goes to standard output as an XML document whose root element is program.
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("<?xml version=\"1.0\"?>\n<program>\n")));
        EXPECT_TRUE(r.out.contains(QString::fromUtf8("<string text=\"'单位'\" pos=\"1:18\"/>")))
            << name << r.out.toStdString();
        // A clean parse writes nothing to standard error.
        EXPECT_TRUE(r.err.isEmpty());
    }
}

// An error exits with 1 and writes the "line:column: message" text to standard error only.
TEST(BwreportScript, CheckReportsTheFirstErrorInCodePageColumns) {
    bw::test::TempDir dir;
    // The Chinese text takes four bytes in code page 936 (six in UTF-8), so "end" is at column 21.
    dir.write("bad.pas", QString::fromUtf8("begin x := '单位' + end.").toUtf8());
    const ToolRun r = bwreport({"script", "check", dir.file("bad.pas")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("1:21: Expression expected\n"));
    EXPECT_TRUE(r.out.isEmpty());

    // A program that parses exits with 0.
    dir.write("good.pas", "begin end.");
    EXPECT_EQ(bwreport({"script", "check", dir.file("good.pas")}).exitCode, 0);

    // An error inside a unit beside the script names the unit.
    dir.write("unit.pas", "begin\n x := end.");
    dir.write("main.pas", "uses 'unit.pas'; begin end.");
    const ToolRun u = bwreport({"script", "check", dir.file("main.pas")});
    EXPECT_EQ(u.exitCode, 1);
    EXPECT_EQ(u.err, QStringLiteral("unit.pas:2:7: Expression expected\n"));
}

// The dialect comes from the file's extension, the --dialect option (written as a separate word or
// with "=", before or after the file) or a #language directive in the file.
TEST(BwreportScript, DialectByExtensionOptionAndDirective) {
    bw::test::TempDir dir;
    // Statements separated by CRLF; a.vb passes because of its extension, while the same bytes in
    // a.pas fail unless --dialect ZavedUvozid is given.
    const QByteArray vb = "x = 1\r\ny = x & \"a\"\r\n";
    dir.write("a.vb", vb);
    dir.write("a.pas", vb);
    dir.write("a.txt", "begin end.");
    dir.write("directive.pas", "#language ZavedUvozid\nx = 1\n");
    EXPECT_EQ(bwreport({"script", "check", dir.file("a.vb")}).exitCode, 0);
    EXPECT_EQ(bwreport({"script", "check", dir.file("a.pas")}).exitCode, 1);
    EXPECT_EQ(bwreport({"script", "check", dir.file("a.txt")}).exitCode, 0);
    EXPECT_EQ(bwreport({"script", "check", "--dialect", "ZavedUvozid", dir.file("a.pas")}).exitCode,
              0);
    EXPECT_EQ(bwreport({"script", "check", dir.file("a.pas"), "--dialect=ZavedUvozid"}).exitCode,
              0);
    // With its #language directive the file still checks clean, even with --dialect JScript given.
    EXPECT_EQ(
        bwreport({"script", "check", dir.file("directive.pas"), "--dialect", "JScript"}).exitCode,
        0);

    // An unknown dialect name is a run error (exit 1), not a usage error (exit 2).
    const ToolRun unknown = bwreport({"script", "check", dir.file("a.vb"), "--dialect", "Cobol"});
    EXPECT_EQ(unknown.exitCode, 1);
    // The engine's messages come from the library's (Chinese) string resources.
    EXPECT_EQ(unknown.err, QStringLiteral("找不到 'Cobol' 语言\n"));
}

// Exit 2 means bad usage (no group, unknown group or command, wrong count of files, unknown
// option), 0 means help was shown, and 1 means the file could not be read.
TEST(BwreportScript, UsageHelpAndBadFiles) {
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* expectedOut; // start of standard output ("" when none)
    } cases[] = {
        {{}, 2, ""},
        {{"--help"}, 0, "Usage: bwreport GROUP COMMAND"},
        {{"nosuch"}, 2, ""},
        {{"script"}, 2, ""},
        {{"script", "--help"}, 0, "Usage: bwreport script COMMAND"},
        {{"script", "run2", "x.pas"}, 2, ""},
        {{"script", "tree", "--help"}, 0, "Usage: bwreport script tree FILE"},
        {{"script", "check"}, 2, ""},
        {{"script", "check", "a", "b"}, 2, ""},
        {{"script", "check", "x.pas", "--bogus"}, 2, ""},
        {{"script", "check", "/nonexistent/x.pas"}, 1, ""},
    };
    for (const Case& c : cases) {
        const ToolRun r = bwreport(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        // An empty expectedOut demands that nothing at all reaches standard output, not merely
        // that the output starts with nothing.
        EXPECT_TRUE(*c.expectedOut ? r.out.startsWith(QString::fromUtf8(c.expectedOut))
                                   : r.out.isEmpty())
            << c.arguments.join(' ').toStdString() << r.out.toStdString();
        // Every failing call must tell why on standard error.
        if (c.exitCode != 0) {
            EXPECT_FALSE(r.err.isEmpty()) << c.arguments.join(' ').toStdString();
        }
    }
}

#endif
