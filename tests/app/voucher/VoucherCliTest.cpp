/*
 * Runs the voucher command-line program as a child process and checks its exit codes, trimmed
 * output and the files it leaves in a temporary app folder. The voucher helper wraps runTool so
 * each case compares whole lines, and bytesOf reads a file or yields an empty array when it cannot
 * open it. The cases cover the count, create, clear, render and print commands, settings read from
 * setup.ini, usage errors that end with exit code 2 and run-time failures that end with 1.
 * Rendered pages are checked through the pdfinfo and pdftotext tools, and printing through a test
 * print scheduler; that test is skipped when no scheduler is available.
 */
#include "core/TextCodec.h"
#include "support/CupsScheduler.h"
#include "support/FailedSaves.h"
#include "support/TempDir.h"
#include "support/TemplateXml.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using CliResult = bw::test::ToolRun;

// The voucher tool's output without its final line feed.
CliResult voucher(const QStringList& arguments) {
    // QStringLiteral needs a literal, so BW_VOUCHER_EXE must expand to a string literal naming the
    // program under test.
    CliResult r = bw::test::runTool(QStringLiteral(BW_VOUCHER_EXE), arguments);
    // Trimming drops the trailing line feed and any surrounding whitespace, so expected texts are
    // written without it and an empty output equals an empty string.
    r.out = r.out.trimmed();
    r.err = r.err.trimmed();
    return r;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, so a comparison against the shipped bytes
    // fails instead of throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(VoucherCli, CountCreateClear) {
    bw::test::TempDir dir;
    // Both the --dir=value form and the separate --dir value form appear below, before and after
    // the command, so the steps check that the parser accepts each.
    const QString d = "--dir=" + dir.path();
    struct Step {
        QStringList args;
        int exitCode;
        QString out;
    } steps[] = {
        {{"count", d}, 0, "共有0条数据！"},
        {{"clear", "--dir", dir.path()}, 0, "没有需要清除的数据！"},
        // Design-time texts on a first start: 22 vouchers from 1001 plus the sample.
        {{"--dir", dir.path(), "create"}, 0, "数据库创建成功！"},
        {{"count", d}, 0, "共有23条数据！"},
        {{"create", d, "--qty", "0", "--prefix", "P"}, 0, "数据库创建成功！"},
        {{"count", d}, 0, "共有24条数据！"},
        {{"clear", d}, 0, ""},
        {{"count", d}, 0, "共有0条数据！"},
    };
    // Steps run in order against one folder, so each count expects the total left by the steps
    // before it: 0, then 23 after the first create, then 24 after a create of quantity 0 adds only
    // its sample, then 0 after clear.
    for (const Step& s : steps) {
        const CliResult r = voucher(s.args);
        // The joined arguments and the error text go into the failure message, so a failing step
        // names itself.
        EXPECT_EQ(r.exitCode, s.exitCode) << s.args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out, s.out) << s.args.join(' ').toStdString();
    }
    // Values given on the command line are not written back.
    EXPECT_FALSE(dir.exists("setup.ini"));
}

