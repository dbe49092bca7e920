/*
 * A code editor widget that keeps its text as byte lines in code page 936 and decodes them only
 * for drawing and TextLines(). Caret, selection and scroll positions count 1-based lines and
 * columns, not pixels, so any scroll redraws the whole area. Each paint first asks colouring_ to
 * extend its cache over the visible lines. It then draws runs of equal style and selection state,
 * the active line, gutter marks (bookmarks, code lines, breakpoints), a message bar and the caret.
 * A mouse press places the caret and anchor, a drag extends the selection, and a press and release
 * both in the gutter toggle a breakpoint.
 */
#include "designer/code/TbwkSyntaxMemo.h"

#include "designer/code/TbwkCompletionList.h"

#include "core/TextCodec.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace bw::designer {

TbwkSyntaxMemo::TbwkSyntaxMemo(QWidget* parent) : TbwkScrollWin(parent) {
    // A slot holding -1 is unused; the others hold 0-based lines, as paintGutter() compares them
    // with line - 1.
    bookmarks_.fill(-1);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    // Courier New lets updateMetrics() set courier_, which allows single-byte runs to be drawn in
    // one call.
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(10);
    setFont(font);
    updateMetrics();
    // The horizontal range is fixed and does not follow line lengths: the caret may stand past a
    // line's end.
    SetHorzRange(kMaxColumns);
    colouring_.SetLanguage(QString());
}

TbwkSyntaxMemo::~TbwkSyntaxMemo() = default;

// ---- text

void TbwkSyntaxMemo::LoadLines(const QList<QByteArray>& lines) {
    lines_.clear();
    for (const QByteArray& line : lines) {
        // Entries holding line breaks are split, so that every entry is one line.
        QByteArray text = line;
        // CRLF is turned into LF before lone CRs are replaced; the other order would split
        // "a\r\nb" into three lines instead of two. "a\r\nb\rc" gives the lines a, b and c.
        text.replace("\r\n", "\n");
        text.replace('\r', '\n');
        lines_.append(text.split('\n'));
    }
    // At least one line always exists, so lines_.last() and the clamps against lines_.size() stay
    // valid.
    if (lines_.isEmpty())
        lines_.append(QByteArray());
    caret_ = {1, 1};
    ClearSelection();
    undo_.clear();
    snapshotPending_ = true;
    runLines_.clear();
    activeLine_ = -1;
    // Every line was replaced, so no cached code can be reused.
    colouring_.Clear();
    updateScrollRanges();
    SetVertPosition(0);
    SetHorzPosition(0);
    viewport()->update();
}

QStringList TbwkSyntaxMemo::TextLines() const {
    QStringList result;
    result.reserve(lines_.size());
    for (const QByteArray& line : lines_)
        result.append(codec::decode936(line));
    return result;
}

void TbwkSyntaxMemo::LoadTextLines(const QStringList& lines) {
    QList<QByteArray> bytes;
    bytes.reserve(lines.size());
    for (const QString& line : lines)
        bytes.append(codec::encode936(line));
    LoadLines(bytes);
}

void TbwkSyntaxMemo::SetLanguage(const QString& name) {
    colouring_.SetLanguage(name);
    viewport()->update();
}

QByteArray TbwkSyntaxMemo::LineCodes(int line) {
    // Editor lines are 1-based; the colouring cache is 0-based.
    return colouring_.Codes(lines_, line - 1);
}

// ---- caret, view and selection

int TbwkSyntaxMemo::VisibleLines() const {
    // The max guards keep at least one row and column even for a tiny client area.
    return std::max(1, ClientHeight() / std::max(1, lineHeight_));
}

int TbwkSyntaxMemo::VisibleColumns() const {
    return std::max(1, (ClientWidth() - gutter_) / std::max(1, charWidth_));
}

void TbwkSyntaxMemo::SetPos(int column, int line) {
    message_.clear();
    // The column is clamped to kMaxColumns, not to the line length. Each move also clears the
    // message bar.
    caret_ = {std::clamp(column, 1, kMaxColumns), std::clamp(line, 1, int(lines_.size()))};
    scrollToCaret();
    viewport()->update();
    if (OnCaretMove)
        OnCaretMove();
}

void TbwkSyntaxMemo::scrollToCaret() {
    const int columns = VisibleColumns(), rows = VisibleLines();
    const int left = LeftColumn(), top = TopLine();
    // Scroll positions are 0-based. With left 0, 80 visible columns and the caret at column 85,
    // the view moves to 5, showing columns 6 to 85.
    if (caret_.column - 1 < left)
        SetHorzPosition(caret_.column - 1);
    else if (caret_.column > left + columns)
        SetHorzPosition(caret_.column - columns);
    if (caret_.line - 1 < top)
        SetVertPosition(caret_.line - 1);
    else if (caret_.line > top + rows)
        SetVertPosition(caret_.line - rows);
}

