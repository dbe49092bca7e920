// Colouring of the code editor: the scanner set up from each language's grammar, and the
// cache recoloured only where a change can reach.
#include "designer/code/TbwkSyntaxColouring.h"
#include "designer/code/TbwkSyntaxMemo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace bw::test {

using designer::TbwkSyntaxColouring;

namespace {

// The codes of a line as digits ("1" plain, "3" comment, "4" reserved, "5" string, "6" number).
QByteArray digits(const QByteArray& codes) {
    QByteArray result = codes;
    for (char& c : result)
        c = char('0' + c);
    return result;
}

QList<QByteArray> codesOf(TbwkSyntaxColouring& colouring, const QList<QByteArray>& lines) {
    QList<QByteArray> result;
    for (int i = 0; i < lines.size(); ++i)
        result.append(digits(colouring.Codes(lines, i)));
    return result;
}

} // namespace

TEST(SyntaxColouringTest, EachLanguageColoursCommentsStringsKeywordsAndNumbers) {
    // The grammar's keywords, comment markers, quotes and hexadecimal prefix decide the codes.
    struct Case {
        QString language;
        QByteArray line;
        QByteArray codes;
    };
    const Case cases[] = {
        {"ZuruzaRozuzo", "if x = 'a' then // c", "44313135553444433333"},
        {"ZuruzaRozuzo", "y := $1F; {x}", "1311366613333"},
        {"JScript", "var s = \"a\"; /* c */", "44431313555133333333"},
        {"JScript", "x = 0x1F;", "131366661"},
        {"V++Evevir", "if (a) return 2;", "4431113444444361"},
        {"ZavedUvozid", "Dim a = \"b\" ' note", "444313135553333333"},
        {"SQL", "select 1 from t -- x", "44444436344443133333"},
        // An unknown language knows no reserved words.
        {"Nothing", "begin end", "111113111"},
    };
    for (const Case& c : cases) {
        TbwkSyntaxColouring colouring;
        colouring.SetLanguage(c.language);
        EXPECT_EQ(digits(colouring.Codes({c.line}, 0)), c.codes)
            << c.language.toStdString() << ": " << c.line.constData();
    }
}

TEST(SyntaxColouringTest, AMultiLineCommentKeepsItsColourAfterAnEditAboveIt) {
    // Recolouring starts before the change, so a comment that spans the top line stays one.
    TbwkSyntaxColouring colouring;
    colouring.SetLanguage("ZuruzaRozuzo");
    QList<QByteArray> lines = {"x := 1;", "{ one", "two", "three }", "y := 2;"};
    EXPECT_EQ(codesOf(colouring, lines),
              (QList<QByteArray>{"1311361", "33333", "333", "3333333", "1311361"}));
    // Only lines 3..4 are asked for (the view starts inside the comment).
    lines[0] = "xy := 1;";
    colouring.LineChanged(0);
    EXPECT_EQ(digits(colouring.Codes(lines, 2)), "333");
    EXPECT_EQ(digits(colouring.Codes(lines, 3)), "3333333");
    // Opening a comment above turns the following lines into comment, closing it undoes that.
    lines[0] = "x := 1; (*";
    colouring.LineChanged(0);
    EXPECT_EQ(digits(colouring.Codes(lines, 1)), "33333");
    EXPECT_EQ(digits(colouring.Codes(lines, 4)), "3333333");
    lines[0] = "x := 1;";
    colouring.LineChanged(0);
    EXPECT_EQ(codesOf(colouring, lines),
              (QList<QByteArray>{"1311361", "33333", "333", "3333333", "1311361"}));
}

TEST(SyntaxColouringTest, IncrementalRecolouringGivesWhatAFullRecolouringGives) {
    // Random edits (typing comment and string openers, new and joined lines) with partial views:
    // the cache always equals colouring the text from scratch.
    const QByteArray pieces[] = {"{", "}", "'", "x", " ", "begin", "1", "//", "(*", "*)", ";"};
    QRandomGenerator random(1234);
    TbwkSyntaxColouring colouring;
    colouring.SetLanguage("ZuruzaRozuzo");
    QList<QByteArray> lines;
    // More lines than one scanned part, so that parts and their fallback are both exercised.
    for (int i = 0; i < 400; ++i)
        lines.append(i % 7 == 3 ? QByteArray("{ comment")
                                : QByteArray(i % 7 == 5 ? "end }" : "x := 'a' + 1;"));
    codesOf(colouring, lines);
    for (int step = 0; step < 400; ++step) {
        const int line = int(random.bounded(lines.size()));
        switch (random.bounded(4)) {
        case 0:
        case 1: {
            QByteArray& text = lines[line];
            text.insert(random.bounded(text.size() + 1), pieces[random.bounded(11)]);
            colouring.LineChanged(line);
            break;
        }
        case 2:
            lines.insert(line + 1, pieces[random.bounded(11)]);
            colouring.LineChanged(line);
            colouring.LinesInserted(line + 1, 1);
            break;
        case 3:
            if (line + 1 < lines.size()) {
                lines[line] += lines[line + 1];
                lines.removeAt(line + 1);
                colouring.LinesRemoved(line + 1, 1);
                colouring.LineChanged(line);
            }
            break;
        }
        // A view of some lines is painted.
        const int top = int(random.bounded(lines.size()));
        colouring.Extend(lines, std::min<int>(top + 40, int(lines.size()) - 1));
        if (step % 20 == 19) {
            TbwkSyntaxColouring fresh;
            fresh.SetLanguage("ZuruzaRozuzo");
            ASSERT_EQ(codesOf(colouring, lines), codesOf(fresh, lines)) << "step " << step;
        }
    }
}

TEST(SyntaxColouringTest, TypingAtTheTopOfALongScriptRescansAFewLines) {
    // A change that settles leaves the codes of the rest of the text as they were.
    TbwkSyntaxColouring colouring;
    colouring.SetLanguage("ZuruzaRozuzo");
    QList<QByteArray> lines(5000, "  Memo1.Text := 'value' + IntToStr(i);");
    colouring.Extend(lines, 4999);
    lines[0].insert(2, 'x');
    colouring.LineChanged(0);
    colouring.Extend(lines, 4999);
    EXPECT_LE(colouring.LastScannedLines(), 3);
    EXPECT_EQ(colouring.ValidLines(), 5000);
}

TEST(SyntaxColouringTest, TheEditorKeepsACommentSpanningTheTopLineAfterAnEditAboveIt) {
    // Through the editor: the view starts inside a multi-line comment and a line above changes.
    designer::TbwkSyntaxMemo memo;
    memo.resize(400, 200);
    memo.show();
    memo.SetLanguage("JScript");
    QList<QByteArray> lines = {"var a = 1;", "/* one"};
    for (int i = 0; i < 40; ++i)
        lines.append("  inside");
    lines.append("*/ var b = 2;");
    memo.LoadLines(lines);
    memo.SetPos(1, 30);
    memo.grab();
    memo.SetPos(11, 1);
    QKeyEvent key(QEvent::KeyPress, 0, {}, "x");
    QApplication::sendEvent(&memo, &key);
    memo.SetPos(1, 30);
    memo.grab();
    EXPECT_EQ(digits(memo.LineCodes(30)), "33333333");
    EXPECT_EQ(digits(memo.LineCodes(1)), "44431313611");
}

} // namespace bw::test