TEST(VoucherCli, SettingsAndFailures) {
    bw::test::TempDir dir;
    // setup.ini is written in code page 936 with a suffix that is not a number and a quantity of
    // 2; the suffix is used unless --start overrides it.
    dir.write("setup.ini",
              bw::codec::encode936(QStringLiteral(
                  "[MySetting]\r\n提货单号前缀=Q-\r\n提货单号后缀=abc\r\n数量=2\r\n")));
    const QString d = "--dir=" + dir.path();
    // Without --start the suffix 'abc' from the file is used and rejected with exit code 1.
    CliResult r = voucher({"create", d});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "'abc' is not a valid integer value");
    // A negative start given on the command line is refused with the suffix message.
    r = voucher({"create", d, "--start", "-3"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "提货单号后缀不能为负数！");
    // With start 9 and quantity 2 from the file, create adds two numbered records plus the sample,
    // which gives the count of 3 checked next.
    r = voucher({"create", d, "--start", "9"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(voucher({"count", d}).out, "共有3条数据！");

    // Exit code 2 marks usage errors: an unknown command, an option that belongs to another
    // command (--qty with count) and an unknown option.
    EXPECT_EQ(voucher({"frobnicate", d}).exitCode, 2);
    EXPECT_EQ(voucher({"count", d, "--qty", "3"}).exitCode, 2);
    EXPECT_EQ(voucher({"count", d, "--nope"}).exitCode, 2);
    // --help succeeds and its text is checked only for the XDG_DATA_HOME word.
    r = voucher({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("XDG_DATA_HOME"));
}

namespace {

// An app folder as a first start finds it: only the template shipped beside the program.
void copyTemplate(const bw::test::TempDir& dir) {
    // BW_SOURCE_DIR must be set in the environment; a failed ASSERT here returns only from this
    // helper, so the calling test goes on.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("BW_SOURCE_DIR") + "/data/voucher/A416.bwt",
                            dir.file("A416.bwt")));
}

} // namespace

TEST(VoucherCli, RenderWritesTheVoucherPagesTheWindowWouldPreview) {
    bw::test::TempDir dir;
    copyTemplate(dir);
    // What the window saved on closing after a first start with two goods typed in.
    dir.write("config.txt", QString::fromUtf8("可口可乐 2瓶\r\n雪碧 1瓶\r\n").toUtf8());
    // Prefix 636170930-, start 1001 and quantity 22 make records 1001 to 1022 plus one sample, 23
    // vouchers in all, which render lays out on 4 pages.
    dir.write("setup.ini", QString::fromUtf8("[MySetting]\r\n提货单号前缀=636170930-\r\n"
                                             "提货单号后缀=1001\r\n数量=22\r\n"
                                             "过期时间=2018年2月7日—2018年3月24日\r\n")
                               .toUtf8());
    // The records rendered below come from this create, so it runs first.
    ASSERT_EQ(voucher({"--dir", dir.path(), "create"}).exitCode, 0);
    CliResult r = voucher({"--dir", dir.path(), "render", "--pdf", dir.file("v.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "pages: 4");
    // The regular expression needs one or more spaces after 'Pages:' and a line end after the 4,
    // so a count such as 40 does not match.
    const auto info = bw::test::runTool("pdfinfo", {dir.file("v.pdf")});
    EXPECT_TRUE(info.out.contains(QRegularExpression("Pages: +4\\n"))) << info.out.toStdString();
    // 792 x 612 points is a letter sheet turned to landscape.
    EXPECT_TRUE(info.out.contains("792 x 612 pts (letter)"));
    const QString text = bw::test::runTool("pdftotext", {dir.file("v.pdf"), "-"}).out;
    for (int n = 1001; n <= 1022; ++n)
        EXPECT_TRUE(text.contains(QString("636170930-%1").arg(n))) << n;
    // Each goods line and the validity text appear once per voucher, 22 numbered ones plus the
    // sample, giving 23.
    EXPECT_EQ(text.count(QString::fromUtf8("可口可乐 2瓶")), 23);
    EXPECT_EQ(text.count(QString::fromUtf8("雪碧 1瓶")), 23);
    EXPECT_EQ(text.count(QString::fromUtf8("有效期：2018年2月7日—2018年3月24日")), 23);
    // simplified() and removing spaces join text that pdftotext may space out or break across
    // lines, so the sample mark is still found.
    EXPECT_TRUE(text.simplified().remove(' ').contains(QString::fromUtf8("(样票)")));

    // PNG output writes one image file per page into the named folder, 4 here as for the PDF.
    r = voucher({"--dir", dir.path(), "render", "--png", dir.file("png")});
    EXPECT_EQ(r.out, "pages: 4");
    EXPECT_EQ(QDir(dir.file("png")).entryList(QDir::Files).size(), 4);
}

TEST(VoucherCli, ANewAppFolderStartsWithTheShippedTemplateAndKeepsItsOwnCopy) {
    bw::test::TempDir dir;
    const QString folder = dir.file("new");
    // The shipped template's bytes are read first so the folder's copy can be compared byte for
    // byte.
    const QByteArray shipped =
        bytesOf(qEnvironmentVariable("BW_SOURCE_DIR") + "/data/voucher/A416.bwt");
    // First-start data: the design-time texts, 22 vouchers and the sample.
    ASSERT_EQ(voucher({"--dir", folder, "create"}).exitCode, 0);
    // The folder did not exist before create; the run made it and copied the shipped template
    // unchanged.
    EXPECT_EQ(bytesOf(folder + "/A416.bwt"), shipped);
    const CliResult r = voucher({"--dir", folder, "render", "--pdf", dir.file("v.pdf")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "pages: 4");
    const auto info = bw::test::runTool("pdfinfo", {dir.file("v.pdf")});
    EXPECT_TRUE(info.out.contains(QRegularExpression("Pages: +4\\n"))) << info.out.toStdString();

    // The folder's copy is the user's: a later start never writes over it.
    dir.write("new/A416.bwt", "edited");
    // count also passes through the start-up step that copies the template, so this run shows the
    // copy is skipped when a file of that name is already present.
    EXPECT_EQ(voucher({"--dir", folder, "count"}).exitCode, 0);
    EXPECT_EQ(dir.read("new/A416.bwt"), "edited");
}

TEST(VoucherCli, ATemplateThatCannotBeCopiedIsAMessageAndNothingHalfWritten) {
    bw::test::TempDir dir;
    const QString folder = dir.file("new");
    ASSERT_TRUE(QDir().mkpath(folder));
    CliResult r;
    {
        // The disk fills up before the copy is through (the program inherits the limit).
        const bw::test::FileSizeLimit full(100);
        r = voucher({"--dir", folder, "count"});
    }
    EXPECT_TRUE(r.err.contains(QString::fromUtf8("无法把提货单模板复制到程序文件夹")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("A416.bwt")) << r.err.toStdString();
    // Listing with Hidden and a name pattern also catches a partly written or temporary file
    // containing A416, and any leftover is printed with the failure.
    EXPECT_TRUE(QDir(folder).entryList({"*A416*"}, QDir::AllEntries | QDir::Hidden).isEmpty())
        << QDir(folder).entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
    // The next start, with room on the disk, makes the copy (the database, cut short as well,
    // is not what this test looks at).
    QFile::remove(dir.file("new/data.db"));
    EXPECT_EQ(voucher({"--dir", folder, "count"}).exitCode, 0);
    EXPECT_TRUE(dir.exists("new/A416.bwt"));
}

TEST(VoucherCli, RenderAndPrintRefuseWhatTheyCannotDo) {
    bw::test::TempDir dir;
    struct Case {
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"render"}, 2, "render 命令需要 --pdf、--png 和 --bwp 之一"},
        {{"render", "--pdf", "a.pdf", "--bwp", "a.bwp"}, 2, "render 命令需要"},
        {{"print", "--pdf", "a.pdf"}, 2, "只用于 render 命令"},
        {{"render", "--bwp", "a.bwp", "--copies", "2"}, 2, "只用于 print 命令"},
        {{"print", "--copies", "0"}, 2, "--copies 的份数应为 1 到 999"},
        {{"print", "--copies", "1000"}, 2, "--copies 的份数应为 1 到 999"},
        // No template in the folder (something else under its name, which a start leaves as it
        // is): a message naming the file, nothing written.
        {{"render", "--pdf", dir.file("none.pdf")}, 1, "找不到提货单模板文件"},
    };
    // A folder named A416.bwt stands where the template file belongs; start-up leaves it alone, so
    // the last case cannot read a template.
    ASSERT_TRUE(QDir().mkpath(dir.file("A416.bwt")));
    for (const Case& c : cases) {
        // Every case gets --dir in front, and the message is matched as a substring so only the
        // start of longer messages needs listing.
        const CliResult r = voucher(QStringList{"--dir", dir.path()} + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    // The failed render must not have created its output file.
    EXPECT_FALSE(dir.exists("none.pdf"));
    ASSERT_TRUE(QDir().rmdir(dir.file("A416.bwt")));
    // A template cut off mid-element cannot be parsed; render reports it with exit code 1 and
    // again leaves no PDF behind.
    dir.write("A416.bwt", "<TbwkReport><TbwkReportPage");
    const CliResult r = voucher({"--dir", dir.path(), "render", "--pdf", dir.file("bad.pdf")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8("提货单模板文件"))) << r.err.toStdString();
    EXPECT_FALSE(dir.exists("bad.pdf"));
}

TEST(VoucherCli, PrintReachesThePrintingSystemsQueue) {
    bw::test::CupsScheduler* cups = bw::test::CupsScheduler::instance();
    // Without a test print scheduler the test is skipped with its reason instead of failing.
    if (!cups)
        GTEST_SKIP() << bw::test::CupsScheduler::unavailableReason().toStdString();
    bw::test::TempDir dir;
    copyTemplate(dir);
    ASSERT_EQ(voucher({"--dir", dir.path(), "create"}).exitCode, 0);
    // Jobs already spooled are counted so waitForJobs can wait for exactly one more.
    const int before = int(cups->jobFiles().size());
    // runTool is called directly to pass the scheduler's environment, so the program sends its job
    // to the test scheduler; the output is trimmed by hand below.
    const auto r = bw::test::runTool(
        QStringLiteral(BW_VOUCHER_EXE),
        {"--dir", dir.path(), "print", "--printer", "bwtest", "--pages", "4", "--copies", "3"},
        cups->environment());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), "pages: 4");
    const QStringList jobs = cups->waitForJobs(before + 1);
    ASSERT_EQ(jobs.size(), before + 1);
    // The newest job file is the one this run sent.
    const QString text = bw::test::runTool("pdftotext", {jobs.last(), "-"}).out;
    // Page 4 holds 1019 and the sample but not 1018, so pages 1 to 3 hold 1001 to 1018 and --pages
    // picked only the fourth.
    EXPECT_TRUE(text.contains("636170930-1019") && text.contains(QString::fromUtf8("(样")))
        << text.toStdString();
    EXPECT_FALSE(text.contains("636170930-1018"));
    // Collated, as the report prints by default: the job holds the page three times.
    const QString info = bw::test::runTool("pdfinfo", {jobs.last()}).out;
    // Three copies of the single chosen page make a 3-page job.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages: +3\\n"))) << info.toStdString();
}

TEST(VoucherCli, ARunStuckInATemplateScriptStopsAtTheTimeLimit) {
    bw::test::TempDir dir;
    // The template's script does not finish on its own, so only the --timeout limit ends the run.
    dir.write("A416.bwt", bw::test::stuckScriptTemplate());
    // An existing output file lets the test check that a stopped render leaves it untouched.
    dir.write("out.pdf", "kept");
    const QString d = "--dir=" + dir.path();
    CliResult r = voucher({"render", d, "--pdf", dir.file("out.pdf"), "--timeout", "0.5"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Stopped after 0.5 seconds")) << r.err.toStdString();
    EXPECT_EQ(dir.read("out.pdf"), "kept");

    r = voucher({"count", d, "--timeout", "1"});
    EXPECT_EQ(r.exitCode, 2);
    // Only the first line of the error is compared, so any text printed after it does not matter.
    EXPECT_EQ(r.err.section(u'\n', 0, 0), "--timeout 只用于 render 和 print 命令。");
    // A timeout that is not a number is a usage error with exit code 2, unlike the stopped run's
    // 1.
    r = voucher({"render", d, "--pdf", dir.file("x.pdf"), "--timeout", "abc"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.section(u'\n', 0, 0), "--timeout 的秒数应为大于 0 的数。");
}
