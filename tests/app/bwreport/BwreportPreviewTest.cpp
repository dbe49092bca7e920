// bwreport preview: the preview window as a program of its own, on a template prepared first or
// on a prepared report.
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

using bw::test::runTool;

const QString bwreport = QStringLiteral(BW_BWREPORT_EXE);

QProcessEnvironment withoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// A run with a window (offscreen): what it printed until `expected` appeared in the stream
// given, and whether the process was still running then (a window open, or a message box).
struct WindowRun {
    QString out, err;
    bool running = false;
};

WindowRun runUntil(const QStringList& arguments, QProcess::ProcessChannel channel,
                   const QString& expected) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(bwreport, arguments);
    WindowRun run;
    QString& seen = channel == QProcess::StandardOutput ? run.out : run.err;
    process.setReadChannel(channel);
    while (!seen.contains(expected) && process.waitForReadyRead(60000))
        seen += QString::fromUtf8(process.readAll());
    run.running = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    run.out += QString::fromUtf8(process.readAllStandardOutput());
    run.err += QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(BwreportPreview, HelpUsageAndARunWithoutADisplay) {
    const auto help = runTool(bwreport, {"preview", "--help"}, withoutDisplay());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: bwreport preview FILE")) << help.out.toStdString();
    EXPECT_EQ(runTool(bwreport, {"preview"}).exitCode, 2);
    EXPECT_EQ(runTool(bwreport, {"preview", "a.bwt", "--dataset", "x=select 1"}).exitCode, 2);
    const auto headless = runTool(bwreport, {"preview", "a.bwp"}, withoutDisplay());
    EXPECT_EQ(headless.exitCode, 1);
    EXPECT_EQ(headless.err.trimmed(), "The preview needs a display.");
}

TEST(BwreportPreview, ShowsATemplatePreparedFirstAndAPreparedReport) {
    bw::test::TempDir dir;
    ASSERT_EQ(runTool(QStringLiteral(BW_VOUCHER_EXE), {"--dir", dir.path(), "create"}).exitCode, 0);
    const QStringList data{"--db", dir.file("data.db"), "--dataset",
                           "bwkDBDataset1=select * from danwei"};
    const QString voucherTemplate =
        qEnvironmentVariable("BW_SOURCE_DIR") + "/data/voucher/A416.bwt";

    // Prepared before the window opens: 22 vouchers and the sample, six to a page.
    WindowRun run = runUntil(QStringList{"preview", voucherTemplate} + data,
                             QProcess::StandardOutput, "pages: 4");
    EXPECT_EQ(run.out.trimmed(), "pages: 4") << run.err.toStdString();
    EXPECT_TRUE(run.running) << "the window did not stay open";

    ASSERT_EQ(
        runTool(bwreport, QStringList{"render", voucherTemplate, "--bwp", dir.file("v.bwp")} + data)
            .exitCode,
        0);
    run = runUntil({"preview", dir.file("v.bwp")}, QProcess::StandardOutput, "pages: 4");
    EXPECT_EQ(run.out.trimmed(), "pages: 4") << run.err.toStdString();
    EXPECT_TRUE(run.running);
}

TEST(BwreportPreview, AFileThatDoesNotLoadIsAMessageAndNoWindow) {
    bw::test::TempDir dir;
    dir.write("broken.bwt", "<TbwkReport><TbwkReportPage");
    const struct {
        QString file;
        const char* reason;
    } cases[] = {{dir.file("missing.bwt"), "Cannot open file"},
                 {dir.file("broken.bwt"), "Invalid file format"}};
    for (const auto& c : cases) {
        // The message names the file; it goes to standard error and into a message box, which
        // waits for the user.
        const WindowRun run = runUntil({"preview", c.file}, QProcess::StandardError, c.reason);
        EXPECT_TRUE(run.err.contains(c.file + ": " + c.reason)) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains("pages:")) << run.out.toStdString();
    }
}

} // namespace
