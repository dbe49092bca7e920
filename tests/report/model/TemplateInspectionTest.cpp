// Loading templates without a host program (what "bwreport template" does), on the test classes,
// and the tool's process contract: streams, exit codes, files written.
#include "ReportTestClasses.h"

#include "core/Numbers.h"
#include "report/model/TbwkReport.h"
#include "report/model/TemplateInspection.h"
#include "report/persist/ReportClasses.h"
#include "report/persist/Resources.h"

#include "support/TempDir.h"

#include "support/ToolRun.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace bw::report;

namespace {

// The XML declaration that begins each test document; it ends in CR LF, and the root element
// follows it directly.
const QByteArray kHeader = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

} // namespace

// Each line is the class name, then the object's name if it has one, indented two spaces per level
// of nesting. Load problems are collected in Errors, not thrown.
TEST(TemplateInspection, TreeLinesInDocumentOrderAndCollectedErrors) {
    test::registerTestClasses();
    // Two errors are expected. Memo1's HAlign of 9 is rejected, yet the memo still appears in the
    // tree. The unregistered TbwkNoSuchBand is reported as the resource text followed by its class
    // name, and it is left out of the tree.
    const TbwkLoadedTemplate loaded = LoadTemplate(
        kHeader + R"(<TbwkTestReport><TbwkTestPage Name="Page1"><TbwkTestMasterData Name="B">)"
                  R"(<TbwkTestMemoView Name="Memo1" HAlign="9"/><TbwkNoSuchBand Name="F"/>)"
                  R"(</TbwkTestMasterData></TbwkTestPage><TbwkTestPage Name="Page2"/>)"
                  R"(</TbwkTestReport>)");
    // ASSERT rather than EXPECT, because the tree check below dereferences Root.
    ASSERT_TRUE(loaded.Root);
    EXPECT_EQ(TemplateTreeLines(*loaded.Root),
              QStringList({"TbwkTestReport", "  TbwkTestPage Page1", "    TbwkTestMasterData B",
                           "      TbwkTestMemoView Memo1", "  TbwkTestPage Page2"}));
    EXPECT_EQ(loaded.Errors, QStringList({"Invalid property value \"9\"",
                                          Resources().Get("xrCantFindClass") + " TbwkNoSuchBand"}));
}

TEST(TemplateInspection, NothingToLoadIntoSaysWhy) {
    const TbwkLoadedTemplate unknown =
        LoadTemplate(kHeader + "<TbwkNoSuchRoot><TbwkTestPage Name=\"P\"/></TbwkNoSuchRoot>");
    // The unknown-root expectations run only while no class is registered as TbwkReport. The
    // unparsable documents below are checked in every case.
    if (!FindReportClass(u"TbwkReport")) { // once the report class exists it holds any template
        EXPECT_FALSE(unknown.Root);
        EXPECT_EQ(unknown.Errors,
                  QStringList({Resources().Get("xrCantFindClass") + " TbwkNoSuchRoot"}));
    }
    // A document that does not parse gives no tree, so nothing can be saved over the file.
    for (const QByteArray& bytes :
         {QByteArray("PK\x03\x04 not a template"), kHeader + "<TbwkReport><TbwkReportPage"}) {
        // Both inputs fail the same way: bytes that are not XML, and a header followed by an
        // element cut off mid-tag. Each gives a null Root and exactly one error, "Invalid file
        // format".
        const TbwkLoadedTemplate broken = LoadTemplate(bytes);
        EXPECT_FALSE(broken.Root);
        EXPECT_EQ(broken.Errors, QStringList({"Invalid file format"}));
    }
}

// ---- the bwreport process --------------------------------------------------------------------

namespace {

// The tool's path is relative to the test executable's folder. It comes back empty when no
// executable is there, and each process test below turns that into a skip.
QString bwreportPath() {
    const QString path =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../../src/app/bwreport/bwreport");
    return QFileInfo(path).isExecutable() ? QFileInfo(path).canonicalFilePath() : QString();
}

using bw::test::ToolRun;

// Runs bwreport with these arguments. The result carries the exit code and the captured standard
// output and error as out and err.
ToolRun run(const QStringList& arguments) {
    return bw::test::runTool(bwreportPath(), arguments);
}

} // namespace

