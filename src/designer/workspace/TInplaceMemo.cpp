/*
 * Builds the edit box that lies over a memo and converts text between the memo's form and the
 * box's form. The constructor copies the memo's font scaled by the zoom, its colours and its text
 * with line ends folded to single line feeds, then selects everything. Each text change marks the
 * box changed and lets grow() enlarge it to fit. MemoText() turns line feeds back into CR LF for
 * the memo. Esc and mouse presses report the end through OnFinished and leave closing the box to
 * whoever set it.
 */
#include "designer/workspace/TInplaceMemo.h"

#include "platform/Fonts.h"
#include "platform/SystemColors.h"
#include "report/views/TbwkMemoView.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QTextBlock>
#include <cmath>

namespace bw::designer {

using namespace bw::report;

namespace {

constexpr uint32_t kTransparent = 0x1FFFFFFF;

// The memo's text without its trailing line break, in the edit box's line form.
QString editText(const QString& memoText) {
    // Only one trailing break is dropped, so "a\r\n\r\n" becomes "a\r\n" here and then "a\n" after
    // the replacements, which keeps one empty line in the box.
    QString text = memoText;
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    // CR LF must be replaced before lone CR; in the other order each CR LF would become two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

TInplaceMemo::TInplaceMemo(const TbwkCustomMemoView& memo, double zoom, QWidget* parent)
    : QPlainTextEdit(parent) {
    setFrameStyle(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    const TbwkFont& f = *memo.Font();
    // The font height is scaled by the zoom and rounded to whole units, so height 13 at zoom 1.5
    // gives lround(19.5) = 20.
    QFont font = bw::platform::fontFromHeight(f.Name(), int(std::lround(f.Height() * zoom)));
    font.setBold(f.Style() & TbwkFont::fsBold);
    font.setItalic(f.Style() & TbwkFont::fsItalic);
    font.setUnderline(f.Style() & TbwkFont::fsUnderline);
    font.setStrikeOut(f.Style() & TbwkFont::fsStrikeOut);
    setFont(font);
    // Measured once from the starting font so that grow() sizes every line by the same height.
    lineHeight_ = QFontMetrics(font).height();
    QPalette pal = palette();
    const uint32_t color = uint32_t(memo.Color);
    pal.setColor(QPalette::Base,
                 color == kTransparent ? QColor(Qt::white) : bw::platform::toQColor(color));
    pal.setColor(QPalette::Text, bw::platform::toQColor(uint32_t(f.Color())));
    setPalette(pal);
    setPlainText(editText(memo.ObjectText()));
    // With all text selected, the first keystroke replaces the whole memo text.
    selectAll();
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        changed_ = true;
        grow();
    });
}

QString TInplaceMemo::MemoText() const {
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void TInplaceMemo::grow() {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        widest = std::max(widest, metrics.horizontalAdvance(b.text()));
    const int lines = document()->blockCount();
    // Each line gets 3 pixels of slack and the box gets 4 more, so three lines of height 15 want 3
    // * 18 + 4 = 58 pixels; the resize below only ever enlarges the box.
    const int wantHeight = lines * (lineHeight_ + 3) + 4;
    const int wantWidth = widest + 6;
    if (wantHeight > height() || wantWidth > width()) {
        resize(std::max(width(), wantWidth), std::max(height(), wantHeight));
        grown_ = true;
    }
}

void TInplaceMemo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (OnFinished)
            OnFinished(TbwkInplaceEnd::Discard);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// A press of any button ends editing with Apply, and the press is not handed to the text edit.
void TInplaceMemo::mousePressEvent(QMouseEvent* event) {
    if (OnFinished)
        OnFinished(TbwkInplaceEnd::Apply);
}

} // namespace bw::designer