TbwkTextPoint TbwkSyntaxMemo::SelectionStart() const {
    // The stored ends may be reversed, since a drag keeps the anchor fixed while the caret moves
    // before it.
    return selStart_.Order() <= selEnd_.Order() ? selStart_ : selEnd_;
}

TbwkTextPoint TbwkSyntaxMemo::SelectionEnd() const {
    return selStart_.Order() <= selEnd_.Order() ? selEnd_ : selStart_;
}

void TbwkSyntaxMemo::SetSelection(TbwkTextPoint start, TbwkTextPoint end) {
    selStart_ = start;
    selEnd_ = end;
    // An empty range is stored as the cleared state.
    if (start == end)
        ClearSelection();
    viewport()->update();
}

void TbwkSyntaxMemo::ClearSelection() {
    selStart_ = selEnd_ = {};
    viewport()->update();
}

QByteArray TbwkSyntaxMemo::SelectedText() const {
    if (!HasSelection())
        return QByteArray();
    const TbwkTextPoint from = SelectionStart(), to = SelectionEnd();
    QByteArray result;
    for (int l = from.line; l <= to.line; ++l) {
        const QByteArray& line = lines_[l - 1];
        // Lines are joined with CRLF. Only the last line is padded with spaces when the end lies
        // past its text. From column 1 to column 8 on "abc" gives "abc" plus four spaces (end 7, 7
        // - 3 = 4).
        const int start = l == from.line ? from.column - 1 : 0;
        const int end = l == to.line ? to.column - 1 : int(line.size());
        QByteArray part = line.mid(start, std::max(0, end - start));
        if (l == to.line && end > line.size())
            part.append(QByteArray(end - std::max<int>(start, int(line.size())), ' '));
        result += part;
        if (l != to.line)
            result += "\r\n";
    }
    return result;
}

void TbwkSyntaxMemo::SelectAll() {
    // The end is one column past the last byte of the last line.
    SetSelection({1, 1}, {int(lines_.last().size()) + 1, int(lines_.size())});
}

void TbwkSyntaxMemo::SetActiveLine(int line) {
    activeLine_ = line;
    viewport()->update();
}

void TbwkSyntaxMemo::ShowMessage(const QString& text) {
    message_ = text;
    viewport()->update();
}

void TbwkSyntaxMemo::SetGutter(bool on) {
    gutter_ = on ? kGutterWidth : 0;
    updateScrollRanges();
    viewport()->update();
}

void TbwkSyntaxMemo::updateMetrics() {
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The cells are measured on the bold font so that bold reserved words fit them. The height is
    // the larger of the "Wg" bounds and the font height, each plus one pixel.
    charWidth_ = std::max(1, metrics.horizontalAdvance(u'W'));
    lineHeight_ = std::max(1, metrics.boundingRect(QStringLiteral("Wg")).height() + 1);
    lineHeight_ = std::max(lineHeight_, metrics.height() + 1);
    courier_ = font().family().contains(QLatin1String("COURIER NEW"), Qt::CaseInsensitive);
    updateScrollRanges();
    viewport()->update();
}

void TbwkSyntaxMemo::updateScrollRanges() {
    // Pages count lines and columns, and the scroll bars' page steps match them.
    SetVertPage(VisibleLines());
    SetVertRange(int(lines_.size()));
    SetHorzPage(VisibleColumns());
    SetHorzRange(kMaxColumns);
    verticalScrollBar()->setPageStep(VisibleLines());
    horizontalScrollBar()->setPageStep(VisibleColumns());
}

void TbwkSyntaxMemo::scrollContentsBy(int, int) {
    // Positions count lines and columns, not pixels: the whole area is drawn again.
    viewport()->update();
}

TbwkTextPoint TbwkSyntaxMemo::pointAt(QPoint pos) const {
    // With a 30-pixel gutter, 8-pixel cells, x = 47 and left 0: (47 - 30) / 8 = 2, giving column
    // 3. Clicks in the gutter give the first visible column.
    const int column = std::max(0, pos.x() - gutter_) / charWidth_ + LeftColumn() + 1;
    const int line = std::max(0, pos.y()) / lineHeight_ + TopLine() + 1;
    return {std::clamp(column, 1, kMaxColumns), std::clamp(line, 1, int(lines_.size()))};
}

// ---- painting

