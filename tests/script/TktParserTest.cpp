#include "script/TktParser.h"

#include <gtest/gtest.h>

using bw::script::TktParser;

namespace {

// Scanner settings of the dialects, as their grammars set them.
void pascal(TktParser&) {}

void cpp(TktParser& p) {
    p.setSetting("commentblock1", "/*,*/");
    p.setSetting("commentblock2", "/*,*/");
    p.setSetting("stringquotes", "\"");
    p.setSetting("hexsequence", "0x");
    p.setSetting("specstrchar", "1");
    p.setSetting("casesensitive", "1");
    p.setReservedWords({"if", "while"});
}

void basic(TktParser& p) {
    p.setSetting("commentline1", "'");
    p.setSetting("commentline2", "rem");
    p.setSetting("commentblock1", "/\\,/\\");
    p.setSetting("commentblock2", "/\\,/\\");
    p.setSetting("stringquotes", "\"");
    p.setSetting("skipeol", "0");
    p.setSetting("skipchar", "_");
}

TktParser scanner(void (*dialect)(TktParser&), const QByteArray& text) {
    TktParser p;
    dialect(p);
    p.loadText(text);
    return p;
}

} // namespace

TEST(TktParser, CommentsAreSkipped) {
    for (const char* text : {"{ a } x", "(* a *) x", "// a\nx", "{ a }(* b *)// c\n  x"}) {
        TktParser p = scanner(pascal, text);
        EXPECT_EQ(p.readWord(), "x") << text;
    }
    TktParser c = scanner(cpp, "/* a */ x");
    EXPECT_EQ(c.readWord(), "x");

    // An unterminated block comment runs to the end; a marker in the last byte is no comment.
    TktParser open = scanner(pascal, "{ never closed x");
    EXPECT_EQ(open.readWord(), "");
    EXPECT_EQ(open.scanPos(), open.textSize() + 1);
    TktParser last = scanner(pascal, "a {");
    last.readWord();
    EXPECT_EQ(last.readSymbol(), ""); // blanks are skipped by readers that skip, not symbols
    last.skipBlanks();
    EXPECT_EQ(last.readSymbol(), "{");
}

TEST(TktParser, LineEndsInBasic) {
    TktParser p = scanner(basic, "x ' note\ny");
    EXPECT_EQ(p.readWord(), "x");
    EXPECT_TRUE(p.readLineEnd());
    EXPECT_EQ(p.readWord(), "y");

    // "rem" in lower case starts a comment at the start of any token, "REM" does not.
    TktParser rem = scanner(basic, "remark\nREM");
    EXPECT_TRUE(rem.readLineEnd());
    EXPECT_EQ(rem.readWord(), "REM");

    // A blank, an underscore and a line end continue the line; CR LF counts as one line end.
    TktParser cont = scanner(basic, "a _\r\nb\r\n");
    EXPECT_EQ(cont.readWord(), "a");
    EXPECT_FALSE(cont.readLineEnd());
    EXPECT_EQ(cont.readWord(), "b");
    EXPECT_TRUE(cont.readLineEnd());
    EXPECT_EQ(cont.scanPos(), cont.textSize() + 1);

    // A comment after code ends at the carriage return, which is a blank; the line feed stays.
    TktParser cr = scanner(basic, "x ' note\r\ny");
    cr.readWord();
    cr.skipBlanks();
    EXPECT_EQ(cr.scanPos(), 10);
}

TEST(TktParser, Strings) {
    struct Case {
        void (*dialect)(TktParser&);
        QByteArray source, value;
        int end; // position after the literal, 0 when the literal fails
    } cases[] = {
        {pascal, "'It''s'", "'It's'", 8},
        {pascal, "'a'#13#10'b'", QByteArray("'a\r\nb'"), 13},
        {pascal, "#65#$42", "'AB'", 8},
        {pascal, "'a\tb'", "'a\tb'", 6},
        {pascal, "'abc\n'", "", 0},
        {pascal, "'abc", "", 0},
        {pascal, "'ok'#13'abc", "'ok\r'", 8},
        {pascal, "#99999999999", "", 0},
        {cpp, "\"a\\\"b\"", "'a\"b'", 7},
        {cpp, "\"\\x41\"", "'A'", 7},
        {cpp, "\"a\\tb\"", "'atb'", 7},
        {cpp, "\"a\\n\\\\\"", "'a\n\\'", 8},
        {cpp, "\"\"\"\"", "''", 5}, // two adjacent empty parts
        // A trail byte equal to a backslash or a quote stays inside its character.
        {cpp, "\"\xB0\\\"", "'\xB0\\'", 5},
        {pascal, "'\x81'''", "'\x81''", 6},
    };
    for (const Case& c : cases) {
        TktParser p = scanner(c.dialect, c.source);
        EXPECT_EQ(p.readString(), c.value) << c.source.toStdString();
        EXPECT_EQ(p.scanPos(), c.end ? c.end : 1) << c.source.toStdString();
    }
}

