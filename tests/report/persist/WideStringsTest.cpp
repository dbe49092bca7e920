/*
 * Checks the wide string list: splitting text into lines at CR, LF, CR LF, U+2028 and NUL, and
 * joining lines with CR LF. It also covers the accessors' index and object rules and conversion to
 * and from code-page bytes. Files are saved as UTF-16 with a byte-order mark and loaded from
 * either that or system code page bytes. The charset tables that choose a code page or locale are
 * checked here too.
 */
#include "report/persist/WideStrings.h"
#include "core/Error.h"
#include "report/persist/CodePages.h"

#include "support/TempDir.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace bw::report;

// CR followed by LF counts as one break, and so does that pair followed by U+2028, while LF then
// CR is two. A final break adds no empty line, so an empty text has no lines and a lone CR LF
// gives one empty line.
TEST(WideStrings, SplitsAtEveryKindOfLineBreak) {
    struct Case {
        QString text;
        QStringList lines;
    } cases[] = {
        {u"a\r\nb\r\n"_qs, {"a", "b"}},
        {u"a\nb"_qs, {"a", "b"}},
        {u"a\rb\r"_qs, {"a", "b"}},
        {u"a\u2028b"_qs, {"a", "b"}},
        {u"a\r\n\u2028b"_qs, {"a", "b"}}, // CR, LF and U+2028 in that order make one break
        {u"a\n\rb"_qs, {"a", "", "b"}},   // LF CR is two breaks
        {u"a\r\n\r\n\r\nb"_qs, {"a", "", "", "b"}},
        {u""_qs, {}},
        {u"\r\n"_qs, {""}},
        {u"a"_qs + QChar(0) + u"b"_qs, {"a", "b"}},
    };
    for (const Case& c : cases) {
        TWideStrings list;
        list.SetText(c.text);
        EXPECT_EQ(list.Lines(), c.lines) << c.text.toStdString();
    }
}

// Text ends every line, the last included, with CR LF, whatever breaks were read.
TEST(WideStrings, TextEndsEveryLineWithCrLf) {
    TWideStrings list;
    list.SetText(u"a\r\nb\r\n"_qs);
    EXPECT_EQ(list.Text(), u"a\r\nb\r\n"_qs);
    list.SetText(u"x\ny"_qs);
    EXPECT_EQ(list.Text(), u"x\r\ny\r\n"_qs);
}

// A text object's stored text reads back into every line it had: trailing empty lines were
// lost one per save before.
TEST(WideStrings, StoredTextGivesBackEveryLineTrailingEmptyOnesToo) {
    // Each case is joined the way Text writes lines and then has its final break removed.
    // SplitTextLines must give back the same lines, empty ones at the end included.
    const QList<QStringList> cases = {{}, {""}, {"a"}, {"a", ""}, {"", "", ""}, {"a", "b"},
                                      {"", "a"}};
    for (const QStringList& lines : cases) {
        QString joined;
        for (const QString& line : lines)
            joined += line + "\r\n";
        const QString stored = TextWithoutFinalBreak(joined);
        EXPECT_EQ(SplitTextLines(stored), lines) << stored.toStdString();
    }
    EXPECT_EQ(TextWithoutFinalBreak("a\r\nb\r\n"), "a\r\nb");
}

// Reads out of range give an empty string or a null object, and SetObjects out of range does
// nothing. SetStrings may append at exactly Count but throws beyond it. IndexOf compares
// case-sensitively.
TEST(WideStrings, IndexRulesAndReferences) {
    TWideStrings list;
    int tag = 0;
    list.AddObject(u"一"_qs, &tag);
    list.SetStrings(1, u"two"_qs); // appends at Count
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(5), u""_qs);
    EXPECT_EQ(list.Strings(-1), u""_qs);
    EXPECT_EQ(list.Objects(0), &tag);
    EXPECT_EQ(list.Objects(9), nullptr);
    list.SetObjects(9, &tag); // ignored
    try {
        list.SetStrings(3, u"x"_qs);
        ADD_FAILURE();
    } catch (const bw::Exception& e) {
        EXPECT_EQ(e.message(), u"Wide String Out of Bounds"_qs);
    }
    EXPECT_EQ(list.IndexOf(u"two"_qs), 1);
    EXPECT_EQ(list.IndexOf(u"TWO"_qs), -1);

    // AddStrings copies the objects along with the strings. After the extra first line is deleted,
    // the list compares equal to the original.
    TWideStrings other;
    other.Add(u"z"_qs);
    other.AddStrings(list);
    EXPECT_EQ(other.Objects(1), &tag);
    other.Delete(0);
    EXPECT_EQ(other, list);

    // Assign with byte lines decodes them with the code page, giving 中 from its two bytes, and
    // ToAnsiLines encodes them back to the same bytes.
    TWideStrings ansi;
    ansi.Assign(QList<QByteArray>{"\xD6\xD0", "b"});
    EXPECT_EQ(ansi.Strings(0), u"中"_qs);
    EXPECT_EQ(ansi.ToAnsiLines(), (QList<QByteArray>{"\xD6\xD0", "b"}));
}

// SaveToFile writes the UTF-16 little-endian byte-order mark, then each line in UTF-16 followed by
// CR LF. Loading sees the mark and reads UTF-16 back. Without a mark, the bytes are decoded in the
// system code page.
TEST(WideStrings, FilesAreUtf16WithAMarkOrTheSystemCodePage) {
    bw::test::TempDir dir;
    TWideStrings list;
    list.SetText(u"中文\r\nline 2"_qs);
    list.SaveToFile(dir.file("w.txt"));
    static const char expected[] = "\xFF\xFE\x2D\x4E\x87\x65\r\0\n\0l\0i\0n\0e\0 \0"
                                   "2\0\r\0\n\0";
    EXPECT_EQ(dir.read("w.txt"), QByteArray(expected, sizeof expected - 1));

    TWideStrings back;
    back.LoadFromFile(dir.file("w.txt"));
    EXPECT_EQ(back, list);

    dir.write("ansi.txt", "\xD6\xD0\xCE\xC4\nx");
    back.LoadFromFile(dir.file("ansi.txt"));
    EXPECT_EQ(back.Lines(), (QStringList{u"中文"_qs, u"x"_qs}));

    // Reading starts at the stream's position.
    QBuffer buffer;
    buffer.setData(QByteArray("skipped|\xFF\xFE"
                              "a\0",
                              12));
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(8);
    back.LoadFromStream(buffer);
    EXPECT_EQ(back.Lines(), QStringList{u"a"_qs});

    // A missing file is a FileError, not an empty list.
    EXPECT_THROW(back.LoadFromFile(dir.file("missing")), bw::FileError);
}

// Charsets 1 and 134, and unknown values such as 99, map to 936; 0 maps to 1252 and 204 to 1251.
// The text conversions go through the charset's code page.
TEST(CodePages, CharsetsMapToCodePagesAndLocales) {
    EXPECT_EQ(CharsetToCodePage(1), 936);
    EXPECT_EQ(CharsetToCodePage(134), 936);
    EXPECT_EQ(CharsetToCodePage(204), 1251);
    EXPECT_EQ(CharsetToCodePage(0), 1252);
    EXPECT_EQ(CharsetToCodePage(99), 936);
    EXPECT_EQ(CharsetToLocale(128), 1041);
    EXPECT_EQ(CharsetToLocale(178), 13313);
    EXPECT_EQ(CharsetToLocale(7), 2052);
    EXPECT_EQ(CharsetToUnicode(204, "\xC4\xE0"), u"Да"_qs);
    EXPECT_EQ(UnicodeToCharset(0, u"é"), "\xE9");
}
