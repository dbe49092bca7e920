// bwreport render and print: the voucher template over SQLite records, written as a prepared
// report, as images and as PDF, and printed through a real printing scheduler of the test's
// own; errors leave nothing written.

#include "support/CupsScheduler.h"
#include "support/TempDir.h"
#include "support/TemplateXml.h"
#include "support/ToolRun.h"
#include "support/VoucherTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/types.h>

#include <gtest/gtest.h>

using bw::test::bwreportPath;
using bw::test::ToolRun;

namespace {

// Fixture for the bwreport tests. Each test gets its own temporary folder, and SetUp writes
// data.db with 22 voucher records plus the sample voucher. The dot-matrix test counts these as 23
// records.
class BwreportRender : public ::testing::Test {
protected:
    // The skip comes before any data is written, so a build without bwreport leaves the folder
    // untouched.
    void SetUp() override {
        if (bwreportPath().isEmpty())
            GTEST_SKIP() << "bwreport is not built in this build folder";
        bw::test::writeVoucherTable(dir.file("data.db"), 22, bw::test::VoucherSample::Included);
    }

    ToolRun render(const QString& file, const QStringList& output) {
        return bw::test::runTool(bwreportPath(),
                                 QStringList{"render", file, "--db", dir.file("data.db"),
                                             "--dataset", "bwkDBDataset1=select * from danwei"} +
                                     output);
    }

    // The template is read from the source tree named by BW_SOURCE_DIR, so the tests that use it
    // need that variable set.
    static QString voucherTemplate() {
        return qEnvironmentVariable("BW_SOURCE_DIR") + "/data/voucher/A416.bwt";
    }

