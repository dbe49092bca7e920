#include "core/TextCodec.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

namespace {

using CliResult = bw::test::ToolRun;

// The voucher tool's output without its final line feed.
CliResult voucher(const QStringList& arguments) {
    CliResult r = bw::test::runTool(QStringLiteral(BW_VOUCHER_EXE), arguments);
    r.out = r.out.trimmed();
    r.err = r.err.trimmed();
    return r;
}

} // namespace

TEST(VoucherCli, CountCreateClear) {
    bw::test::TempDir dir;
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
    for (const Step& s : steps) {
        const CliResult r = voucher(s.args);
        EXPECT_EQ(r.exitCode, s.exitCode) << s.args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out, s.out) << s.args.join(' ').toStdString();
    }
    // Values given on the command line are not written back.
    EXPECT_FALSE(dir.exists("setup.ini"));
}

TEST(VoucherCli, SettingsAndFailures) {
    bw::test::TempDir dir;
    dir.write("setup.ini",
              bw::codec::encode936(QStringLiteral(
                  "[MySetting]\r\n提货单号前缀=Q-\r\n提货单号后缀=abc\r\n数量=2\r\n")));
    const QString d = "--dir=" + dir.path();
    CliResult r = voucher({"create", d});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "'abc' is not a valid integer value");
    r = voucher({"create", d, "--start", "-3"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "提货单号后缀不能为负数！");
    r = voucher({"create", d, "--start", "9"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(voucher({"count", d}).out, "共有3条数据！");

    EXPECT_EQ(voucher({"frobnicate", d}).exitCode, 2);
    EXPECT_EQ(voucher({"count", d, "--qty", "3"}).exitCode, 2);
    EXPECT_EQ(voucher({"count", d, "--nope"}).exitCode, 2);
    r = voucher({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("XDG_DATA_HOME"));
}
