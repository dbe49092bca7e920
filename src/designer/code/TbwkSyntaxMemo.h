#pragma once

#include "designer/code/TbwkCompletionEntry.h"
#include "designer/code/TbwkSyntaxColouring.h"
#include "preview/TbwkScrollWin.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <vector>

namespace bw::designer {

class TbwkCompletionList;

// A place in the code editor's text: 1-based column (a byte) and line.
struct TbwkTextPoint {
    int column = 0;
    int line = 0;
    // Points are ordered by line × 1024 + column.
    int Order() const { return line * 1024 + column; }
    friend bool operator==(const TbwkTextPoint&, const TbwkTextPoint&) = default;
};

// Word characters of the editor (word moves, Ctrl+Backspace, double click, completion): the
// letters A-Z and a-z, the digits, "_" and the bytes 192-255.
inline bool IsCodeWordChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c >= 192;
}

// Whether an edit records a state for undo before it changes the text.
enum class TbwkSnapshot { IfPending, Always };

// The script editor of the designer's code tab: the text as a list of single-byte lines (code
// page 936) drawn in a fixed character grid, coloured by the script language's scanner, with
// a caret that may stand beyond the end of a line, a selection, its own undo list of whole-text
// snapshots, bookmarks, breakpoints and the debugger's marks in the gutter, search, and code
// completion through OnCodeCompletion. Lines and columns are 1-based; a column is a byte.
class TbwkSyntaxMemo : public preview::TbwkScrollWin {
    Q_OBJECT

public:
    static constexpr int kMaxColumns = 1024;
    static constexpr int kMaxUndo = 32;
    static constexpr int kGutterWidth = 30;

    explicit TbwkSyntaxMemo(QWidget* parent = nullptr);
    ~TbwkSyntaxMemo() override;

    // ---- text
    const QList<QByteArray>& Lines() const { return lines_; }
    // Replaces the text: caret to 1:1, view to the top; selection, undo list and colouring
    // cleared. Line breaks inside an entry split it.
    void LoadLines(const QList<QByteArray>& lines);
    // The text as QStrings (decoded from code page 936) and back.
    QStringList TextLines() const;
    void LoadTextLines(const QStringList& lines);
    // The whole text, lines joined with CR LF.
    QByteArray Text() const;
    void SetLanguage(const QString& name);
    const QString& Language() const { return colouring_.Language(); }
    // The codes a line is drawn with (TbwkSyntaxCode per byte); line is 1-based.
    QByteArray LineCodes(int line);
    TbwkSyntaxColouring& Colouring() { return colouring_; }

    // ---- caret, view and selection
    // Clears the message, clamps the caret to the text and scrolls it into view.
    void SetPos(int column, int line);
    TbwkTextPoint CaretPos() const { return caret_; }
    // The caret as an offset (0-based) in Text().
    int CaretOffset() const;
    int TopLine() const { return VertPosition(); }    // 0-based first visible line
    int LeftColumn() const { return HorzPosition(); } // columns scrolled out on the left
    int VisibleLines() const;
    int VisibleColumns() const;
    bool HasSelection() const { return selStart_.column != 0; }
    TbwkTextPoint SelectionStart() const;
    TbwkTextPoint SelectionEnd() const;
    void SetSelection(TbwkTextPoint start, TbwkTextPoint end);
    void ClearSelection();
    QByteArray SelectedText() const;
    // Replaces the selection with text, or inserts it at the caret.
    void ReplaceSelection(const QByteArray& text);
    void SelectAll();
    // The line being executed by the debugger (1-based; -1 none).
    void SetActiveLine(int line);
    int ActiveLine() const { return activeLine_; }
    // A message across the bottom (compile errors); any caret movement clears it.
    void ShowMessage(const QString& text);
    const QString& Message() const { return message_; }
    void SetGutter(bool on);
    int GutterWidth() const { return gutter_; }
    int CharWidth() const { return charWidth_; }
    int LineHeight() const { return lineHeight_; }

