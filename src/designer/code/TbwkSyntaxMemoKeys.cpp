// The code editor's keys and caret movement.
#include "designer/code/TbwkCompletionList.h"
#include "designer/code/TbwkSyntaxMemo.h"

#include "core/TextCodec.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>

namespace bw::designer {

namespace {

// The digit of a digit key, also when Shift turned it into its symbol; -1 for other keys.
int digitOf(const QKeyEvent& event) {
    // Key codes 0 to 9 are consecutive, so subtracting Key_0 gives the digit.
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    // A key's position in this list is its digit, so Key_ParenRight at index 0 stands for 0 and
    // Key_ParenLeft at index 9 for 9. indexOf gives -1 for any key not in the list.
    static const QList<int> shifted = {Qt::Key_ParenRight,  Qt::Key_Exclam,    Qt::Key_At,
                                       Qt::Key_NumberSign,  Qt::Key_Dollar,    Qt::Key_Percent,
                                       Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                                       Qt::Key_ParenLeft};
    return int(shifted.indexOf(key));
}

} // namespace

// Takes a 1-based line number and returns the line's length without trailing blanks and tabs. For
// example, "ab  " gives 2, and an all-blank line gives 0.
int TbwkSyntaxMemo::lineLength(int line) const {
    const QByteArray& text = lines_[line - 1];
    int length = int(text.size());
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t'))
        --length;
    return length;
}

// Returns the 1-based column of the first non-blank character, or 0 when the line is empty or all
// blanks. For example, "  x" gives 3.
int TbwkSyntaxMemo::indentation(int line) const {
    const QByteArray& text = lines_[line - 1];
    for (int i = 0; i < text.size(); ++i)
        if (text[i] != ' ' && text[i] != '\t')
            return i + 1;
    return 0;
}

void TbwkSyntaxMemo::moveCaret(TbwkTextPoint to, bool extend) {
    const TbwkTextPoint from = caret_;
    // The anchor is taken from the old caret only when there is no selection yet, so a run of
    // shifted moves keeps the first anchor.
    if (extend) {
        if (!HasSelection())
            selAnchor_ = from;
    }
    SetPos(to.column, to.line);
    if (extend) {
        // Compares with the caret as SetPos left it, so a selection that shrinks back to its
        // anchor is cleared rather than kept empty.
        if (selAnchor_ == caret_)
            ClearSelection();
        else
            SetSelection(selAnchor_, caret_);
    } else {
        ClearSelection();
    }
    viewport()->update();
}

// Columns are 1-based and i is the index just before the caret, capped at the line's size so a
// caret past the end behaves as if at the end. For example, in "foo  bar" with the caret at column
// 9, the word "bar" is skipped back to i = 5, giving column 6; from column 6 the blanks and then
// "foo" are skipped, giving column 1.
TbwkTextPoint TbwkSyntaxMemo::wordLeft() const {
    TbwkTextPoint p = caret_;
    const QByteArray& line = lines_[p.line - 1];
    int i = std::min<int>(p.column - 1, int(line.size()));
    if (i == 0) {
        if (p.line == 1)
            return p;
        return {lineLength(p.line - 1) + 1, p.line - 1};
    }
    while (i > 0 && !IsCodeWordChar(line[i - 1]))
        --i;
    while (i > 0 && IsCodeWordChar(line[i - 1]))
        --i;
    return {i + 1, p.line};
}

// At or past the end of the text the caret goes to the next line's first non-blank column, or to
// column 1 when that line is blank (indentation 0). On the last line it stays. Otherwise it skips
// the rest of the word and then the gap. For example, in "foo  bar" from column 1 it goes to i =
// 5, column 6.
TbwkTextPoint TbwkSyntaxMemo::wordRight() const {
    TbwkTextPoint p = caret_;
    const QByteArray& line = lines_[p.line - 1];
    int i = p.column - 1;
    if (i >= lineLength(p.line)) {
        if (p.line == lines_.size())
            return p;
        const int next = indentation(p.line + 1);
        return {std::max(1, next), p.line + 1};
    }
    while (i < line.size() && IsCodeWordChar(line[i]))
        ++i;
    while (i < line.size() && !IsCodeWordChar(line[i]))
        ++i;
    return {i + 1, p.line};
}

void TbwkSyntaxMemo::pageUp(bool extend) {
    const int v = VisibleLines(), top = TopLine();
    if (top > v) {
        SetVertPosition(top - v + 1);
        moveCaret({caret_.column, caret_.line - (v - 1)}, extend);
    } else if (top > 0) {
        SetVertPosition(0);
        moveCaret({caret_.column, caret_.line - top}, extend);
    } else {
        moveCaret({caret_.column, 1}, extend);
    }
}

void TbwkSyntaxMemo::pageDown(bool extend) {
    const int v = VisibleLines(), top = TopLine();
    // While lines remain below the view, the view and caret move down by one page less a line.
    // Otherwise the caret goes to the last line and the view stays.
    if (top + v < lines_.size()) {
        SetVertPosition(top + v - 1);
        moveCaret({caret_.column, caret_.line + (v - 1)}, extend);
    } else {
        moveCaret({caret_.column, int(lines_.size())}, extend);
    }
}

bool TbwkSyntaxMemo::event(QEvent* event) {
    // The character cell follows the control's font.
    if (event->type() == QEvent::FontChange)
        updateMetrics();
    // Tab is the editor's own key, not a move of the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Plain Tab and Shift+Tab are handled here, before the base event() can use Tab to move
        // the focus. Ctrl+Tab is left to the base.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ControlModifier)) {
            keyPressEvent(key);
            return true;
        }
    }
    return TbwkScrollWin::event(event);
}

