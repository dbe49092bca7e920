// The code editor driven with real key and mouse events under the offscreen platform.
#include "designer/code/TbwkSyntaxMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <memory>

namespace bw::test {

using designer::TbwkSyntaxMemo;
using designer::TbwkTextPoint;

struct SyntaxMemoTest : ::testing::Test {
    std::unique_ptr<TbwkSyntaxMemo> memo = std::make_unique<TbwkSyntaxMemo>();
    int changes = 0;

    void SetUp() override {
        memo->resize(600, 400);
        memo->SetGutter(true);
        memo->show();
        memo->OnChange = [this] { ++changes; };
    }
    void load(const QList<QByteArray>& lines) { memo->LoadLines(lines); }
    void key(int k, Qt::KeyboardModifiers mods = {}, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(memo.get(), &down);
    }
    void type(const QString& text) {
        for (QChar c : text)
            key(0, {}, QString(c));
    }
    QList<QByteArray> lines() const { return memo->Lines(); }
    TbwkTextPoint caret() const { return memo->CaretPos(); }
    void clickAt(int column, int line, Qt::KeyboardModifiers mods = {}) {
        const QPointF at(memo->GutterWidth() + (column - 1) * memo->CharWidth() + 1,
                         (line - 1 - memo->TopLine()) * memo->LineHeight() + 1);
        QMouseEvent press(QEvent::MouseButtonPress, at, memo->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(memo->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, memo->viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, mods);
        QApplication::sendEvent(memo->viewport(), &release);
    }
};

TEST_F(SyntaxMemoTest, ATypedRunIsOneUndoStepAndMovingBetweenCharactersSplitsIt) {
    // Typed characters share one snapshot; a caret movement starts a new one.
    load({"begin", "end."});
    memo->SetPos(6, 1);
    type("abc");
    EXPECT_EQ(lines()[0], "beginabc");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(lines()[0], "begin");
    EXPECT_EQ(caret(), (TbwkTextPoint{6, 1}));

    type("x");
    key(Qt::Key_Left);
    type("y");
    EXPECT_EQ(lines()[0], "beginyx");
    memo->Undo();
    EXPECT_EQ(lines()[0], "beginx");
    memo->Undo();
    EXPECT_EQ(lines()[0], "begin");
    // Undo with an empty list does nothing.
    const int before = changes;
    memo->Undo();
    memo->Undo();
    EXPECT_EQ(lines()[0], "begin");
    EXPECT_EQ(changes, before);
}

TEST_F(SyntaxMemoTest, TheThirtyThirdChangeDropsTheOldestSnapshot) {
    // At most 32 undo snapshots are kept.
    load({""});
    for (int i = 0; i < 33; ++i) {
        type(QString(QChar('a' + i % 26)));
        key(Qt::Key_Left);
        key(Qt::Key_Right);
    }
    EXPECT_EQ(memo->UndoCount(), 32);
    for (int i = 0; i < 40; ++i)
        memo->Undo();
    // The first change (from the empty text) is gone: its result stays.
    EXPECT_EQ(lines()[0], "a");
}

TEST_F(SyntaxMemoTest, EnterBackspaceAndTabFollowTheIndentation) {
    // Indentation rules of Enter, Backspace and Tab.
    load({"    x := 1;"});
    memo->SetPos(12, 1);
    key(Qt::Key_Return);
    EXPECT_EQ(lines()[1], "    ");
    EXPECT_EQ(caret(), (TbwkTextPoint{5, 2}));

    // A blank line at column 9 after a line indented by 4 goes back to column 5.
    load({"    x := 1;", "        "});
    memo->SetPos(9, 2);
    key(Qt::Key_Backspace);
    EXPECT_EQ(caret(), (TbwkTextPoint{5, 2}));
    EXPECT_EQ(lines()[1], "    ");

    // Tab fills to the next multiple of 8, counting as 8 − column mod 8.
    struct TabCase {
        int column;
        int blanks;
    };
    for (const TabCase& c : {TabCase{1, 7}, TabCase{8, 8}, TabCase{3, 5}}) {
        load({""});
        memo->SetPos(c.column, 1);
        key(Qt::Key_Tab);
        EXPECT_EQ(lines()[0], QByteArray(c.column - 1 + c.blanks, ' ')) << c.column;
        EXPECT_EQ(caret().column, c.column + c.blanks) << c.column;
    }

    // Enter on a blank line keeps the caret column; typing in virtual space pads with blanks.
    load({"", "end"});
    memo->SetPos(4, 1);
    type("a");
    EXPECT_EQ(lines()[0], "   a");
    memo->SetPos(7, 2);
    key(Qt::Key_Return);
    EXPECT_EQ(lines()[2], "");
    EXPECT_EQ(caret(), (TbwkTextPoint{1, 3}));
}

TEST_F(SyntaxMemoTest, BackspaceDeleteAndCtrlYJoinAndRemoveLines) {
    // Joining and deleting lines, with the bookmarks and breakpoints of later lines moving.
    load({"begin   ", "  x;", "end."});
    memo->AddBreakpoint(3);
    memo->SetPos(1, 2);
    key(Qt::Key_Backspace);
    EXPECT_EQ(lines(), (QList<QByteArray>{"begin  x;", "end."}));
    EXPECT_EQ(caret(), (TbwkTextPoint{6, 1}));
    EXPECT_TRUE(memo->HasBreakpoint(2));

    // Delete beyond the end of a line pads up to the caret and joins the next line.
    memo->SetPos(12, 1);
    key(Qt::Key_Delete);
    EXPECT_EQ(lines(), (QList<QByteArray>{"begin  x;  end."}));
    EXPECT_EQ(memo->BreakpointCount(), 0);

    load({"a", "b", "c"});
    memo->SetPos(1, 2);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(lines(), (QList<QByteArray>{"a", "c"}));
    memo->SetPos(1, 2);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(lines(), (QList<QByteArray>{"a", ""}));
    // Ctrl+Backspace deletes the word at the caret.
    load({"x := foo + 1;"});
    memo->SetPos(8, 1);
    key(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(lines()[0], "x :=  + 1;");
}

TEST_F(SyntaxMemoTest, CtrlIAndCtrlUIndentTheSelectedLinesByTwo) {
    // Block indentation; a selection ending at column 1 leaves its last line alone.
    load({"a;", "  b;", "c;"});
    memo->SetSelection({1, 1}, {1, 3});
    key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(lines(), (QList<QByteArray>{"  a;", "    b;", "c;"}));
    key(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(lines(), (QList<QByteArray>{"a;", "  b;", "c;"}));
    // Nothing can be taken off a line at column 1.
    key(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(lines(), (QList<QByteArray>{"a;", "  b;", "c;"}));
}

TEST_F(SyntaxMemoTest, BookmarksSetClearJumpAndFollowInsertedLines) {
    // Ctrl+Shift+digit toggles a slot on the caret line; another slot there blocks it.
    load({"a", "b", "c", "d"});
    memo->SetPos(1, 2);
    key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo->Bookmark(3), 1);
    key(Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo->Bookmark(4), -1);
    EXPECT_EQ(memo->Bookmark(3), 1);
    key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo->Bookmark(3), -1);
    // The shifted symbol of a digit key works too.
    key(Qt::Key_NumberSign, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo->Bookmark(3), 1);

    memo->SetPos(2, 1);
    key(Qt::Key_Return);
    EXPECT_EQ(memo->Bookmark(3), 2);
    memo->SetPos(1, 5);
    key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(caret(), (TbwkTextPoint{1, 3}));
    key(Qt::Key_7, Qt::ControlModifier); // an empty slot: nothing happens
    EXPECT_EQ(caret(), (TbwkTextPoint{1, 3}));
}

TEST_F(SyntaxMemoTest, BreakpointsToggleFromTheGutterAndTemporaryOnesGo) {
    // A press and release in the gutter toggles a breakpoint; "F4" marks run-to-cursor ones.
    load({"begin", "  x := 1;", "end."});
    clickAt(0, 2);
    EXPECT_TRUE(memo->HasBreakpoint(2));
    clickAt(0, 2);
    EXPECT_FALSE(memo->HasBreakpoint(2));
    memo->AddBreakpoint(2, "F4");
    memo->AddBreakpoint(3);
    EXPECT_EQ(memo->BreakpointCondition(2), "F4");
    memo->RemoveTemporaryBreakpoints();
    EXPECT_FALSE(memo->HasBreakpoint(2));
    EXPECT_TRUE(memo->HasBreakpoint(3));
    // A click in the text places the caret on the cell; Shift extends the selection.
    clickAt(3, 2);
    EXPECT_EQ(caret(), (TbwkTextPoint{3, 2}));
    clickAt(4, 3, Qt::ShiftModifier);
    EXPECT_EQ(memo->SelectedText(), "x := 1;\r\nend");
}

TEST_F(SyntaxMemoTest, TheCharacterCellFollowsTheFont) {
    // Character width and line height are measured in bold from the control's font.
    QFont font("Courier New");
    font.setPointSize(10);
    memo->setFont(font);
    const int width = memo->CharWidth(), height = memo->LineHeight();
    font.setPointSize(20);
    memo->setFont(font);
    EXPECT_GT(memo->CharWidth(), width);
    EXPECT_GT(memo->LineHeight(), height);
}

TEST_F(SyntaxMemoTest, FindSelectsTheMatchAndMovesThePositionPastIt) {
    // Search over the text joined with CR LF, exact or ignoring case.
    load({"begin", "  Memo1.Text := 'x';", "  memo1.Left := 2;", "end."});
    int position = 0;
    ASSERT_TRUE(memo->Find("memo1", false, position));
    EXPECT_EQ(caret(), (TbwkTextPoint{3, 2}));
    EXPECT_EQ(memo->SelectedText(), "Memo1");
    ASSERT_TRUE(memo->Find("memo1", false, position));
    EXPECT_EQ(caret(), (TbwkTextPoint{3, 3}));
    EXPECT_FALSE(memo->Find("memo1", false, position));
    EXPECT_EQ(caret(), (TbwkTextPoint{3, 3}));
    position = 1;
    ASSERT_TRUE(memo->Find("memo1", true, position));
    EXPECT_EQ(caret(), (TbwkTextPoint{3, 3}));
    // The caret offset counts two bytes per line break.
    EXPECT_EQ(memo->CaretOffset(), 5 + 2 + 20 + 2 + 2);
}

TEST_F(SyntaxMemoTest, ClipboardAndSelectionWorkOnTheTextBytes) {
    // Cut, copy and paste go through the system clipboard as text (code page 936 inside).
    memo->LoadTextLines({QString::fromUtf8("  ShowMessage('你好');")});
    memo->SetSelection({16, 1}, {20, 1});
    EXPECT_EQ(memo->SelectedText(), QByteArray("\xC4\xE3\xBA\xC3"));
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("你好"));
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(lines()[0], "  ShowMessage('');");
    key(Qt::Key_V, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo->TextLines()[0], QString::fromUtf8("  ShowMessage('你好你好');"));
    memo->Undo();
    EXPECT_EQ(memo->TextLines()[0], QString::fromUtf8("  ShowMessage('你好');"));
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(memo->SelectedText(), lines()[0]);
    // Text from an input method replaces the selection as typed text does.
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf8("好"));
    QApplication::sendEvent(memo.get(), &composed);
    EXPECT_EQ(memo->TextLines(), QStringList({QString::fromUtf8("好")}));
    EXPECT_EQ(caret(), (TbwkTextPoint{3, 1}));
}

TEST_F(SyntaxMemoTest, CaretKeysMoveByColumnsWordsLinesAndPages) {
    // Each movement key from a start point; Shift extends the selection from where it was.
    QList<QByteArray> text = {"begin  ", "  Memo1.Text := 'a';", "end."};
    for (int i = 0; i < 100; ++i)
        text.append("  x;");
    load(text);
    struct Case {
        TbwkTextPoint from;
        int key;
        Qt::KeyboardModifiers mods;
        TbwkTextPoint to;
    };
    const Case cases[] = {
        {{3, 2}, Qt::Key_Right, {}, {4, 2}},
        {{1, 2}, Qt::Key_Left, {}, {1, 2}},
        {{30, 2}, Qt::Key_Right, {}, {31, 2}}, // beyond the end of the line
        {{1024, 2}, Qt::Key_Right, {}, {1024, 2}},
        {{3, 2}, Qt::Key_Right, Qt::ControlModifier, {9, 2}}, // the start of the next word
        {{9, 2}, Qt::Key_Left, Qt::ControlModifier, {3, 2}},
        {{30, 2}, Qt::Key_Up, {}, {30, 1}},
        {{5, 2}, Qt::Key_Home, {}, {1, 2}},
        {{5, 2}, Qt::Key_Home, Qt::ControlModifier, {1, 1}},
        {{1, 1}, Qt::Key_End, {}, {6, 1}}, // after the last non-blank character
        {{1, 1}, Qt::Key_End, Qt::ControlModifier, {5, 103}},
        {{1, 1}, Qt::Key_PageDown, {}, {1, memo->VisibleLines()}},
        {{1, 3}, Qt::Key_PageUp, {}, {1, 1}},
    };
    for (const Case& c : cases) {
        memo->SetPos(c.from.column, c.from.line);
        memo->ClearSelection();
        key(c.key, c.mods);
        EXPECT_EQ(caret(), c.to) << c.key << " from " << c.from.column << ":" << c.from.line;
    }
    memo->SetPos(3, 2);
    memo->ClearSelection();
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(memo->SelectedText(), "Me");
    key(Qt::Key_Right);
    EXPECT_FALSE(memo->HasSelection());
}

TEST_F(SyntaxMemoTest, CompletionExpressionIsReadBackwardsFromTheCaret) {
    // The expression before the caret: brackets skipped, quotes kept, ended by an operator.
    struct Case {
        QByteArray line;
        QString expression;
    };
    const Case cases[] = {
        {"  Memo1.", "Memo1"},
        {"  x := Memo1.Font.", "Memo1.Font"},
        {"  x := Items(3).Lines[i + 1].", "Items.Lines"},
        // Blanks are part of an expression.
        {"  if Memo1 .", "if Memo1"},
        {"  ShowMessage(Memo1.", "Memo1"},
        {"  Report.Variables['a b'].", "Report.Variables"},
        {"", ""},
    };
    for (const Case& c : cases) {
        load({c.line});
        memo->SetPos(int(c.line.size()) + 1, 1);
        EXPECT_EQ(memo->CompletionExpression(), c.expression) << c.line.constData();
    }
}

} // namespace bw::test
