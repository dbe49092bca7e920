/*
 * Checks how VoucherFiles reads and writes config.txt and setup.ini in a temporary folder. Each
 * test writes files, loads them through loadStartState or loadGoods, saves with saveGoods and
 * saveSettings, then reads the bytes back or reloads with a fresh object on the same folder. The
 * cases show that a saved file keeps the encoding it was read in (UTF-8, GBK, or UTF-16 with a
 * byte order mark), that saved lines end in CR LF, and that a file which cannot be opened or
 * decoded is reported or left alone.
 */
#include "app/voucher/VoucherFiles.h"
#include "core/TextCodec.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

using bw::voucher::VoucherFields;
using bw::voucher::VoucherFiles;

namespace {
// Reused by several tests; the third field is the quantity, as the check against VoucherFields{"",
// "", "5", ""} for a setup.ini holding only 数量=5 shows.
const VoucherFields typed{"P-", "7", "3", "长期有效"};
}

TEST(VoucherFiles, FirstStartKeepsDesignTextsAndSavesUtf8) {
    bw::test::TempDir dir;
    VoucherFiles files(dir.path());
    const auto state = files.loadStartState();
    // A folder with neither file gives no goods, no error and default fields.
    EXPECT_TRUE(state.goods.isEmpty());
    EXPECT_TRUE(state.goodsError.isEmpty());
    EXPECT_EQ(state.fields, VoucherFields());

    files.saveGoods({"可乐 2瓶", "薯片"});
    files.saveSettings(typed);
    // A folder with no earlier file gets UTF-8 without a byte order mark and CR LF after every
    // line, the last included.
    EXPECT_EQ(dir.read("config.txt"), QStringLiteral("可乐 2瓶\r\n薯片\r\n").toUtf8());

    VoucherFiles again(dir.path());
    const auto restarted = again.loadStartState();
    EXPECT_EQ(restarted.goods, QStringList({"可乐 2瓶", "薯片"}));
    // A second object on the same folder reads back exactly what was saved, so both files
    // round-trip.
    EXPECT_EQ(restarted.fields, typed);
}

TEST(VoucherFiles, GbkFilesFromTheWindowsToolStayGbk) {
    bw::test::TempDir dir;
    // encode936 writes the text in code page 936, the GBK encoding.
    dir.write("config.txt", bw::codec::encode936(QStringLiteral("大米\r\n食用油\r\n")));
    dir.write("setup.ini", bw::codec::encode936(QStringLiteral(
                               "[MySetting]\r\n提货单号前缀=636170930-\r\n提货单号后缀=1001\r\n"
                               "数量=22\r\n过期时间=2018年2月7日—2018年3月24日\r\n")));
    VoucherFiles files(dir.path());
    const auto state = files.loadStartState();
    EXPECT_EQ(state.goods, QStringList({"大米", "食用油"}));
    EXPECT_EQ(state.fields, VoucherFields());

    files.saveGoods({"大米", "面粉"});
    files.saveSettings(typed);
    // The goods file is saved in GBK again because it was read as GBK.
    EXPECT_EQ(dir.read("config.txt"), bw::codec::encode936(QStringLiteral("大米\r\n面粉\r\n")));
    // setup.ini is checked only as not valid UTF-8; the typed validity text is non-ASCII, so a
    // file switched to UTF-8 would pass as valid.
    EXPECT_FALSE(bw::codec::isValidUtf8(dir.read("setup.ini")));
    VoucherFiles again(dir.path());
    EXPECT_EQ(again.loadStartState().fields, typed);
}