// Handling goes in a fixed order: first the undo-step flag, then bookmark digits, then movement
// and editing keys whatever the modifiers, then Ctrl shortcuts, and last printable text.
void TbwkSyntaxMemo::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    const int key = event->key();

    // Keys that move the caret or change lines start a new undo step.
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        // The flag is set even when the key then does nothing, such as Ctrl+Up.
        snapshotPending_ = true;
        break;
    default:
        break;
    }

    // Alt is excluded because AltGr arrives as Ctrl+Alt and must still type its character.
    // Bookmark keys are handled before anything else can take the digit.
    if (ctrl && !alt) {
        const int digit = digitOf(*event);
        if (digit >= 0) {
            if (shift)
                toggleBookmark(digit);
            else
                gotoBookmark(digit);
            return;
        }
    }

    switch (key) {
    case Qt::Key_Left:
        // Left stops at column 1; Ctrl makes it move by words.
        moveCaret(ctrl ? wordLeft() : TbwkTextPoint{std::max(1, caret_.column - 1), caret_.line},
                  shift);
        return;
    case Qt::Key_Right:
        moveCaret(ctrl ? wordRight() : TbwkTextPoint{caret_.column + 1, caret_.line}, shift);
        return;
    case Qt::Key_Up:
        // Ctrl+Up and Ctrl+Down are consumed without moving the caret.
        if (!ctrl)
            moveCaret({caret_.column, caret_.line - 1}, shift);
        return;
    case Qt::Key_Down:
        if (!ctrl)
            moveCaret({caret_.column, caret_.line + 1}, shift);
        return;
    case Qt::Key_Home:
        moveCaret({1, ctrl ? 1 : caret_.line}, shift);
        return;
    case Qt::Key_End: {
        const int line = ctrl ? int(lines_.size()) : caret_.line;
        // End goes just past the line's text, ignoring trailing blanks; Ctrl+End does the same on
        // the last line.
        moveCaret({lineLength(line) + 1, line}, shift);
        return;
    }
    case Qt::Key_PageUp:
        pageUp(shift);
        return;
    case Qt::Key_PageDown:
        pageDown(shift);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return with any modifier is swallowed.
        if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)))
            newLine();
        return;
    case Qt::Key_Tab:
        tab();
        return;
    case Qt::Key_Backspace:
        // Without a selection, Ctrl+Backspace first selects the word at the caret so that
        // backspace deletes it. An existing selection is deleted as it is.
        if (ctrl && !HasSelection())
            selectWordAtCaret();
        backspace();
        return;
    case Qt::Key_Delete:
        // Shift+Delete cuts; Ctrl+Insert copies and Shift+Insert pastes.
        if (shift) {
            Cut();
            return;
        }
        if (ctrl && !HasSelection())
            selectWordAtCaret();
        deleteForward();
        return;
    case Qt::Key_Insert:
        if (ctrl)
            Copy();
        else if (shift)
            Paste();
        return;
    default:
        break;
    }

    if (ctrl && !alt) {
        switch (key) {
        case Qt::Key_Y:
            deleteLine();
            return;
        case Qt::Key_I:
            indentSelection(+2);
            return;
        case Qt::Key_U:
            indentSelection(-2);
            return;
        case Qt::Key_X:
            Cut();
            return;
        case Qt::Key_C:
            Copy();
            return;
        case Qt::Key_V:
            Paste();
            return;
        case Qt::Key_A:
            SelectAll();
            return;
        case Qt::Key_Z:
            Undo();
            return;
        case Qt::Key_Space:
            ShowCompletion();
            return;
        default:
            // Every other Ctrl key without Alt is consumed, so Ctrl plus a letter never types that
            // letter.
            return;
        }
    }

    // A printable character (also with AltGr, which arrives as Ctrl+Alt).
    const QString text = event->text();
    // Control characters below 32 and DEL are not typed. The text is converted with encode936
    // because each line is held as bytes.
    if (!text.isEmpty() && text.front().unicode() >= 32 && text.front() != QChar(127)) {
        typeText(codec::encode936(text));
        return;
    }
    // Keys not handled above go to the base class.
    TbwkScrollWin::keyPressEvent(event);
}

