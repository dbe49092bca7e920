#include "core/TextCodec.h"

#include <gtest/gtest.h>

using namespace bw::codec;

TEST(TextCodec, GbkAndGb18030RoundTrip) {
    const QString text = QStringLiteral("商品明细：636170930-0007 (样票)");
    const QByteArray gbk = encode936(text);
    // 商 is C9 CC in GBK.
    EXPECT_EQ(gbk.left(2), QByteArray("\xC9\xCC"));
    EXPECT_EQ(decode936(gbk), text);
    // Characters outside GBK survive through GB18030's four-byte forms.
    const QString outside = QStringLiteral("€ 😀 ");
    EXPECT_EQ(decode936(encode936(outside)), outside);
}

TEST(TextCodec, InvalidBytesBecomeReplacementsNothingTruncated) {
    struct Case {
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {QByteArray("ab\xFF"
                    "cd"),
         QStringLiteral("ab\uFFFDcd")},
        {QByteArray("ab\xC9"), QStringLiteral("ab\uFFFD")}, // lead byte at the end
        {QByteArray("\x80"
                    "x"),
         QStringLiteral("\uFFFDx")},                             // 0x80 is no lead byte
        {QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3)}, // NUL kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode936(c.bytes), c.expected) << c.bytes.toHex().constData();
}

TEST(TextCodec, OtherCodePages) {
    EXPECT_EQ(decodeCodePage(1251, QByteArray("\xCF\xF0\xE8")), QStringLiteral("При"));
    EXPECT_EQ(encodeCodePage(1252, QStringLiteral("é")), QByteArray("\xE9"));
    EXPECT_EQ(encodeCodePage(1252, QStringLiteral("商")), QByteArray("?"));
    // Symbol fonts keep one character per byte, never pairing bytes into Chinese characters.
    EXPECT_EQ(decodeCodePage(42, QByteArray("\xC9\xCC")).size(), 2);
    EXPECT_FALSE(iconvName(1361).isEmpty());
    // An unknown code page is the system's code page.
    EXPECT_EQ(decodeCodePage(12345, encode936(QStringLiteral("错误"))), QStringLiteral("错误"));
}

TEST(TextCodec, FileEncodingDetection) {
    struct Case {
        QByteArray bytes;
        FileEncoding encoding;
    } cases[] = {
        {QByteArray("\xEF\xBB\xBF") + QStringLiteral("数量").toUtf8(), FileEncoding::Utf8Bom},
        {QStringLiteral("数量").toUtf8(), FileEncoding::Utf8},
        {encode936(QStringLiteral("数量")), FileEncoding::Gb18030},
        {QByteArray("plain"), FileEncoding::Utf8},
        // A UTF-16 byte-order mark names the byte order; the file is written back with it.
        {QByteArray("\xFF\xFE") + QByteArray("\x70\x65\xCF\x91", 4), FileEncoding::Utf16LeBom},
        {QByteArray("\xFE\xFF") + QByteArray("\x65\x70\x91\xCF", 4), FileEncoding::Utf16BeBom},
    };
    for (const Case& c : cases) {
        FileEncoding detected;
        const QString text = decodeFile(c.bytes, &detected);
        EXPECT_EQ(detected, c.encoding);
        if (c.bytes != "plain") {
            EXPECT_EQ(text, QStringLiteral("数量"));
        }
        EXPECT_EQ(encodeFile(text, detected), c.bytes);
    }
}

TEST(TextCodec, Utf8Validation) {
    EXPECT_TRUE(isValidUtf8("abc"));
    EXPECT_TRUE(isValidUtf8(QStringLiteral("😀").toUtf8()));
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));     // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(isValidUtf8("\xE4\xB8"));     // truncated
}
