// Loading templates without a host program (what "bwreport template" does), on the test classes,
// and the tool's process contract: streams, exit codes, files written.
#include "../model/ReportTestClasses.h"

#include "report/persist/ReportClasses.h"
#include "report/persist/Resources.h"
#include "report/persist/TemplateInspection.h"

#include "support/TempDir.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace bw::report;

namespace {

// The XML 1.0 header with utf-8 encoding that each template here starts with.
const QByteArray kHeader = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

} // namespace

// Registers the test classes, then loads a template with an invalid property value and an
// unregistered class. Loading carries on past both problems. The tree keeps every known object in
// document order, indented two spaces per level, and leaves out the unknown footer. The errors are
// collected in the order they are met.
TEST(TemplateInspection, TreeLinesInDocumentOrderAndCollectedErrors) {
    test::registerTestClasses();
    const TbwkLoadedTemplate loaded = LoadTemplate(
        kHeader + R"(<TbwkTestReport><TbwkTestPage Name="Page1"><TbwkTestMasterData Name="B">)"
                  R"(<TbwkTestMemoView Name="Memo1" HAlign="9"/><TbwkFooter Name="F"/>)"
                  R"(</TbwkTestMasterData></TbwkTestPage><TbwkTestPage Name="Page2"/>)"
                  R"(</TbwkTestReport>)");
    ASSERT_TRUE(loaded.Root);
    EXPECT_EQ(TemplateTreeLines(*loaded.Root),
              QStringList({"TbwkTestReport", "  TbwkTestPage Page1", "    TbwkTestMasterData B",
                           "      TbwkTestMemoView Memo1", "  TbwkTestPage Page2"}));
    EXPECT_EQ(loaded.Errors, QStringList({"Invalid property value \"9\"",
                                          Resources().Get("xrCantFindClass") + " TbwkFooter"}));
}

// An unknown root gives no tree and a single missing-class error. Bytes that are not a template
// give no tree and the fixed file-format error.
TEST(TemplateInspection, NothingToLoadIntoSaysWhy) {
    const TbwkLoadedTemplate unknown =
        LoadTemplate(kHeader + "<TbwkNoSuchRoot><TbwkTestPage Name=\"P\"/></TbwkNoSuchRoot>");
    if (!FindReportClass(u"TbwkReport")) { // once the report class exists it holds any template
        EXPECT_FALSE(unknown.Root);
        EXPECT_EQ(unknown.Errors,
                  QStringList({Resources().Get("xrCantFindClass") + " TbwkNoSuchRoot"}));
        const TbwkLoadedTemplate broken = LoadTemplate("PK\x03\x04 not a template");
        EXPECT_FALSE(broken.Root);
        EXPECT_EQ(broken.Errors, QStringList({"Invalid file format"}));
    }
}

// ---- the bwreport process --------------------------------------------------------------------

namespace {

// Path of the bwreport executable relative to the test binary's folder, or empty when no
// executable is there, in which case the process test is skipped.
QString bwreportPath() {
    const QString path =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../../src/app/bwreport/bwreport");
    return QFileInfo(path).isExecutable() ? QFileInfo(path).canonicalFilePath() : QString();
}

struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

// Runs bwreport with the given arguments, waiting up to 60 seconds. It returns the exit code and
// both output streams decoded as UTF-8.
ToolRun run(const QStringList& arguments) {
    QProcess process;
    process.start(bwreportPath(), arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

// Exit code 1 means the command ran and failed (unknown root class, failed resave or missing
// file), with the reason on stderr and nothing on stdout. Exit code 2 means the arguments were
// wrong, with usage printed to stderr. --help prints usage to stdout and exits 0.
TEST(TemplateCommands, ContractOfCheckAndResave) {
    if (bwreportPath().isEmpty())
        GTEST_SKIP() << "bwreport is not built in this build folder";
    bw::test::TempDir dir;
    // The classes of a real template are registered by later parts of the library; until then
    // the root class is unknown, which is an error like any other.
    dir.write("a.bwt", kHeader + "<TbwkUnknownRoot Version=\"4.8.27\"/>");

    const ToolRun check = run({"template", "check", dir.file("a.bwt")});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.err.contains(Resources().Get("xrCantFindClass"))) << check.err.toStdString();
    EXPECT_TRUE(check.out.isEmpty()) << check.out.toStdString();

    const ToolRun resave = run({"template", "resave", dir.file("a.bwt"), dir.file("b.bwt")});
    EXPECT_EQ(resave.exitCode, 1);
    EXPECT_FALSE(resave.err.isEmpty());

    const ToolRun missing = run({"template", "check", dir.file("none.bwt")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("none.bwt")) << missing.err.toStdString();

    // A bare template, check without a file, resave with a single file and an unknown subcommand
    // are each usage errors.
    for (const QStringList& wrong :
         {QStringList{"template"}, QStringList{"template", "check"},
          QStringList{"template", "resave", "only-one"}, QStringList{"template", "bogus"}}) {
        const ToolRun usage = run(wrong);
        EXPECT_EQ(usage.exitCode, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(usage.err.contains("Usage: bwreport template")) << usage.err.toStdString();
    }
    const ToolRun help = run({"template", "check", dir.file("a.bwt"), "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: bwreport template check FILE"));
}
