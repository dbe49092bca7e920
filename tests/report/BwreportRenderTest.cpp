// bwreport render: the voucher template over SQLite records, written as a prepared report and as
// images through the built tool; errors leave nothing written.

#include "platform/SqlDataset.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

using bw::test::bwreportPath;
using bw::test::ToolRun;

namespace {

class BwreportRender : public ::testing::Test {
protected:
    void SetUp() override {
        if (bwreportPath().isEmpty())
            GTEST_SKIP() << "bwreport is not built in this build folder";
        bw::platform::SqlConnection c;
        c.database = dir.file("data.db");
        c.createFile = true;
        bw::platform::SqlDataset table(c, "select * from danwei");
        table.execute("create table danwei (\"单位名称\" varchar(255), \"姓名\" varchar(255))");
        for (int i = 1; i <= 22; ++i)
            table.execute(QString("insert into danwei values ('A%1', '')").arg(i));
        table.execute(QString::fromUtf8("insert into danwei values ('A0000', '(样票)')"));
    }

    ToolRun render(const QString& file, const QStringList& output) {
        return bw::test::runTool(bwreportPath(),
                                 QStringList{"render", file, "--db", dir.file("data.db"),
                                             "--dataset", "bwkDBDataset1=select * from danwei"} +
                                     output);
    }

    static QString voucherTemplate() {
        return qEnvironmentVariable("BW_SOURCE_DIR") + "/data/voucher/A416.bwt";
    }

    bw::test::TempDir dir;
};

} // namespace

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
    EXPECT_EQ(page.size(), QSize(1056, 816)); // Letter, landscape, at 96 dpi
    EXPECT_TRUE(QDir(dir.path()).entryList({".bwreport-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

TEST_F(BwreportRender, TheVoucherPdfHoldsFourLetterPagesOfText) {
    const ToolRun r = render(voucherTemplate(), {"--pdf", dir.file("vouchers.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "pages: 4\n");
    const ToolRun info = bw::test::runTool("pdfinfo", {dir.file("vouchers.pdf")});
    EXPECT_TRUE(info.out.contains(QRegularExpression("Pages:\\s+4\\n"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("792 x 612 pts")) << info.out.toStdString(); // Letter, landscape
    const ToolRun text = bw::test::runTool("pdftotext", {"-layout", dir.file("vouchers.pdf"), "-"});
    EXPECT_TRUE(text.out.contains(QString::fromUtf8("只限提以下商品"))) << text.out.toStdString();
    // The first vouchers come first, the sample voucher last.
    EXPECT_LT(text.out.indexOf("A1 "), text.out.indexOf("A0000")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains(QString::fromUtf8("(样"))); // the narrow memo wraps the holder

    // A PDF that cannot be written is an error.
    const ToolRun blocked = render(voucherTemplate(), {"--pdf", dir.file("no/such/folder/x.pdf")});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_FALSE(blocked.err.isEmpty());
}

TEST_F(BwreportRender, ErrorsWriteNothingAndWrongUsageSaysWhy) {
    dir.write("broken.bwt", "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                            "<TbwkReport><TbwkReportPage Name=\"Page1\"><TbwkDetailData "
                            "Name=\"Detail1\" Height=\"20\" DataSetName=\"bwkDBDataset1\"/>"
                            "</TbwkReportPage></TbwkReport>");
    ToolRun r = render(dir.file("broken.bwt"), {"--bwp", dir.file("out.bwp")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8("Band的位置错误: Detail1")))
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("out.bwp")));

    r = render(dir.file("missing.bwt"), {"--png", dir.file("png")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(dir.file("png")));

    struct Case {
        QStringList output;
        const char* message;
    } cases[] = {
        {{}, "Give one of --bwp, --pdf and --png"},
        {{"--bwp", "a.bwp", "--png", "dir"}, "Give one of --bwp, --pdf and --png"},
        {{"--png", "dir", "--dpi", "0"}, "--dpi takes a whole number"},
    };
    for (const Case& c : cases) {
        r = render(voucherTemplate(), c.output);
        EXPECT_EQ(r.exitCode, 2) << c.output.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

TEST_F(BwreportRender, PrintingWithoutPrintersIsAnErrorAndWrongOptionsAreRefused) {
    // No printing system to reach: the tool sees no printers (and never prints for real here).
    qputenv("CUPS_SERVER", QByteArray("/nonexistent/cups.sock"));
    const auto data =
        QStringList{"--db", dir.file("data.db"), "--dataset", "bwkDBDataset1=select * from danwei"};
    ToolRun r = bw::test::runTool(bwreportPath(), {"printers"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QString::fromUtf8("虚拟 (default)\n")); // the virtual printer

    r = bw::test::runTool(bwreportPath(), QStringList{"print", voucherTemplate()} + data);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8("在你的系统没有安装打印机")))
        << r.err.toStdString();

    r = bw::test::runTool(bwreportPath(),
                          QStringList{"print", voucherTemplate(), "--printer", "Nowhere"} + data);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("The printer 'Nowhere' does not exist")) << r.err.toStdString();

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