// The exit codes checked are 1 for a file that cannot be read cleanly, 2 for a malformed command
// line with the usage text on stderr, and 0 for --help with the usage text on stdout.
TEST(TemplateCommands, ContractOfCheckAndResave) {
    if (bwreportPath().isEmpty())
        GTEST_SKIP() << "bwreport is not built in this build folder";
    bw::test::TempDir dir;
    // An unknown root class is an error like any other; the report holds what could be read.
    dir.write("a.bwt", kHeader + "<TbwkUnknownRoot Version=\"4.8.27\"/>");

    // check still prints the tree it could build. The root is shown as TbwkReport, not as the
    // unknown class in the file, while the missing-class message goes to stderr.
    const ToolRun check = run({"template", "check", dir.file("a.bwt")});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.err.contains(Resources().Get("xrCantFindClass"))) << check.err.toStdString();
    EXPECT_TRUE(check.out.startsWith("TbwkReport\n")) << check.out.toStdString();

    // resave fails on the same file because loading it produced an error; only a non-empty message
    // is required.
    const ToolRun resave = run({"template", "resave", dir.file("a.bwt"), dir.file("b.bwt")});
    EXPECT_EQ(resave.exitCode, 1);
    EXPECT_FALSE(resave.err.isEmpty());

    // A file that does not exist gives exit code 1, and the message names that file.
    const ToolRun missing = run({"template", "check", dir.file("none.bwt")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("none.bwt")) << missing.err.toStdString();

    // Four malformed commands: no subcommand, check without a file, resave with one file instead
    // of two, and an unknown subcommand.
    for (const QStringList& wrong :
         {QStringList{"template"}, QStringList{"template", "check"},
          QStringList{"template", "resave", "only-one"}, QStringList{"template", "bogus"}}) {
        const ToolRun usage = run(wrong);
        EXPECT_EQ(usage.exitCode, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(usage.err.contains("Usage: bwreport template")) << usage.err.toStdString();
    }
    // --help placed after a valid file still prints usage and exits 0, so it takes precedence over
    // running the command.
    const ToolRun help = run({"template", "check", dir.file("a.bwt"), "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: bwreport template check FILE"));
}

TEST(TemplateCommands, CheckPrintsTheReportSettingsAndNeedsThePassword) {
    if (bwreportPath().isEmpty())
        GTEST_SKIP() << "bwreport is not built in this build folder";
    bw::test::TempDir dir;
    // Password "secret" stored shifted; one data-source entry, a category with one variable and
    // a style, as a template's PropData holds them.
    TbwkReport report;
    report.ReportOptions.Password = "secret";
    report.PreviewOptions.OutlineVisible = true;
    report.DataSets().Add()->SetDataSetName("bwkDBDataset1");
    report.Variables().Add()->Name = " Totals";
    report.Variables().SetVariable("Sum1", "[a]");
    TbwkStyleItem* style = report.Styles().Add();
    style->SetName("Title");
    style->Color = 255;
    // The library saves the file itself, so the password and the settings sit in the template
    // exactly as the report writes them.
    report.SaveToFile(dir.file("p.bwt"));

    const ToolRun refused = run({"template", "check", dir.file("p.bwt")});
    EXPECT_EQ(refused.exitCode, 1);
    // trimmed() drops the trailing newline, so the whole message must be exactly "Invalid
    // password".
    EXPECT_EQ(refused.err.trimmed(), "Invalid password");
    const ToolRun resave = run({"template", "resave", dir.file("p.bwt"), dir.file("q.bwt")});
    EXPECT_EQ(resave.exitCode, 1);
    // The refused resave must not create its output file.
    EXPECT_FALSE(dir.exists("q.bwt"));

    const ToolRun check = run({"template", "check", dir.file("p.bwt"), "--password", "secret"});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    // Lines are matched whole, so spacing must match exactly. The category " Totals" is printed
    // without its leading space. ConvertNulls, Buttons and Copies are never set here, yet check
    // lists them too.
    const QStringList lines = check.out.split('\n');
    for (const char* line :
         {"TbwkReport", "EngineOptions.ConvertNulls = True", "PreviewOptions.Buttons = 4095",
          "PreviewOptions.OutlineVisible = True", "PrintOptions.Copies = 1",
          "ReportOptions.Password = secret", "DataSet = bwkDBDataset1", "Category = Totals",
          "Variable Sum1 = [a]"})
        EXPECT_TRUE(lines.contains(line)) << line << "\n" << check.out.toStdString();
    // The style line is matched only up to "Font.", so the font properties that follow are not
    // pinned.
    EXPECT_TRUE(check.out.contains("Style Title = Color=\"255\" Font.")) << check.out.toStdString();
}

// A report PropData that cannot be read (here its data-source list holds a value of another
// type) is an error line naming the object; resave then writes nothing, so the list is not lost.
TEST(TemplateCommands, AnUnreadablePropDataIsAnErrorAndResaveRefusesIt) {
    if (bwreportPath().isEmpty())
        GTEST_SKIP() << "bwreport is not built in this build folder";
    bw::test::TempDir dir;
    TbwkReport report;
    report.DataSets().Add()->SetDataSetName("bwkDBDataset1");
    report.SaveToFile(dir.file("good.bwt"));
    // The PropData appears in the saved file as text, so the edit below changes a single character
    // and keeps the file length.
    QByteArray text = dir.read("good.bwt");
    // "Datasets" (a length byte and the name), then the list marker 01: make it a True (09).
    const QByteArray list = "0844617461736574730";
    // Searching for the pattern followed by "1" lands on the marker. ASSERT guards the index use
    // below, since a miss returns -1.
    const qsizetype at = text.indexOf(list + "1");
    ASSERT_GE(at, 0) << text.constData();
    // at + list.size() is the position of that "1"; replacing it with '9' gives the list marker
    // the other value described above.
    text[at + list.size()] = '9';
    dir.write("bad.bwt", text);

    // The unedited file passes, so the failure below comes from the one changed character alone.
    const ToolRun good = run({"template", "check", dir.file("good.bwt")});
    EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
    EXPECT_TRUE(good.out.contains("DataSet = bwkDBDataset1")) << good.out.toStdString();

    const ToolRun check = run({"template", "check", dir.file("bad.bwt")});
    EXPECT_EQ(check.exitCode, 1);
    // The error names the object and property as "TbwkReport.PropData".
    EXPECT_TRUE(check.err.contains("TbwkReport.PropData: Invalid PropData value"))
        << check.err.toStdString();
    const ToolRun resave = run({"template", "resave", dir.file("bad.bwt"), dir.file("out.bwt")});
    EXPECT_EQ(resave.exitCode, 1);
    EXPECT_TRUE(resave.err.contains("TbwkReport.PropData")) << resave.err.toStdString();
    // Nothing is written, and the bad source file stays byte for byte as it was written.
    EXPECT_FALSE(dir.exists("out.bwt"));
    EXPECT_EQ(dir.read("bad.bwt"), text);
}

TEST(TemplateCommands, AnInheritedTemplateFindsItsAncestorBesideItAndResaveLosesNothing) {
    if (bwreportPath().isEmpty())
        GTEST_SKIP() << "bwreport is not built in this build folder";
    bw::test::TempDir dir;
    // The ancestor holds Page1 with band MD1 at height 40.
    dir.write("base.bwt", kHeader + R"(<TbwkReport><TbwkReportPage Name="Page1">)"
                                    R"(<TbwkMasterData Name="MD1" Height="40"/>)"
                                    R"(</TbwkReportPage></TbwkReport>)");
    // The child names its ancestor by a bare file name, which is why it must be found beside the
    // child. It reaches inherited objects through inherited elements, changes MD1's Height to 50,
    // and adds its own band MD2.
    const QByteArray child = kHeader +
                             R"(<TbwkReport ParentReport="base.bwt">)"
                             R"(<inherited Name="Page1"><inherited Name="MD1" Height="50"/>)"
                             R"(<TbwkMasterData Name="MD2" Height="30"/>)"
                             R"(</inherited></TbwkReport>)";
    dir.write("child.bwt", child);

    // The tool runs in another folder: the ancestor is found beside the child.
    const ToolRun check = run({"template", "check", dir.file("child.bwt")});
    // MD2 in the printed tree shows that the child's own objects were loaded on top of the
    // ancestor.
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_TRUE(check.out.contains("TbwkMasterData MD2")) << check.out.toStdString();
    const ToolRun resave = run({"template", "resave", dir.file("child.bwt"), dir.file("out.bwt")});
    EXPECT_EQ(resave.exitCode, 0) << resave.err.toStdString();
    // The resaved file must still hold the inherited elements, with the child's Height on MD1, and
    // the new band.
    const QByteArray out = dir.read("out.bwt");
    for (const char* kept : {R"(<inherited Name="Page1")", R"(<inherited Name="MD1" Height="50")",
                             R"(<TbwkMasterData Name="MD2")"})
        EXPECT_TRUE(out.contains(kept)) << kept << "\n" << out.constData();

    // Without the ancestor the child's objects cannot be read: nothing is written.
    QFile::remove(dir.file("base.bwt"));
    // With base.bwt removed, the load fails. No output file is created and child.bwt stays
    // unchanged.
    const ToolRun lost = run({"template", "resave", dir.file("child.bwt"), dir.file("lost.bwt")});
    EXPECT_EQ(lost.exitCode, 1);
    EXPECT_TRUE(lost.err.contains("Cannot find the parent report")) << lost.err.toStdString();
    EXPECT_FALSE(dir.exists("lost.bwt"));
    EXPECT_EQ(dir.read("child.bwt"), child);
}

TEST(TemplateCommands, DrawWritesAPageAsAPngAndRefusesWhatItCannotDraw) {
    if (bwreportPath().isEmpty())
        GTEST_SKIP() << "bwreport is not built in this build folder";
    bw::test::TempDir dir;
    // A 100 × 80 mm page with 5 mm margins, a red frame around them and a green rectangle.
    dir.write("t.bwt", kHeader +
                           R"(<TbwkReport><TbwkReportPage Name="Page1" PaperWidth="100" )"
                           R"(PaperHeight="80" PaperSize="256" LeftMargin="5" TopMargin="5" )"
                           R"(RightMargin="5" BottomMargin="5" Frame.Typ="15" Frame.Color="255">)"
                           R"(<TbwkMasterData Name="MasterData1" Top="10" Height="100">)"
                           R"(<TbwkShapeView Name="Shape1" Left="10" Top="10" Width="40" )"
                           R"(Height="20" Color="65280"/></TbwkMasterData></TbwkReportPage>)"
                           R"(</TbwkReport>)");
    // Each scale writes its own file, page1.png and page2.png.
    for (double scale : {1.0, 2.0}) {
        const QString out = dir.file(QStringLiteral("page%1.png").arg(scale));
        const ToolRun r = run({"template", "draw", dir.file("t.bwt"), "--png", out, "--scale",
                               QString::number(scale)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage image(out);
        ASSERT_FALSE(image.isNull());
        // The image width is the paper width in millimetres times the bw01cm factor times the
        // scale, rounded; at scale 2 that is qRound(200 * bw01cm).
        EXPECT_EQ(image.width(), qRound(100 * bw::numbers::bw01cm * scale));
        // The margin in pixels is computed the same way. The pixel on that column halfway down the
        // image must be the frame's colour.
        const int margin = qRound(5 * bw::numbers::bw01cm * scale);
        EXPECT_EQ(image.pixel(margin, image.height() / 2), qRgb(255, 0, 0)); // the page frame
        // The shape sits inside the margins, at its band's position.
        EXPECT_EQ(image.pixel(margin + int(20 * scale), margin + int(25 * scale)), qRgb(0, 255, 0));
    }
    // Each case gives extra arguments, the expected exit code and a text stderr must contain. Page
    // "2" does not exist in this one-page template, "zero" is no page number, and scales 0, -1 and
    // 21 are refused.
    struct Bad {
        QStringList arguments;
        int exitCode;
        const char* says;
    } bad[] = {
        {{"--page", "2"}, 1, "no page \"2\""}, {{"--page", "zero"}, 1, "no page"},
        {{"--scale", "0"}, 1, "scale"},        {{"--scale", "21"}, 1, "scale"},
        {{"--scale", "-1"}, 1, "scale"},
    };
    for (const Bad& b : bad) {
        const ToolRun r =
            run(QStringList{"template", "draw", dir.file("t.bwt"), "--png", dir.file("bad.png")} +
                b.arguments);
        EXPECT_EQ(r.exitCode, b.exitCode) << b.arguments.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(b.says)) << r.err.toStdString();
        // The same bad.png path is reused for every case, so a file left by any refused draw would
        // fail this check.
        EXPECT_FALSE(dir.exists("bad.png"));
    }
    // A folder that does not exist makes the write fail with exit code 1, and the message names
    // the file.
    const ToolRun unwritable =
        run({"template", "draw", dir.file("t.bwt"), "--png", dir.file("no/such/folder/x.png")});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.err.contains("x.png")) << unwritable.err.toStdString();
    // Without --png the command is malformed, so it gives exit code 2.
    EXPECT_EQ(run({"template", "draw", dir.file("t.bwt")}).exitCode, 2); // no --png
}
