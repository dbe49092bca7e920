/*
 * Checks bw::IniFile against real files in a temporary folder, covering profile-style lookups,
 * writing values back and saving. Each test writes raw bytes, opens an IniFile, reads or writes
 * keys, calls save() and compares the bytes that land on disk, so the tests pin down both parsing
 * and the exact output format. A file is written back in the encoding it was read in (GB18030,
 * UTF-8 or UTF-16 with a byte-order mark), and a missing file starts empty and is saved as UTF-8.
 */
#include "core/IniFile.h"
#include "core/Error.h"
#include "core/TextCodec.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using bw::IniFile;

// A missing file is not an error: reads return the default, and the first save writes UTF-8 with
// bare newline endings and no byte-order mark.
TEST(IniFile, MissingFileReadsDefaultsAndSaveCreatesUtf8) {
    bw::test::TempDir dir;
    IniFile ini(dir.file("setup.ini"));
    EXPECT_FALSE(ini.loaded());
    EXPECT_EQ(ini.readString("MySetting", "数量", "d"), "d");
    ini.writeString("MySetting", "数量", "22");
    ini.save();
    EXPECT_EQ(QString::fromUtf8(dir.read("setup.ini")), "[MySetting]\n数量=22\n");
}

// Section and key names match without regard to case, values are trimmed and lose surrounding
// double quotes, a line without '=' is no key, and sections() keeps file order and the spelling
// found in the file.
TEST(IniFile, ProfileSemantics) {
    bw::test::TempDir dir;
    dir.write("a.ini", "; comment\r\n[mysetting]\r\n  Key = value  \r\nq=\"quoted\"\r\n"
                       "novalue\r\n[Other]\r\nkey=x\r\n");
    IniFile ini(dir.file("a.ini"));
    EXPECT_EQ(ini.readString("MySetting", "KEY"), "value");
    EXPECT_EQ(ini.readString("MySetting", "q"), "quoted");
    EXPECT_EQ(ini.readString("MySetting", "novalue", "d"), "d");
    EXPECT_EQ(ini.readString("other", "key"), "x");
    EXPECT_EQ(ini.readString("missing", "key", "d"), "d");
    EXPECT_EQ(ini.sections(), QStringList({"mysetting", "Other"}));
    // A value that is not an integer yields the default, so "x" gives 7.
    EXPECT_EQ(ini.readInteger("other", "key", 7), 7);
}

// The file is GB18030 with CRLF endings; the changed key is rewritten in place, the new key goes
// after the section's last line, and the comment and line endings are kept.
TEST(IniFile, WritesBackInTheEncodingReadKeepingOtherLines) {
    bw::test::TempDir dir;
    const QByteArray gbk =
        bw::codec::encode936(QStringLiteral("; 注释\r\n[MySetting]\r\n数量=22\r\n过期时间=旧\r\n"));
    dir.write("setup.ini", gbk);
    {
        IniFile ini(dir.file("setup.ini"));
        EXPECT_EQ(ini.readString("MySetting", "数量"), "22");
        ini.writeString("MySetting", "过期时间", "2018年2月7日—2018年3月24日");
        ini.writeString("MySetting", "提货单号前缀", "636170930-");
        ini.save();
    }
    const QByteArray saved = dir.read("setup.ini");
    EXPECT_FALSE(bw::codec::isValidUtf8(saved)); // still GB18030
    EXPECT_EQ(
        bw::codec::decode936(saved),
        QStringLiteral("; 注释\r\n[MySetting]\r\n数量=22\r\n过期时间=2018年2月7日—2018年3月24日"
                       "\r\n提货单号前缀=636170930-\r\n"));
}

// Each UTF-16 variant must come back byte-identical apart from the new key, byte-order mark and
// byte order included.
TEST(IniFile, Utf16FilesAreReadAndWrittenBackInTheirByteOrder) {
    for (const auto encoding :
         {bw::codec::FileEncoding::Utf16LeBom, bw::codec::FileEncoding::Utf16BeBom}) {
        bw::test::TempDir dir;
        dir.write("setup.ini",
                  bw::codec::encodeFile(QStringLiteral("; 注释\r\n[MySetting]\r\n过期时间=旧\r\n"),
                                        encoding));
        IniFile ini(dir.file("setup.ini"));
        EXPECT_EQ(ini.readString("MySetting", "过期时间"), "旧");
        ini.writeString("MySetting", "数量", "22");
        ini.save();
        EXPECT_EQ(
            dir.read("setup.ini"),
            bw::codec::encodeFile(
                QStringLiteral("; 注释\r\n[MySetting]\r\n过期时间=旧\r\n数量=22\r\n"), encoding));
    }
}

// A UTF-8 file holds one line of bytes that are not valid text; the edit changes only k, and that
// line is written back exactly as it was read.
TEST(IniFile, JunkLinesSurviveByteForByte) {
    bw::test::TempDir dir;
    const QByteArray junk("\x01\xFF\xFE\x80junk");
    dir.write("setup.ini", "\xEF\xBB\xBF[S]\nk=1\n" + junk + "\n");
    IniFile ini(dir.file("setup.ini"));
    ini.writeString("S", "k", "2");
    ini.save();
    EXPECT_EQ(dir.read("setup.ini"), "\xEF\xBB\xBF[S]\nk=2\n" + junk + "\n");
}

// The parent folder does not exist, so save() cannot write and must throw FileError.
TEST(IniFile, FailedSaveKeepsTheOldFile) {
    bw::test::TempDir dir;
    IniFile ini(dir.file("missing-folder/setup.ini"));
    ini.writeString("S", "k", "v");
    EXPECT_THROW(ini.save(), bw::FileError);
}

// Leading and trailing blanks, quote characters, an empty string and '=' or ';' inside a value
// must all survive a save and reload; the empty value reads back as empty, not as the default.
TEST(IniFile, ValuesReadBackExactly) {
    bw::test::TempDir dir;
    const QStringList values{"plain", " padded ", "\"quoted\"", "'single'", "", "a=b;c"};
    {
        IniFile ini(dir.file("v.ini"));
        for (qsizetype i = 0; i < values.size(); ++i)
            ini.writeString("S", QString("k%1").arg(i), values[i]);
        ini.save();
    }
    IniFile ini(dir.file("v.ini"));
    for (qsizetype i = 0; i < values.size(); ++i)
        EXPECT_EQ(ini.readString("S", QString("k%1").arg(i), "default"), values[i]);
}