TEST(TktParser, Numbers) {
    struct Case {
        void (*dialect)(TktParser&);
        QByteArray source, number, rest;
    } cases[] = {
        {pascal, "12", "12", ""},     {pascal, "$1F;", "$1F", ";"},
        {pascal, "1.5e", "1.5", "e"}, {pascal, "1.5e+", "1.5", "e+"},
        {pascal, "2e10", "2e10", ""}, {pascal, "1.", "1", "."},
        {pascal, "1..5", "1", "..5"}, {pascal, "3.25E-2x", "3.25E-2", "x"},
        {cpp, "0x1F", "$1F", ""},     {cpp, "0X1F", "0", "X1F"},
        {pascal, "-1", "", "-1"},     {pascal, "$", "", "$"},
    };
    for (const Case& c : cases) {
        TktParser p = scanner(c.dialect, c.source);
        EXPECT_EQ(p.readNumber(), c.number) << c.source.toStdString();
        EXPECT_EQ(p.text().mid(p.scanPos() - 1, p.textSize() - p.scanPos() + 1), c.rest)
            << c.source.toStdString();
    }
}

TEST(TktParser, WordsAndReservedWords) {
    TktParser p = scanner(pascal, "  Begin9 _x 9a");
    p.setReservedWords({"begin9", "end"});
    EXPECT_EQ(p.readIdentifier(), "");
    EXPECT_EQ(p.scanPos(), 9); // after the reserved word
    EXPECT_EQ(p.tokenStart(), 3);
    EXPECT_EQ(p.readIdentifier(), "_x");
    EXPECT_EQ(p.readWord(), ""); // a word never starts with a digit
    EXPECT_TRUE(p.isReservedWord("END"));

    TktParser c = scanner(cpp, "If if");
    EXPECT_EQ(c.readIdentifier(), "If");
    EXPECT_EQ(c.readIdentifier(), "");

    // High-byte identifiers take double-byte characters whole.
    TktParser h = scanner(pascal, "\xB5\xA5\xCE\xBB[1]");
    EXPECT_EQ(h.readWord(), "");
    h.allowHighCharIdentifiers();
    EXPECT_EQ(h.readWord(), "\xB5\xA5\xCE\xBB");
    EXPECT_EQ(h.readSymbol(), "[");

    TktParser ids = scanner(pascal, "ab-c");
    ids.setSetting("identchars", "abc-");
    EXPECT_EQ(ids.readWord(), "ab-c");
}

TEST(TktParser, BracketTextAndDoubleByteTrail) {
    TktParser p = scanner(pascal, "bwkDBDataset1.\"x>y\" + [a] > 1");
    EXPECT_EQ(p.readBracketText(), "bwkDBDataset1.\"x>y\" + [a] ");
    EXPECT_EQ(p.readSymbol(), ">");
    // 0xCA 0x5D is one character whose trail byte is "]".
    TktParser d = scanner(pascal, "\xCA]x]");
    EXPECT_EQ(d.readBracketText(), "\xCA]x");
    TktParser end = scanner(pascal, "never closed");
    EXPECT_EQ(end.readBracketText(), "never closed");
}

TEST(TktParser, Positions) {
    TktParser p = scanner(pascal, "ab\r\n\tcd\nx");
    EXPECT_EQ(p.positionText(), "1:1");
    EXPECT_EQ(p.positionText(3), "1:3"); // the CR is the last column of its line
    EXPECT_EQ(p.positionText(5), "2:1");
    EXPECT_EQ(p.positionText(6), "2:2"); // a tab is one column
    EXPECT_EQ(p.positionText(9), "3:1");
    EXPECT_EQ(p.positionOfPoint(2, 2), 6);
    EXPECT_EQ(p.positionOfPoint(1, 4), -1);
    EXPECT_EQ(p.positionOfPoint(1, 0), -1);
}

TEST(TktParser, SettingsByKeyAndDefaults) {
    TktParser p;
    p.setSetting("CommentLine2", "rem");
    p.setSetting("casesensitive", "1");
    p.setSetting("stringquotes", "\"");
    p.addReservedWord("begin");
    p.resetDefaults();
    EXPECT_EQ(p.setting("commentline2"), "rem");
    EXPECT_EQ(p.setting("casesensitive"), "1");
    EXPECT_EQ(p.setting("stringquotes"), "'");
    EXPECT_EQ(p.setting("commentblock2"), "(*,*)");
    EXPECT_TRUE(p.reservedWords().isEmpty());
    EXPECT_FALSE(p.setSetting("nosuchkey", "1"));
}

TEST(TktParser, HugeInputsStayLinear) {
    // A 10 MB line of one unterminated string and one of nested comments both end cleanly.
    QByteArray big(10 * 1024 * 1024, 'a');
    big[0] = '\'';
    TktParser p = scanner(pascal, big);
    EXPECT_EQ(p.readString(), "");
    TktParser q = scanner(basic, QByteArray(1000000, '_') + "x");
    EXPECT_EQ(q.readWord(), "x");
}
