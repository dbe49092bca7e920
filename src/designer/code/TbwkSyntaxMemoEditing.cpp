// The code editor's changes to its text: typing, line breaks, indentation, deleting, undo,
// bookmarks, breakpoints and search.
#include "designer/code/TbwkSyntaxMemo.h"

#include "core/TextCodec.h"
#include "platform/UiServices.h"

#include <QApplication>
#include <QClipboard>
#include <algorithm>

namespace bw::designer {

namespace {

// Splits text at CR LF, CR or LF.
QList<QByteArray> splitLines(const QByteArray& text) {
    QList<QByteArray> result;
    QByteArray current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            result.append(current);
            current.clear();
            // A CR directly followed by LF counts as one break, so "a\r\nb" gives two lines, not
            // three.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    // The last piece is always appended, so an empty text gives one empty line and a trailing
    // break gives a trailing empty line: "a\nb\n" gives "a", "b", "".
    result.append(current);
    return result;
}

} // namespace

QByteArray TbwkSyntaxMemo::Text() const {
    // Every line break becomes two bytes, which the offset arithmetic in Find and CaretOffset
    // depends on.
    return lines_.join("\r\n");
}

QByteArray TbwkSyntaxMemo::snapshotText() const {
    // The caret's column and line, each right-aligned in five characters, precede the text; Undo
    // reads them at offsets 0 and 5 and the text from 10. Caret 3:12 gives "    3   12" followed
    // by the text.
    return QString::asprintf("%5d%5d", caret_.column, caret_.line).toLatin1() + Text();
}

void TbwkSyntaxMemo::beginChange(TbwkSnapshot snapshot) {
    // With IfPending only the first edit after snapshotPending_ was set records a state, so a run
    // of typing undoes as one step; Always records one on every call.
    if (snapshotPending_ || snapshot == TbwkSnapshot::Always) {
        undo_.append(snapshotText());
        // At most kMaxUndo (32) states are kept; the oldest is dropped first.
        if (undo_.size() > kMaxUndo)
            undo_.removeFirst();
    }
    snapshotPending_ = false;
}

void TbwkSyntaxMemo::changed() {
    // Scroll ranges are updated before scrollToCaret so the caret can be brought into view on a
    // line the edit just added.
    updateScrollRanges();
    scrollToCaret();
    viewport()->update();
    if (OnChange)
        OnChange();
    if (OnCaretMove)
        OnCaretMove();
}

void TbwkSyntaxMemo::Undo() {
    if (undo_.isEmpty())
        return;
    const QByteArray snapshot = undo_.takeLast();
    const int column = snapshot.left(5).trimmed().toInt();
    const int line = snapshot.mid(5, 5).trimmed().toInt();
    // The text is split back at the CR LF joins Text() wrote.
    lines_ = splitLines(snapshot.mid(10));
    // Lines may have moved, so run marks and colouring are dropped rather than kept on wrong
    // lines.
    runLines_.clear();
    colouring_.Clear();
    ClearSelection();
    // The next edit records a fresh state, so it can be undone separately from this one.
    snapshotPending_ = true;
    caret_ = {std::clamp(column, 1, kMaxColumns), std::clamp(line, 1, int(lines_.size()))};
    changed();
}

void TbwkSyntaxMemo::fillVirtualSpace() {
    QByteArray& line = lines_[caret_.line - 1];
    // The caret may stand past the end: on "ab" with the caret at column 6, three blanks are
    // appended so the line has 5 bytes and the caret sits right after them.
    if (line.size() < caret_.column - 1)
        line.append(QByteArray(caret_.column - 1 - line.size(), ' '));
}

void TbwkSyntaxMemo::shiftMarks(int afterLine, int delta) {
    // afterLine is 1-based: marks on later lines move; with a negative delta the lines
    // afterLine + 1 .. afterLine - delta are gone, and so are their marks.
    for (int& b : bookmarks_) {
        // Bookmarks hold 0-based lines, hence b + 1 when comparing with the 1-based afterLine.
        if (b < 0 || b + 1 <= afterLine)
            continue;
        if (delta < 0 && b + 1 <= afterLine - delta)
            b = -1;
        else
            b += delta;
    }
    // Walking backwards keeps the remaining indexes valid while entries are removed.
    for (qsizetype i = breakpoints_.size() - 1; i >= 0; --i) {
        int& line = breakpoints_[i].first;
        if (line <= afterLine)
            continue;
        if (delta < 0 && line <= afterLine - delta)
            breakpoints_.removeAt(i);
        else
            line += delta;
    }
    // runLines_ is 0-based, so index afterLine is the first line after afterLine; it may be
    // shorter than the text, and lines past its end have no marks to shift.
    if (afterLine < int(runLines_.size())) {
        if (delta > 0)
            runLines_.insert(runLines_.begin() + afterLine, delta, false);
        else
            runLines_.erase(runLines_.begin() + afterLine,
                            runLines_.begin() +
                                std::min<int>(afterLine - delta, int(runLines_.size())));
    }
}

void TbwkSyntaxMemo::insertAtCaret(const QByteArray& text) {
    fillVirtualSpace();
    const QList<QByteArray> parts = splitLines(text);
    QByteArray& line = lines_[caret_.line - 1];
    // The tail after the caret is moved to the end of the last inserted part: inserting "x\ny" at
    // column 3 of "abcd" gives "abx" and "ycd", with the caret at column 2 of the new line.
    const QByteArray tail = line.mid(caret_.column - 1);
    line.truncate(caret_.column - 1);
    line += parts.first();
    colouring_.LineChanged(caret_.line - 1);
    if (parts.size() == 1) {
        line += tail;
        caret_.column += int(parts.first().size());
    } else {
        for (qsizetype i = 1; i < parts.size(); ++i)
            lines_.insert(caret_.line - 1 + i, parts[i]);
        const int added = int(parts.size() - 1);
        lines_[caret_.line - 1 + added] += tail;
        colouring_.LinesInserted(caret_.line, added);
        shiftMarks(caret_.line, added);
        caret_.line += added;
        caret_.column = int(parts.last().size()) + 1;
    }
    // The column is capped at kMaxColumns even when the resulting line is longer.
    caret_.column = std::min(caret_.column, kMaxColumns);
}

void TbwkSyntaxMemo::deleteRange(TbwkTextPoint from, TbwkTextPoint to) {
    // The ends may come in either order; from is padded with blanks when it lies in virtual space
    // so the text after to joins at from's column.
    if (to.Order() < from.Order())
        std::swap(from, to);
    QByteArray& first = lines_[from.line - 1];
    if (first.size() < from.column - 1)
        first.append(QByteArray(from.column - 1 - first.size(), ' '));
    const QByteArray rest = lines_[to.line - 1].mid(to.column - 1);
    first.truncate(from.column - 1);
    first += rest;
    const int removed = to.line - from.line;
    if (removed > 0) {
        // Index from.line is the 0-based position of the line after from's, so lines from.line + 1
        // through to.line are removed.
        lines_.remove(from.line, removed);
        colouring_.LinesRemoved(from.line, removed);
        shiftMarks(from.line, -removed);
    }
    colouring_.LineChanged(from.line - 1);
    caret_ = from;
}

bool TbwkSyntaxMemo::deleteSelection() {
    if (!HasSelection())
        return false;
    const TbwkTextPoint from = SelectionStart(), to = SelectionEnd();
    // The selection is cleared before deleting, so nothing refers to points the deletion
    // invalidates.
    ClearSelection();
    deleteRange(from, to);
    return true;
}

void TbwkSyntaxMemo::ReplaceSelection(const QByteArray& text) {
    beginChange();
    deleteSelection();
    insertAtCaret(text);
    changed();
}

void TbwkSyntaxMemo::typeText(const QByteArray& text) {
    beginChange();
    deleteSelection();
    insertAtCaret(text);
    changed();
}

void TbwkSyntaxMemo::newLine() {
    beginChange();
    deleteSelection();
    fillVirtualSpace();
    const QByteArray& line = lines_[caret_.line - 1];
    const int indent = indentation(caret_.line);
    // For "    foo(bar)" with the caret at column 9, the indentation is 5, so the new line is "
    // bar)" with the caret at 5.
    const int target = indent > 0 ? indent : caret_.column;
    const QByteArray tail = line.mid(caret_.column - 1);
    insertAtCaret("\n");
    // The new line starts at the old line's indentation (a blank old line: the caret column).
    lines_[caret_.line - 1] = QByteArray(target - 1, ' ') + tail;
    caret_.column = target;
    changed();
}

void TbwkSyntaxMemo::tab() {
    beginChange();
    deleteSelection();
    // 8 - column % 8 blanks: column 1 gets 7 and moves to 8, column 5 gets 3 and moves to 8,
    // column 8 gets 8 and moves to 16.
    insertAtCaret(QByteArray(8 - caret_.column % 8, ' '));
    changed();
}

void TbwkSyntaxMemo::backspace() {
    beginChange();
    if (deleteSelection()) {
        changed();
        return;
    }
    if (caret_.column == 1) {
        if (caret_.line == 1)
            return;
        // Joins the line to the previous one without its trailing blanks.
        const int previous = caret_.line - 1;
        // For a previous line "ab  " and caret line "cd", the previous line is cut to "ab" and the
        // join gives "abcd" with the caret at column 3 of it.
        const int join = lineLength(previous) + 1;
        lines_[previous - 1].truncate(join - 1);
        deleteRange({join, previous}, {1, caret_.line});
        changed();
        return;
    }
    const int indent = indentation(caret_.line);
    const bool blankLine = indent == 0;
    // With "  if" above (indentation 3) and the caret at column 7 on "      x", the target is 3:
    // columns 3 to 6 are deleted, leaving "  x".
    if (blankLine || caret_.column == indent) {
        // Back to the previous indentation level: that of the nearest earlier non-blank line
        // smaller than the caret column (on the first line, or when none is: one column back).
        int target = caret_.column - 1;
        if (caret_.line > 1) {
            for (int l = caret_.line - 1; l >= 1; --l) {
                const int other = indentation(l);
                if (other > 0 && other < caret_.column) {
                    target = other;
                    break;
                }
            }
        }
        target = std::max(1, target);
        const QByteArray& line = lines_[caret_.line - 1];
        // The range ends at the line's last byte + 1, so blanks that exist only as virtual space
        // are not deleted.
        const int end = std::min<int>(caret_.column, int(line.size()) + 1);
        if (target < end)
            deleteRange({target, caret_.line}, {end, caret_.line});
        caret_.column = target;
        changed();
        return;
    }
    const QByteArray& line = lines_[caret_.line - 1];
    if (caret_.column - 1 > line.size()) {
        // In virtual space only the caret moves.
        --caret_.column;
    } else {
        // Deletes the single byte before the caret.
        deleteRange({caret_.column - 1, caret_.line}, caret_);
    }
    changed();
}

void TbwkSyntaxMemo::deleteForward() {
    beginChange();
    if (deleteSelection()) {
        changed();
        return;
    }
    const QByteArray& line = lines_[caret_.line - 1];
    // At or beyond the line's end the next line is joined at the caret, after padding, so its text
    // lands at the caret's column; on the last line nothing is deleted.
    if (caret_.column - 1 >= line.size()) {
        if (caret_.line == lines_.size())
            return;
        fillVirtualSpace();
        deleteRange(caret_, {1, caret_.line + 1});
    } else {
        deleteRange(caret_, {caret_.column + 1, caret_.line});
    }
    changed();
}

void TbwkSyntaxMemo::deleteLine() {
    beginChange();
    ClearSelection();
    if (caret_.line == lines_.size()) {
        // The last line is only emptied.
        lines_.last().clear();
        colouring_.LineChanged(caret_.line - 1);
    } else {
        // Deleting from the start of this line to the start of the next removes the line along
        // with its marks.
        deleteRange({1, caret_.line}, {1, caret_.line + 1});
    }
    caret_.column = 1;
    changed();
}

void TbwkSyntaxMemo::indentSelection(int delta) {
    if (!HasSelection())
        return;
    const TbwkTextPoint from = SelectionStart(), to = SelectionEnd();
    // A selection ending at column 1 of a later line leaves that line unchanged.
    const int last = to.column == 1 && to.line > from.line ? to.line - 1 : to.line;
    // An outdent removes up to two blanks, but no more than any indented line in the range has:
    // indentations 5 and 2 give remove = 1. Blank lines are skipped both ways.
    int remove = 2;
    if (delta < 0) {
        for (int l = from.line; l <= last; ++l)
            if (indentation(l) > 0)
                remove = std::min(remove, indentation(l) - 1);
        if (remove <= 0)
            return;
    }
    beginChange(TbwkSnapshot::Always);
    for (int l = from.line; l <= last; ++l) {
        QByteArray& line = lines_[l - 1];
        if (indentation(l) == 0)
            continue;
        if (delta > 0)
            line.prepend("  ");
        else
            line.remove(0, remove);
        colouring_.LineChanged(l - 1);
    }
    // The flag is set after the Always state so that later typing records its own undo step
    // instead of merging into this one.
    snapshotPending_ = true;
    changed();
}

void TbwkSyntaxMemo::selectWordAtCaret() {
    const QByteArray& line = lines_[caret_.line - 1];
    int start = caret_.column - 1, end = caret_.column - 1;
    // With the caret in virtual space past the end + 1, start exceeds the line size and the scan
    // stops at once. For "foo bar" with the caret at column 6, the selection is columns 5 to 8,
    // "bar".
    while (start > 0 && start <= line.size() && IsCodeWordChar(line[start - 1]))
        --start;
    while (end < line.size() && IsCodeWordChar(line[end]))
        ++end;
    if (end > start)
        SetSelection({start + 1, caret_.line}, {end + 1, caret_.line});
}

// ---- clipboard

void TbwkSyntaxMemo::Copy() {
    if (HasSelection())
        QApplication::clipboard()->setText(codec::decode936(SelectedText()));
}

void TbwkSyntaxMemo::Cut() {
    if (!HasSelection())
        return;
    Copy();
    // The selection is copied before deletion, while it still exists.
    beginChange(TbwkSnapshot::Always);
    deleteSelection();
    snapshotPending_ = true;
    changed();
}

void TbwkSyntaxMemo::Paste() {
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    beginChange(TbwkSnapshot::Always);
    deleteSelection();
    insertAtCaret(codec::encode936(text));
    snapshotPending_ = true;
    changed();
}

// ---- search

bool TbwkSyntaxMemo::Find(const QByteArray& text, bool caseSensitive, int& position) {
    if (text.isEmpty())
        return false;
    const QByteArray whole = Text();
    // Turns the 1-based position into a 0-based offset; 0 and negative values start at the
    // beginning.
    const qsizetype from = std::max(position, 1) - 1;
    const qsizetype at =
        caseSensitive ? whole.indexOf(text, from) : whole.toUpper().indexOf(text.toUpper(), from);
    if (at < 0)
        return false;
    // The match's offset as a point: lines are joined with two bytes.
    auto pointOf = [this](qsizetype offset) {
        int line = 0;
        // An offset equal to a line's size stays on that line as its end: for "ab","cd", offset 2
        // is 3:1 and offset 4 is 1:2.
        while (line < lines_.size() - 1 && offset > lines_[line].size()) {
            offset -= lines_[line].size() + 2;
            ++line;
        }
        return TbwkTextPoint{int(offset) + 1, line + 1};
    };
    const TbwkTextPoint start = pointOf(at), end = pointOf(at + text.size());
    SetPos(start.column, start.line);
    SetSelection(start, end);
    // The position is set one past the match, 1-based, so the next call continues after it.
    position = int(at + text.size()) + 1;
    viewport()->update();
    return true;
}

int TbwkSyntaxMemo::CaretOffset() const {
    int offset = 0;
    for (int l = 1; l < caret_.line; ++l)
        offset += int(lines_[l - 1].size()) + 2;
    // Virtual space counts as the line's end: for "ab","cd" with the caret at 9:1 the offset is 2,
    // and at 3:2 it is 6.
    return offset + std::min<int>(caret_.column - 1, int(lines_[caret_.line - 1].size()));
}

// ---- bookmarks and breakpoints

void TbwkSyntaxMemo::toggleBookmark(int slot) {
    const int line = caret_.line - 1;
    for (int s = 0; s < 10; ++s)
        if (bookmarks_[s] == line && s != slot)
            return; // another slot marks the line
    // Slots hold 0-based lines; a second toggle of the same slot on the same line clears it.
    bookmarks_[slot] = bookmarks_[slot] == line ? -1 : line;
    viewport()->update();
}

void TbwkSyntaxMemo::gotoBookmark(int slot) {
    // Slots pointing past the end of the text are ignored.
    if (bookmarks_[slot] >= 0 && bookmarks_[slot] < lines_.size())
        moveCaret({1, bookmarks_[slot] + 1}, false);
}

void TbwkSyntaxMemo::ToggleBreakpoint(int line) {
    if (HasBreakpoint(line))
        RemoveBreakpoint(line);
    else
        AddBreakpoint(line);
}

void TbwkSyntaxMemo::AddBreakpoint(int line, const QString& condition) {
    if (line < 1 || line > lines_.size())
        return;
    // Removing first keeps one breakpoint per line; a new condition replaces the old one.
    RemoveBreakpoint(line);
    breakpoints_.append({line, condition});
    viewport()->update();
}

void TbwkSyntaxMemo::RemoveBreakpoint(int line) {
    breakpoints_.removeIf([line](const auto& b) { return b.first == line; });
    viewport()->update();
}

bool TbwkSyntaxMemo::HasBreakpoint(int line) const {
    return std::any_of(breakpoints_.begin(), breakpoints_.end(),
                       [line](const auto& b) { return b.first == line; });
}

QString TbwkSyntaxMemo::BreakpointCondition(int line) const {
    for (const auto& b : breakpoints_)
        if (b.first == line)
            return b.second;
    return QString();
}

void TbwkSyntaxMemo::RemoveTemporaryBreakpoints() {
    breakpoints_.removeIf([](const auto& b) { return b.second == QLatin1String("F4"); });
    viewport()->update();
}

void TbwkSyntaxMemo::SetRunLine(int line, bool on) {
    if (line < 1 || line > lines_.size())
        return;
    if (int(runLines_.size()) < lines_.size())
        runLines_.resize(lines_.size(), false);
    runLines_[line - 1] = on;
    viewport()->update();
}

bool TbwkSyntaxMemo::IsRunLine(int line) const {
    return line >= 1 && line <= int(runLines_.size()) && runLines_[line - 1];
}

} // namespace bw::designer
