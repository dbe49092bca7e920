/*
 * A multi-line plain-text edit with the same flat frame and focus/hover colours as the flat edit.
 * The viewport is inset by flatFrameWidth, and the memo paints the surrounding frame itself by
 * taking over the Paint event of the outer widget. updateLook recomputes the background on focus,
 * hover, palette and parent changes. A line-list view of the text converts between the document's
 * blocks and a QStringList.
 */
#include "controls/TFlatMemo.h"

#include <QPainter>
#include <QTextBlock>

namespace bw::controls {
namespace {
bool isFlatMemo(const QWidget* w) {
    return qobject_cast<const TFlatMemo*>(w) != nullptr;
}
} // namespace

TFlatMemo::TFlatMemo(QWidget* parent) : QPlainTextEdit(parent) {
    resize(185, 89);
    setFrameStyle(QFrame::NoFrame);
    setViewportMargins(flatFrameWidth, flatFrameWidth, flatFrameWidth, flatFrameWidth);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    document()->setDocumentMargin(1);
    updateLook();
}

QStringList TFlatMemo::lines() const {
    QStringList result;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        result.append(b.text());
    // An empty memo has one empty block, but no lines.
    if (result.size() == 1 && result.front().isEmpty())
        result.clear();
    return result;
}

void TFlatMemo::setLines(const QStringList& lines) {
    // An empty list becomes empty text, and ["a", ""] becomes "a\n" again, so the result
    // round-trips with lines().
    setPlainText(lines.join(u'\n'));
}

void TFlatMemo::appendLine(const QString& line) {
    if (document()->isEmpty() && document()->blockCount() == 1)
        setPlainText(line);
    else
        appendPlainText(line);
}

bool TFlatMemo::activeLook() const {
    return hasFocus() || (mouseInControl_ && hoverCounts(this, isFlatMemo));
}

void TFlatMemo::updateLook() {
    const QColor background = activeLook() ? colors_.focused(this) : colors_.flat(this);
    if (palette().color(QPalette::Base) != background ||
        palette().color(QPalette::Window) != background) {
        QPalette pal = palette();
        pal.setColor(QPalette::Base, background);
        setPalette(pal);
    }
    update();
    // The text is drawn in the separate viewport widget, which needs its own repaint.
    viewport()->update();
}

bool TFlatMemo::event(QEvent* event) {
    if (event->type() == QEvent::Paint) {
        // The frame around the viewport is the memo's own: outer line in the border colour,
        // inner lines in the background colour.
        QPainter p(this);
        // Only the outer widget's Paint events reach here; returning true skips QPlainTextEdit's
        // own frame drawing.
        const QColor background = activeLook() ? colors_.focused(this) : colors_.flat(this);
        // The fill covers the margin between the frame and the viewport as well.
        p.fillRect(rect(), background);
        paintFlatFrame(p, rect(), colors_.border(this), background);
        return true;
    }
    const bool result = QPlainTextEdit::event(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        updateLook();
    return result;
}

void TFlatMemo::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    updateLook();
}

void TFlatMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    updateLook();
}

void TFlatMemo::enterEvent(QEnterEvent* event) {
    QPlainTextEdit::enterEvent(event);
    setMouseInControl(true);
}

void TFlatMemo::leaveEvent(QEvent* event) {
    QPlainTextEdit::leaveEvent(event);
    setMouseInControl(false);
}

} // namespace bw::controls