    // ---- editing commands
    void Copy();
    void Cut();
    void Paste();
    void Undo();
    int UndoCount() const { return int(undo_.size()); }
    // Searches Text() from a 1-based position (0 counts as 1), exactly or ignoring case; a
    // match becomes the selection with the caret at its start and position moves past it.
    bool Find(const QByteArray& text, bool caseSensitive, int& position);

    // ---- bookmarks, breakpoints and the debugger's marks (lines 1-based)
    // The 0-based line of a bookmark slot 0..9, or -1.
    int Bookmark(int slot) const { return bookmarks_[slot]; }
    void ToggleBreakpoint(int line);
    void AddBreakpoint(int line, const QString& condition = QString());
    void RemoveBreakpoint(int line);
    bool HasBreakpoint(int line) const;
    QString BreakpointCondition(int line) const;
    int BreakpointCount() const { return int(breakpoints_.size()); }
    // Removes the run-to-cursor breakpoints (condition "F4").
    void RemoveTemporaryBreakpoints();
    void SetRunLine(int line, bool on);
    bool IsRunLine(int line) const;

    // ---- events
    std::function<void()> OnChange; // the user changed the text
    std::function<void()> OnCaretMove;
    // Fills the list for the expression before the caret ("Memo1.Font").
    std::function<void(const QString& expression, QList<TbwkCompletionEntry>& list)>
        OnCodeCompletion;

    // The expression code completion asks for: read backwards from the caret on its line.
    QString CompletionExpression() const;
    // Opens the completion list at the caret (Ctrl+Space); the list while it is open.
    void ShowCompletion();
    TbwkCompletionList* CompletionList() const { return completion_; }
    // Inserts a completion entry's name, with "()" when the entry continues with "(" (the
    // caret then stands between them).
    void InsertCompletion(const TbwkCompletionEntry& entry);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Text composed with an input method (Chinese) is typed as its code page 936 bytes.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // ---- editing (TbwkSyntaxMemoEditing.cpp)
    void beginChange(TbwkSnapshot snapshot = TbwkSnapshot::IfPending);
    void changed();
    // Pads the caret's line with blanks up to the caret.
    void fillVirtualSpace();
    void insertAtCaret(const QByteArray& text);
    void deleteRange(TbwkTextPoint from, TbwkTextPoint to);
    bool deleteSelection();
    void typeText(const QByteArray& text);
    void newLine();
    void tab();
    void backspace();
    void deleteForward();
    void deleteLine();
    void indentSelection(int delta);
    void selectWordAtCaret();
    void shiftMarks(int afterLine, int delta);
    void toggleBookmark(int slot);
    void gotoBookmark(int slot);
    QByteArray snapshotText() const;

    // ---- caret movement (TbwkSyntaxMemoKeys.cpp)
    void moveCaret(TbwkTextPoint to, bool extend);
    int lineLength(int line) const;  // without trailing blanks
    int indentation(int line) const; // the column of the first non-blank, 0 for a blank line
    TbwkTextPoint wordLeft() const;
    TbwkTextPoint wordRight() const;
    void pageUp(bool extend);
    void pageDown(bool extend);

    // ---- view
    void updateMetrics();
    void updateScrollRanges();
    void scrollToCaret();
    TbwkTextPoint pointAt(QPoint pos) const;
    void paintGutter(QPainter& painter, int line, int y);

    QList<QByteArray> lines_{QByteArray()};
    TbwkTextPoint caret_{1, 1};
    TbwkTextPoint selStart_, selEnd_;
    TbwkTextPoint selAnchor_; // where a Shift movement or drag started
    QList<QByteArray> undo_;
    bool snapshotPending_ = true;
    std::array<int, 10> bookmarks_;
    QList<QPair<int, QString>> breakpoints_;
    std::vector<bool> runLines_;
    int activeLine_ = -1;
    QString message_;
    TbwkSyntaxColouring colouring_;
    int charWidth_ = 8, lineHeight_ = 16, gutter_ = 0;
    bool courier_ = true;
    bool caretShown_ = false;
    bool pressedInGutter_ = false;
    bool dragging_ = false;
    TbwkCompletionList* completion_ = nullptr;
};

} // namespace bw::designer