void TbwkSyntaxMemo::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& pal = palette();
    const int width = ClientWidth(), height = ClientHeight();
    painter.fillRect(QRect(0, 0, width, height), pal.base());
    const int top = TopLine(), left = LeftColumn();
    // One extra row covers the partly visible bottom line. Extending once up to it fills the cache
    // before the per-line Codes() calls.
    const int rows = VisibleLines() + 1;
    const int lastLine = std::min(int(lines_.size()), top + rows);
    if (lastLine > top)
        colouring_.Extend(lines_, lastLine - 1);

    // Indexed directly by TbwkSyntaxCode values 1 to 6; other indices stay plain.
    QFont fonts[7];
    for (QFont& f : fonts)
        f = font();
    fonts[scComment].setItalic(true);
    fonts[scReserved].setBold(true);
    const QColor navy(0, 0, 128), green(0, 128, 0);
    // Three extra columns cover the partly visible cell at the right edge.
    const int columns = VisibleColumns() + 3;
    const TbwkTextPoint selFrom = SelectionStart(), selTo = SelectionEnd();
    const QFontMetrics metrics(font());

    if (gutter_ > 0) {
        painter.fillRect(QRect(0, 0, gutter_ - 1, height), pal.button());
        painter.setPen(pal.light().color());
        painter.drawLine(gutter_ - 4, 0, gutter_ - 4, height);
    }
    painter.setClipRect(QRect(gutter_, 0, width - gutter_, height));
    for (int l = top; l < lastLine; ++l) {
        const int y = (l - top) * lineHeight_;
        const int lineNo = l + 1;
        const QByteArray& text = lines_[l];
        const QByteArray& codes = colouring_.Codes(lines_, l);
        const bool active = lineNo == activeLine_;
        auto selected = [&](int column) {
            if (!HasSelection())
                return false;
            const int order = lineNo * 1024 + column;
            // The selection's end point is exclusive.
            return order >= selFrom.Order() && order < selTo.Order();
        };
        // The active line gets the highlight background, and its text is drawn in the
        // highlighted-text colour.
        if (active)
            painter.fillRect(QRect(gutter_, y, columns * charWidth_, lineHeight_), pal.highlight());
        for (int c = 0; c < columns; ++c) {
            const int column = left + c + 1;
            if (column > kMaxColumns)
                break;
            if (selected(column))
                painter.fillRect(QRect(gutter_ + c * charWidth_, y, charWidth_, lineHeight_),
                                 pal.highlight());
        }
        // Runs of equal style; a double-byte character is never cut.
        auto charLength = [&text](int i) {
            // A lead byte of 0x81 or more with a following byte takes two bytes; at the end of the
            // line it stands alone.
            return static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
        };
        // Bytes beyond the cached codes are drawn as plain.
        auto codeAt = [&codes](int i) { return i < codes.size() ? codes[i] : char(scPlain); };
        int c = left;
        // Drawing assumes one byte per cell, counting from the left column.
        while (c < text.size() && c < left + columns) {
            const char code = codeAt(c);
            const bool sel = active || selected(c + 1);
            int end = c + charLength(c);
            // A run grows while both the code and the highlighted state stay the same.
            while (end < text.size() && end < left + columns && codeAt(end) == code &&
                   (active || selected(end + 1)) == sel)
                end += charLength(end);
            // Codes outside 1 to 6 are drawn as plain.
            const int styleIndex = code >= 1 && code <= 6 ? int(code) : int(scPlain);
            painter.setFont(fonts[styleIndex]);
            QColor colour = pal.windowText().color();
            if (code == scComment || code == scString)
                colour = navy;
            else if (code == scNumber)
                colour = green;
            painter.setPen(sel ? pal.highlightedText().color() : colour);
            const int x = gutter_ + (c - left) * charWidth_;
            const QByteArray run = text.mid(c, end - c);
            // Double-byte characters are drawn in their two cells: the fixed font has no
            // glyphs for them, and a fallback face's widths would move what follows.
            const bool singleBytes = std::none_of(run.begin(), run.end(), [](char b) {
                return static_cast<unsigned char>(b) >= 0x81;
            });
            // Otherwise each character is drawn at its own cell position, so drift from glyph
            // widths cannot build up along the run.
            if (courier_ && singleBytes) {
                painter.drawText(QPoint(x, y + metrics.ascent()), codec::decode936(run));
            } else {
                for (int i = 0; i < run.size();) {
                    const int length =
                        static_cast<unsigned char>(run[i]) >= 0x81 && i + 1 < run.size() ? 2 : 1;
                    painter.drawText(QPoint(x + i * charWidth_, y + metrics.ascent()),
                                     codec::decode936(run.mid(i, length)));
                    i += length;
                }
            }
            c = end;
        }
    }
    painter.setClipping(false);
    // The gutter lies left of the clip rectangle, so it is painted after clipping is turned off.
    if (gutter_ > 0)
        for (int l = top; l < lastLine; ++l)
            paintGutter(painter, l + 1, (l - top) * lineHeight_);

    // A dark red bar across the bottom; the next SetPos() clears the text.
    if (!message_.isEmpty()) {
        QFont tahoma(QStringLiteral("Tahoma"), 8);
        tahoma.setBold(true);
        const int textHeight = QFontMetrics(tahoma).boundingRect(u'|').height();
        painter.fillRect(QRect(0, height - textHeight - 6, width, textHeight + 6),
                         QColor(128, 0, 0));
        painter.setFont(tahoma);
        painter.setPen(Qt::white);
        painter.drawText(QPoint(6, height - textHeight - 5 + QFontMetrics(tahoma).ascent()),
                         message_);
    }
    // The caret is drawn only while focused and not scrolled off to the left.
    if (caretShown_ && caret_.column - 1 >= left) {
        const int x = (caret_.column - left - 1) * charWidth_ + gutter_;
        const int y = (caret_.line - top - 1) * lineHeight_;
        painter.fillRect(QRect(x, y, 2, lineHeight_), pal.windowText());
    }
}

