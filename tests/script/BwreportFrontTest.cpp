#ifdef BW_BWREPORT

#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

// bwreport is a front that links Qt's core library only; it hands what needs the drawing,
// dialog, form, report or rich-text classes to bwreport-gui beside it.

namespace {

using bw::test::ToolRun;

const QString front = QStringLiteral(BW_BWREPORT);
const QString gui = QFileInfo(front).absolutePath() + QStringLiteral("/bwreport-gui");

} // namespace

// The front stays off Qt's GUI libraries: they are what made every script run slow to start.
TEST(BwreportFront, LinksNoGuiLibrary) {
    const ToolRun r = bw::test::runTool(QStringLiteral("readelf"), {"-d", front});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("libQt6Core")));
    for (const char* library : {"libQt6Gui", "libQt6Widgets", "libQt6Sql", "libQt6PrintSupport"})
        EXPECT_FALSE(r.out.contains(QLatin1String(library))) << library;
}

// Every program gives the same output, messages and exit code through the front as in
// bwreport-gui: the GUI modules' names keep their meaning (taken names, types, constants), and
// what uses them runs in bwreport-gui.
TEST(BwreportFront, ProgramsRunAsInTheGuiExecutable) {
    const struct {
        const char* file;
        const char* text;
    } programs[] = {
        {"plain.pas", "var S: String; begin S := 'a' + 'b'; ShowMessage(S) end."},
        {"takenclass.pas", "var TbwkMemoView: Integer; begin ShowMessage(1) end."},
        {"takenfunction.pas", "procedure MessageDlg; begin end; begin ShowMessage(2) end."},
        {"typeonly.pas", "var F: TFont; begin ShowMessage('typed') end."},
        {"member.pas", "var F: TFont; begin F := TFont.Create; F.Size := 9; "
                       "ShowMessage(F.Size) end."},
        {"enum.pas", "begin ShowMessage(fsBold) end."},
        {"undeclared.pas", "begin ShowMessage(NoSuchThing) end."},
        {"syntax.pas", "begin ShowMessage( end."},
        {"report.js", "var M = new TbwkMemoView(nil); M.Text = \"x\"; ShowMessage(M.Text);"},
        {"shadow.js", "var fsItalic = 5; ShowMessage(fsItalic);"},
    };
    bw::test::TempDir dir;
    for (const auto& p : programs) {
        SCOPED_TRACE(p.file);
        dir.write(p.file, p.text);
        const ToolRun viaFront = bw::test::runTool(front, {"script", "run", dir.file(p.file)});
        const ToolRun inGui = bw::test::runTool(gui, {"script", "run", dir.file(p.file)});
        EXPECT_EQ(viaFront.exitCode, inGui.exitCode);
        EXPECT_EQ(viaFront.out.toStdString(), inGui.out.toStdString());
        EXPECT_EQ(viaFront.err.toStdString(), inGui.err.toStdString());
    }
}

// A program read from a pipe reaches bwreport-gui whole: the front leaves it unread.
TEST(BwreportFront, AProgramFromAPipeThatDrawsRunsWhole) {
    bw::test::TempDir dir;
    dir.write("draws.pas", "var B: TBitmap; begin B := TBitmap.Create; B.Width := 7; "
                           "ShowMessage(B.Width); B.Free end.");
    const ToolRun r = bw::test::runTool(
        QStringLiteral("sh"),
        {"-c", QStringLiteral("cat '%1' | '%2' script run /dev/stdin --dialect ZuruzaRozuzo")
                   .arg(dir.file("draws.pas"), front)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("7\n"));
}

// Without bwreport-gui beside it the front still runs plain scripts, and says why every other
// command cannot run.
TEST(BwreportFront, AMissingGuiExecutableIsReported) {
    bw::test::TempDir dir;
    const QString alone = dir.file("bwreport");
    ASSERT_TRUE(QFile::copy(front, alone));
    dir.write("plain.pas", "begin ShowMessage(3) end.");
    dir.write("draws.pas", "var B: TBitmap; begin B := TBitmap.Create end.");

    ToolRun r = bw::test::runTool(alone, {"script", "run", dir.file("plain.pas")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("3\n"));
    const QString expected =
        QStringLiteral("Cannot start %1/bwreport-gui: No such file or directory\n")
            .arg(QFileInfo(dir.path()).canonicalFilePath());
    for (const QStringList& arguments : {QStringList{"script", "run", dir.file("draws.pas")},
                                         QStringList{"template", "--help"}, QStringList{}}) {
        r = bw::test::runTool(alone, arguments);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, expected);
    }
}

#endif