TEST(VoucherFiles, Utf16FilesWithAByteOrderMarkAreReadAndKeepTheirEncoding) {
    using bw::codec::FileEncoding;
    // Each byte order runs the same checks in a fresh folder.
    for (const FileEncoding encoding : {FileEncoding::Utf16LeBom, FileEncoding::Utf16BeBom}) {
        bw::test::TempDir dir;
        dir.write("config.txt", bw::codec::encodeFile(u"大米\r\n食用油\r\n", encoding));
        dir.write("setup.ini", bw::codec::encodeFile(u"[MySetting]\r\n数量=8\r\n"
                                                     u"过期时间=2027年1月1日—2027年2月1日\r\n",
                                                     encoding));
        VoucherFiles files(dir.path());
        const auto state = files.loadStartState();
        EXPECT_EQ(state.goods, QStringList({"大米", "食用油"}));
        EXPECT_EQ(state.fields.quantity, "8");
        EXPECT_EQ(state.fields.validity, "2027年1月1日—2027年2月1日");

        files.saveGoods({"大米", "面粉"});
        files.saveSettings(typed);
        // The goods file is rewritten in the same UTF-16 byte order with its byte order mark.
        EXPECT_EQ(dir.read("config.txt"), bw::codec::encodeFile(u"大米\r\n面粉\r\n", encoding));
        // setup.ini is checked by its leading byte order mark, then by reading the typed fields
        // back.
        EXPECT_TRUE(dir.read("setup.ini").startsWith(bw::codec::byteOrderMark(encoding)));
        EXPECT_EQ(VoucherFiles(dir.path()).loadStartState().fields, typed);
    }
}

TEST(VoucherFiles, LineEndsAndBom) {
    bw::test::TempDir dir;
    // The file starts with a UTF-8 byte order mark and mixes CR, CR LF and LF, with no line end
    // after the last line.
    dir.write("config.txt", "\xEF\xBB\xBF"
                            "a\rb\r\nc\nd");
    VoucherFiles files(dir.path());
    // Any of the three line ends splits a line, and a last line without one still counts.
    EXPECT_EQ(files.loadGoods(), QStringList({"a", "b", "c", "d"}));
    files.saveGoods({"a"});
    // Saving keeps the byte order mark and writes CR LF.
    EXPECT_EQ(dir.read("config.txt"), "\xEF\xBB\xBF"
                                      "a\r\n");
}

TEST(VoucherFiles, SettingsWithoutKeysEmptyTheEdits) {
    bw::test::TempDir dir;
    dir.write("config.txt", "x\r\n");
    // Only the quantity key is present; the other three fields come back empty.
    dir.write("setup.ini", "[MySetting]\r\n数量=5\r\n");
    VoucherFiles files(dir.path());
    const auto state = files.loadStartState();
    EXPECT_EQ(state.fields, (VoucherFields{"", "", "5", ""}));

    // config.txt present but setup.ini missing: the reader's defaults (empty) apply.
    bw::test::TempDir other;
    other.write("config.txt", "x\r\n");
    EXPECT_EQ(VoucherFiles(other.path()).loadStartState().fields, (VoucherFields{"", "", "", ""}));
}

TEST(VoucherFiles, UnreadableGoodsFileReportsAndSettingsStillLoad) {
    bw::test::TempDir dir;
    // A folder named config.txt cannot be read as a file, so loading reports a goods error.
    QDir(dir.path()).mkdir("config.txt"); // a folder where the file should be
    dir.write("setup.ini", "[MySetting]\n数量=9\n");
    VoucherFiles files(dir.path());
    const auto state = files.loadStartState();
    EXPECT_FALSE(state.goodsError.isEmpty());
    // The goods error does not stop setup.ini from loading.
    EXPECT_EQ(state.fields.quantity, "9");
    EXPECT_NO_THROW(files.saveGoods({})); // nothing typed: the unreadable file is left alone
}

TEST(VoucherFiles, UndecodableGoodsFileIsNotRewrittenWhenUnchanged) {
    bw::test::TempDir dir;
    const QByteArray junk("\x00\x01\xFF\xFE\x81\r\n\xC9", 9);
    // The bytes contain one CR LF, so loading splits them into two lines.
    dir.write("config.txt", junk);
    VoucherFiles files(dir.path());
    const QStringList lines = files.loadGoods();
    EXPECT_EQ(lines.size(), 2);
    // Saving the very lines that were loaded leaves the file byte for byte as it was.
    files.saveGoods(lines);
    EXPECT_EQ(dir.read("config.txt"), junk);
}