    // Every output, and data.db itself, lives under this folder, so each test starts without
    // earlier outputs.
    bw::test::TempDir dir;
};

// Whether the process has a handler of its own for the signal (the SigCgt mask of /proc).
bool catchesSignal(qint64 pid, int signal) {
    // If the status file cannot be opened (for example, the process has already gone), the answer
    // is no handler.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

} // namespace

// Renders the voucher to a prepared .bwp, then renders that file to PNG with no --db. This shows
// the prepared report carries its own data.
TEST_F(BwreportRender, TheVoucherTemplateGivesFourPagesAsAFileAndAsImages) {
    ToolRun r = render(voucherTemplate(), {"--bwp", dir.file("out.bwp")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "pages: 4\n");
    EXPECT_TRUE(QFileInfo(dir.file("out.bwp")).size() > 0);

    // The prepared report renders again without a database.
    r = bw::test::runTool(bwreportPath(),
                          {"render", dir.file("out.bwp"), "--png", dir.file("png")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "pages: 4\n");
    EXPECT_EQ(QDir(dir.file("png")).entryList(QDir::Files),
              QStringList({"0001.png", "0002.png", "0003.png", "0004.png"}));
    const QImage page(dir.file("png/0001.png"));
    // 11 in × 96 = 1056 and 8.5 in × 96 = 816, with the long side across.
    EXPECT_EQ(page.size(), QSize(1056, 816)); // Letter, landscape, at 96 dpi
    // After a successful run, no hidden .bwreport-* folder may remain in the test folder.
    EXPECT_TRUE(QDir(dir.path()).entryList({".bwreport-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

// Relies on the pdfinfo and pdftotext tools being on the path.
TEST_F(BwreportRender, TheVoucherPdfHoldsFourLetterPagesOfText) {
    const ToolRun r = render(voucherTemplate(), {"--pdf", dir.file("vouchers.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "pages: 4\n");
    const ToolRun info = bw::test::runTool("pdfinfo", {dir.file("vouchers.pdf")});
    EXPECT_TRUE(info.out.contains(QRegularExpression("Pages:\\s+4\\n"))) << info.out.toStdString();
    // 11 in × 72 = 792 pt and 8.5 in × 72 = 612 pt.
    EXPECT_TRUE(info.out.contains("792 x 612 pts")) << info.out.toStdString(); // Letter, landscape
    const ToolRun text = bw::test::runTool("pdftotext", {"-layout", dir.file("vouchers.pdf"), "-"});
    EXPECT_TRUE(text.out.contains(QString::fromUtf8("只限提以下商品"))) << text.out.toStdString();
    // The first vouchers come first, the sample voucher last.
    EXPECT_LT(text.out.indexOf("A1 "), text.out.indexOf("A0000")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QString::fromUtf8("(样"))); // the narrow memo wraps the holder

    // A PDF that cannot be written is an error.
    const ToolRun blocked = render(voucherTemplate(), {"--pdf", dir.file("no/such/folder/x.pdf")});
    // Exit code 1 marks a failed run; exit code 2 is kept for wrong usage, as the cases below
    // check.
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_FALSE(blocked.err.isEmpty());
}

TEST_F(BwreportRender, ErrorsWriteNothingAndWrongUsageSaysWhy) {
    dir.write("broken.bwt", "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                            "<TbwkReport><TbwkReportPage Name=\"Page1\"><TbwkDetailData "
                            "Name=\"Detail1\" Height=\"20\" DataSetName=\"bwkDBDataset1\"/>"
                            "</TbwkReportPage></TbwkReport>");
    // A template whose only band is this detail band fails at preparation with an error naming the
    // band, and the .bwp is never created.
    ToolRun r = render(dir.file("broken.bwt"), {"--bwp", dir.file("out.bwp")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8("Band的位置错误: Detail1")))
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("out.bwp")));

    r = render(dir.file("missing.bwt"), {"--png", dir.file("png")});
    EXPECT_EQ(r.exitCode, 1);
    // A missing template fails before the PNG folder is created.
    EXPECT_FALSE(QFileInfo::exists(dir.file("png")));

    // Each case is a usage error and must give exit code 2 with its message. The cases are: no
    // output option, two output options, and a zero --dpi.
    struct Case {
        QStringList output;
        const char* message;
    } cases[] = {
        {{}, "Give one of --bwp, --pdf, --txt, --xlsx, --csv, --html and --png"},
        {{"--bwp", "a.bwp", "--png", "dir"},
         "Give one of --bwp, --pdf, --txt, --xlsx, --csv, --html and --png"},
        {{"--png", "dir", "--dpi", "0"}, "--dpi takes a whole number"},
    };
    for (const Case& c : cases) {
        r = render(voucherTemplate(), c.output);
        EXPECT_EQ(r.exitCode, 2) << c.output.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

// Pins: --txt writes a dot-matrix report's character grid over the records; an ordinary
// report is refused with a message and nothing is written.
TEST_F(BwreportRender, AStuckScriptStopsAtTheTimeLimitOrASignalAndWritesNothing) {
    dir.write("stuck.bwt", bw::test::stuckScriptTemplate());
    // The output is filled beforehand so the test can check that a stopped run leaves an existing
    // file as it was.
    dir.write("out.bwp", "kept");
    const ToolRun timedOut =
        bw::test::runTool(bwreportPath(), {"render", dir.file("stuck.bwt"), "--bwp",
                                           dir.file("out.bwp"), "--timeout", "0.5"});
    EXPECT_EQ(timedOut.exitCode, 1);
    EXPECT_TRUE(timedOut.err.contains("Stopped after 0.5 seconds")) << timedOut.err.toStdString();
    EXPECT_EQ(dir.read("out.bwp"), "kept"); // an existing output stays as it was

    const ToolRun wrong = bw::test::runTool(
        bwreportPath(), {"render", dir.file("stuck.bwt"), "--bwp", "x.bwp", "--timeout", "-1"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.contains("--timeout takes a number of seconds"))
        << wrong.err.toStdString();

    // Ctrl-C (SIGINT) and a termination request (SIGTERM) stop it through the same stop.
    for (const int signal : {SIGINT, SIGTERM}) {
        QProcess process;
        process.start(bwreportPath(),
                      {"render", dir.file("stuck.bwt"), "--pdf", dir.file("out.pdf")});
        ASSERT_TRUE(process.waitForStarted());
        // Sent once the run catches the signal (a loaded machine may take a while to start it).
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return catchesSignal(process.processId(), signal); }, 30000));
        QThread::msleep(300);
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(20000)) << "signal " << signal;
        // A normal exit with code 1 shows the handler turned the signal into the tool's ordinary
        // stop, as the time limit does.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "signal " << signal;
        EXPECT_EQ(process.exitCode(), 1) << "signal " << signal;
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains("Stopped"));
        // A stopped run creates no PDF.
        EXPECT_FALSE(dir.exists("out.pdf"));
    }
}

// A dot-matrix template with one master band printing the first column of each record.
TEST_F(BwreportRender, TextOutputWritesTheDotMatrixGrid) {
    dir.write("dmp.bwt", "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                         "<TbwkReport DotMatrixReport=\"True\"><TbwkDMPPage Name=\"Page1\" "
                         "PaperWidth=\"50.8\" PaperHeight=\"40.5\" LeftMargin=\"2.54\" "
                         "TopMargin=\"4.498\" RightMargin=\"2.54\" BottomMargin=\"4.498\">"
                         "<TbwkMasterData Name=\"MasterData1\" Top=\"0\" Height=\"17\" "
                         "DataSetName=\"bwkDBDataset1\"><TbwkDMPMemoView Name=\"Text1\" Left=\"0\" "
                         "Top=\"0\" Width=\"96\" Height=\"17\" "
                         "Text=\"[bwkDBDataset1.&#34;单位名称&#34;]\"/></TbwkMasterData>"
                         "</TbwkDMPPage></TbwkReport>");
    ToolRun r = render(dir.file("dmp.bwt"), {"--txt", dir.file("out.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // 23 records, six rows inside the margins of a nine-row page: four pages.
    EXPECT_EQ(r.out, "pages: 4\n");
    QFile file(dir.file("out.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Pages are separated by form feeds. Exactly four parts means no form feed follows the last
    // page.
    const QStringList pages = QString::fromUtf8(file.readAll()).split('\f');
    ASSERT_EQ(pages.size(), 4);
    // The nine rows of page one: a blank top row, six records each indented by one column, and two
    // blank rows.
    EXPECT_EQ(pages[0], "\n A1\n A2\n A3\n A4\n A5\n A6\n\n\n");
    // The sample voucher A0000 comes last, on the fourth page.
    EXPECT_TRUE(pages[3].contains(" A0000\n")) << pages[3].toStdString();

    r = render(voucherTemplate(), {"--txt", dir.file("voucher.txt")});
    // The voucher template is no dot-matrix report, so --txt fails with exit 1 and writes nothing.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("not a dot-matrix page")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("voucher.txt")));
}

TEST_F(BwreportRender, PrintingWithoutPrintersIsAnErrorAndWrongOptionsAreRefused) {
    // No printing system to reach: the tool sees no printers (and never prints for real here).
    qputenv("CUPS_SERVER", QByteArray("/nonexistent/cups.sock"));
    const auto data =
        QStringList{"--db", dir.file("data.db"), "--dataset", "bwkDBDataset1=select * from danwei"};
    ToolRun r = bw::test::runTool(bwreportPath(), {"printers"});
    EXPECT_EQ(r.exitCode, 0);
    // With no reachable server, the listing holds only the virtual printer, marked as default.
    EXPECT_EQ(r.out, QString::fromUtf8("虚拟 (default)\n")); // the virtual printer

    // With no printer installed, printing is a run error (exit 1).
    r = bw::test::runTool(bwreportPath(), QStringList{"print", voucherTemplate()} + data);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8("在你的系统没有安装打印机")))
        << r.err.toStdString();

    r = bw::test::runTool(bwreportPath(),
                          QStringList{"print", voucherTemplate(), "--printer", "Nowhere"} + data);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("The printer 'Nowhere' does not exist")) << r.err.toStdString();

    // These cases carry no --db or --dataset, so each option is checked on its own and refused
    // with exit 2.
    struct Case {
        QStringList options;
        const char* message;
    } cases[] = {
        {{"--copies", "0"}, "--copies takes a number from 1 to 999"},
        {{"--copies", "100000"}, "--copies takes a number from 1 to 999"},
        {{"--sheet", "Napkin"}, "--sheet names no paper size"},
        {{"--mode", "sideways"}, "--mode takes default, split, join or scale"},
        {{"--odd", "--even"}, "Give --odd or --even"},
    };
    for (const Case& c : cases) {
        r = bw::test::runTool(bwreportPath(), QStringList{"print", voucherTemplate()} + c.options);
        EXPECT_EQ(r.exitCode, 2) << c.options.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

namespace {

// A printed job gathered for checks: the PDF path, the lines of its .args file, its text as laid
// out by pdftotext, and the pdfinfo report.
struct PrintedJob {
    QString pdf;
    QStringList args; // job id, user, title, copies, options
    QString text;
    QString info;
};

PrintedJob printedJob(const QString& pdf) {
    PrintedJob job;
    job.pdf = pdf;
    // The .args file sits beside the PDF under the same name. When there is none, as for a plain
    // --output file, args stays empty and value() gives empty strings.
    QFile args(QString(pdf).replace(".pdf", ".args"));
    if (args.open(QIODevice::ReadOnly))
        job.args = QString::fromUtf8(args.readAll()).split('\n');
    job.text = bw::test::runTool("pdftotext", {"-layout", pdf, "-"}).out;
    job.info = bw::test::runTool("pdfinfo", {pdf}).out;
    return job;
}

} // namespace

TEST_F(BwreportRender, PrintingGoesToTheSchedulersQueueAsOneJobWithItsSettings) {
    bw::test::CupsScheduler* cups = bw::test::CupsScheduler::instance();
    // Without a scheduler of its own, the test is skipped with the scheduler's reason.
    if (!cups)
        GTEST_SKIP() << bw::test::CupsScheduler::unavailableReason().toStdString();
    const auto run = [&](const QStringList& arguments) {
        // Each run gets the scheduler's environment, so bwreport reaches the test's queues.
        return bw::test::runTool(bwreportPath(), arguments, cups->environment());
    };
    const QStringList data{"--db", dir.file("data.db"), "--dataset",
                           "bwkDBDataset1=select * from danwei"};

    ToolRun r = run({"printers"});
    // Five queues, listed in name order, with bwtest as the default.
    EXPECT_EQ(r.out, "bwletter\nbwoffice\nbwrefusing\nbwtest (default)\nbwwide\n");

    // Pages 2 and 3, two copies of each sheet: one job of two Letter landscape sheets.
    const int before = int(cups->jobFiles().size());
    r = run(QStringList{"print", voucherTemplate(), "--pages", "2-3", "--copies", "2"} + data);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList jobs = cups->waitForJobs(before + 1);
    ASSERT_EQ(jobs.size(), before + 1);
    PrintedJob job = printedJob(jobs.last());
    // Pages 2 to 3 of the four-page report give two sheets. The copies, 2 in args[3], are left to
    // the queue.
    EXPECT_TRUE(job.info.contains(QRegularExpression("Pages: +2\n"))) << job.info.toStdString();
    EXPECT_TRUE(job.info.contains("792 x 612 pts (letter)")) << job.info.toStdString();
    EXPECT_EQ(job.args.value(3), "2");
    // The queue's default paper is A4: the job names the page's paper and orientation.
    EXPECT_EQ(cups->jobOptions(jobs.last()).value("media"), "na_letter_8.5x11in");
    // In IPP, orientation-requested 4 is landscape.
    EXPECT_EQ(cups->jobOptions(jobs.last()).value("orientation-requested"), "4");
    EXPECT_TRUE(job.args.value(2).endsWith("A416.bwt")); // the title: the report's file
    // Six records a page put A7 to A18 on pages 2 and 3. A1 to A6 and A19 onward fall outside the
    // job.
    EXPECT_TRUE(job.text.contains("A7") && job.text.contains("A18")) << job.text.toStdString();
    EXPECT_FALSE(job.text.contains("A6 ") || job.text.contains("A19"));

    // Collated copies: the job repeats the whole report and asks for one copy.
    r = run(QStringList{"print", voucherTemplate(), "--copies", "2", "--collate"} + data);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    jobs = cups->waitForJobs(before + 2);
    ASSERT_EQ(jobs.size(), before + 2);
    job = printedJob(jobs.last());
    EXPECT_TRUE(job.info.contains(QRegularExpression("Pages: +8\n"))) << job.info.toStdString();
    EXPECT_EQ(job.args.value(3), "1");
    // Each collated copy ends with the sample voucher, so it appears twice.
    EXPECT_EQ(job.text.count("A0000"), 2); // the sample voucher ends each copy
}

TEST_F(BwreportRender, AQueueThatRefusesJobsIsAnErrorAndAFilePrinterNeedsNoQueue) {
    bw::test::CupsScheduler* cups = bw::test::CupsScheduler::instance();
    if (!cups)
        GTEST_SKIP() << bw::test::CupsScheduler::unavailableReason().toStdString();
    const QStringList data{"--db", dir.file("data.db"), "--dataset",
                           "bwkDBDataset1=select * from danwei"};
    const int before = int(cups->jobFiles().size());
    // The bwrefusing queue turns the job away, and the tool reports this as a run error (exit 1).
    ToolRun r = bw::test::runTool(
        bwreportPath(), QStringList{"print", voucherTemplate(), "--printer", "bwrefusing"} + data,
        cups->environment());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("did not take the job")) << r.err.toStdString();

    // With --output, the print goes to a PDF file even though a queue is named.
    r = bw::test::runTool(bwreportPath(),
                          QStringList{"print", voucherTemplate(), "--printer", "bwtest", "--output",
                                      dir.file("printed.pdf")} +
                              data,
                          cups->environment());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // This file has no .args beside it, so only its text and page details are checked.
    const PrintedJob file = printedJob(dir.file("printed.pdf"));
    EXPECT_TRUE(file.info.contains(QRegularExpression("Pages: +4\n"))) << file.info.toStdString();
    EXPECT_TRUE(file.text.contains("A0000"));
    // The queue's job count is unchanged from before, so the --output print never reached the
    // queue.
    EXPECT_EQ(int(cups->jobFiles().size()), before); // nothing went to the queue
}