void TbwkSyntaxMemo::paintGutter(QPainter& painter, int line, int y) {
    // Several slots on one line are drawn in the same place, each over the one before.
    for (int slot = 0; slot < 10; ++slot) {
        if (bookmarks_[slot] != line - 1)
            continue;
        painter.fillRect(QRect(QPoint(13, y + 3), QPoint(23, y + 14)), Qt::black);
        painter.fillRect(QRect(QPoint(12, y + 4), QPoint(22, y + 15)), QColor(0, 128, 0));
        QFont tahoma(QStringLiteral("Tahoma"), 7);
        tahoma.setBold(true);
        painter.setFont(tahoma);
        painter.setPen(Qt::white);
        painter.drawText(QPoint(14, y + 4 + QFontMetrics(tahoma).ascent()), QString::number(slot));
    }
    // The breakpoint circle is painted after the code-line dot and covers it.
    if (IsRunLine(line)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::blue);
        painter.drawEllipse(QRect(QPoint(4, y + 7), QPoint(8, y + 11)));
        painter.setPen(Qt::cyan);
        painter.drawPoint(5, y + 7);
        painter.drawPoint(4, y + 8);
    }
    if (HasBreakpoint(line)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        painter.drawEllipse(QRect(QPoint(2, y + 4), QPoint(13, y + 15)));
    }
    // Clears the brush so it does not carry over into later drawing.
    painter.setBrush(Qt::NoBrush);
}

// ---- mouse and focus

void TbwkSyntaxMemo::mousePressEvent(QMouseEvent* event) {
    setFocus();
    snapshotPending_ = true;
    if (event->button() != Qt::LeftButton)
        return;
    // Remembered so the release can tell a click in the gutter.
    pressedInGutter_ = event->position().x() < gutter_;
    dragging_ = true;
    // Shift keeps the old anchor and extends the selection; otherwise the anchor moves to the new
    // caret.
    moveCaret(pointAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    if (!(event->modifiers() & Qt::ShiftModifier))
        selAnchor_ = caret_;
}

void TbwkSyntaxMemo::mouseMoveEvent(QMouseEvent* event) {
    viewport()->setCursor(event->position().x() < gutter_ ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    // SetPos() scrolls to the caret, so dragging past an edge scrolls the view.
    SetPos(pointAt(event->position().toPoint()).column, pointAt(event->position().toPoint()).line);
    SetSelection(selAnchor_, caret_);
}

void TbwkSyntaxMemo::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    // Only a press and a release both in the gutter toggle the breakpoint, on the caret's line.
    if (pressedInGutter_ && event->position().x() < gutter_)
        ToggleBreakpoint(caret_.line);
    pressedInGutter_ = false;
}

void TbwkSyntaxMemo::mouseDoubleClickEvent(QMouseEvent* event) {
    const QByteArray& line = lines_[caret_.line - 1];
    // The preceding press already placed the caret, so the word under it is selected; other
    // characters do nothing.
    if (caret_.column - 1 < line.size() && IsCodeWordChar(line[caret_.column - 1]))
        selectWordAtCaret();
    event->accept();
}

void TbwkSyntaxMemo::wheelEvent(QWheelEvent* event) {
    // A notch is 120 units; integer division drops smaller deltas.
    const int notches = event->angleDelta().y() / 120;
    SetVertPosition(VertPosition() - notches * SmallChange());
    event->accept();
}

void TbwkSyntaxMemo::resizeEvent(QResizeEvent* event) {
    TbwkScrollWin::resizeEvent(event);
    // Page sizes depend on the client size.
    updateScrollRanges();
}

void TbwkSyntaxMemo::focusInEvent(QFocusEvent* event) {
    // The caret is drawn only while the editor has focus.
    caretShown_ = true;
    viewport()->update();
    TbwkScrollWin::focusInEvent(event);
}

void TbwkSyntaxMemo::focusOutEvent(QFocusEvent* event) {
    caretShown_ = false;
    viewport()->update();
    TbwkScrollWin::focusOutEvent(event);
}

} // namespace bw::designer