void TbwkSyntaxMemo::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text is typed; text still being composed is ignored. The event is accepted
    // either way.
    if (!event->commitString().isEmpty())
        typeText(codec::encode936(event->commitString()));
    event->accept();
}

// ---- code completion

QString TbwkSyntaxMemo::CompletionExpression() const {
    // Walks back from the caret, collecting word characters, dots, blanks and quoted strings, and
    // skips whole bracketed groups, brackets included. It stops at the first other character. For
    // example, "Obj.Items(2)." with the caret at the end loses its final "." to chop, skips "(2)"
    // and yields "Obj.Items".
    const QByteArray& line = lines_[caret_.line - 1];
    // The line up to and including the caret column, trimmed, without its last character.
    QByteArray text = line.left(caret_.column).trimmed();
    text.chop(1);
    QByteArray result;
    bool inQuote = false;
    char quote = 0;
    int depth = 0;
    char open = 0, close = 0;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const char c = text[i];
        if (inQuote) {
            result.prepend(c);
            if (c == quote)
                inQuote = false;
            continue;
        }
        // Depth counts only brackets of the same kind as the group's closing bracket; quotes
        // inside a group are not tracked.
        if (depth > 0) {
            if (c == close)
                ++depth;
            else if (c == open)
                --depth;
            continue;
        }
        if (c == '\'' || c == '"') {
            inQuote = true;
            quote = c;
            result.prepend(c);
        } else if (c == ')' || c == ']') {
            close = c;
            open = c == ')' ? '(' : '[';
            depth = 1;
        } else if (IsCodeWordChar(static_cast<unsigned char>(c)) || c == '.' || c == ' ') {
            result.prepend(c);
        } else {
            break;
        }
    }
    // The result is decoded back from code page 936, with blanks at both ends removed.
    return codec::decode936(result.trimmed());
}

void TbwkSyntaxMemo::ShowCompletion() {
    // Without a handler there is nothing to list, so no popup opens.
    if (!OnCodeCompletion)
        return;
    QList<TbwkCompletionEntry> entries;
    OnCodeCompletion(CompletionExpression(), entries);
    // The list is created once as a child of the editor and then reused. Its choice goes back
    // through InsertCompletion.
    if (!completion_) {
        completion_ = new TbwkCompletionList(this);
        completion_->OnChosen = [this](const TbwkCompletionEntry& entry) {
            InsertCompletion(entry);
        };
    }
    const QPoint at((caret_.column - LeftColumn() - 1) * charWidth_ + gutter_,
                    (caret_.line - TopLine()) * lineHeight_);
    completion_->Open(entries, viewport()->mapToGlobal(at));
}

void TbwkSyntaxMemo::InsertCompletion(const TbwkCompletionEntry& entry) {
    const QByteArray text = codec::encode936(entry.text);
    int end = 0;
    // Only the entry's leading word characters are typed.
    while (end < text.size() && IsCodeWordChar(static_cast<unsigned char>(text[end])))
        ++end;
    // When those characters are followed by "(", "()" is typed and the caret steps back between
    // the parentheses. For example, "Format(Value)" types "Format()" with the caret before ")".
    const bool call = end < text.size() && text[end] == '(';
    snapshotPending_ = true;
    typeText(text.left(end) + (call ? "()" : ""));
    if (call)
        SetPos(caret_.column - 1, caret_.line);
    // Gives the focus back to the editor after the popup.
    setFocus();
}

} // namespace bw::designer
