/*
 * A frameless line edit that paints its own flat frame, switches its background between the
 * focused and flat colours as it gains or loses the active look, shows a hint label while empty
 * and at rest, and keeps a caption label (the ticket) beside it. The ticket lives in the edit's
 * parent rather than in the edit, so the edit repositions it through placeTicket whenever it
 * moves, resizes, shows, hides or changes parent, and the ticket asks again when its own size
 * changes. updateLook is the one place that recomputes the background and the hint's visibility;
 * text, focus, resize, palette and font changes all call it.
 */
#include "controls/TFlatEdit.h"

#include <QKeyEvent>
#include <QPainter>

namespace bw::controls {

// Parented to the edit's parent so it can sit outside the edit's rectangle; setBuddy lets the
// ticket's accelerator move focus to the edit.
TFlatTicket::TFlatTicket(TFlatEdit* edit) : QLabel(edit->parentWidget()), edit_(edit) {
    setBuddy(edit);
    setAutoFillBackground(true);
}

void TFlatTicket::setTransparent(bool on) {
    transparent_ = on;
    // With auto-fill off the parent's background shows through the label.
    setAutoFillBackground(!on);
    update();
}

void TFlatTicket::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    // A click on the ticket of a disabled edit does nothing beyond QLabel's own handling.
    if (edit_ && edit_->isEnabled())
        edit_->setFocus(Qt::MouseFocusReason);
}

void TFlatTicket::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // A new ticket size changes its offset for left and centred placement, so the position is
    // worked out again.
    if (edit_)
        edit_->placeTicket();
}

namespace {
bool isFlatEdit(const QWidget* w) {
    return qobject_cast<const TFlatEdit*>(w) != nullptr;
}
} // namespace

TFlatEdit::TFlatEdit(QWidget* parent) : QLineEdit(parent) {
    // The native frame is off and the margins reserve flatFrameWidth on each side for the frame
    // that paintEvent draws.
    setFrame(false);
    setContentsMargins(flatFrameWidth, flatFrameWidth, flatFrameWidth, flatFrameWidth);
    setAttribute(Qt::WA_Hover, false);
    ticket_ = new TFlatTicket(this);
    placeholder_ = new QLabel(this);
    // Clicks pass through the hint to the edit underneath.
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    placeholder_->hide();
    connect(this, &QLineEdit::textChanged, this, [this] { updateLook(); });
    updateLook();
}

TFlatEdit::~TFlatEdit() {
    // The ticket is a child of the parent, not of this edit, so Qt does not free it with the edit;
    // if the parent already freed it, the QPointer is null and the delete does nothing.
    delete ticket_.data();
}

void TFlatEdit::setTicketPosition(TicketPosition position) {
    ticketPosition_ = position;
    placeTicket();
}

void TFlatEdit::setTicketSpace(int space) {
    ticketSpace_ = space;
    placeTicket();
}

void TFlatEdit::setHint(const QString& hint) {
    hint_ = hint;
    setToolTip(hint);
    placeholder_->setText(hint);
    updateLook();
}

bool TFlatEdit::activeLook() const {
    return hasFocus() || (mouseInControl_ && hoverCounts(this, isFlatEdit));
}

bool TFlatEdit::placeholderVisible() const {
    return !placeholder_->isHidden();
}

void TFlatEdit::placeTicket() {
    if (!ticket_)
        return;
    if (ticket_->parentWidget() != parentWidget())
        ticket_->setParent(parentWidget());
    const QRect e = geometry();
    const QSize t = ticket_->size();
    QPoint pos;
    switch (ticketPosition_) {
    case poLeft:
        // Example: edit at (100,50) sized 120x24, ticket 40x16, space 3: x = 100-3-40 = 57, y =
        // 50+(24-16)/2 = 54.
        pos = {e.left() - ticketSpace_ - t.width(), e.top() + (e.height() - t.height()) / 2};
        break;
    case poTop:
        pos = {e.left(), e.top() - ticketSpace_ - t.height()};
        break;
    case poRight:
        pos = {e.left() + e.width() + ticketSpace_, e.top() + (e.height() - t.height()) / 2};
        break;
    case poBottom:
        pos = {e.left(), e.top() + e.height() + ticketSpace_};
        break;
    }
    if (ticket_->pos() != pos)
        ticket_->move(pos);
    // Shown whenever the edit would be visible within its parent; an edit without a parent falls
    // back to its own visibility.
    ticket_->setVisible(isVisibleTo(parentWidget()) || (parentWidget() == nullptr && isVisible()));
    // Keeps the ticket above sibling widgets that overlap it.
    ticket_->raise();
}

void TFlatEdit::updateLook() {
    const bool active = activeLook();
    const QColor background = active ? colors_.focused(this) : colors_.flat(this);
    // setPalette raises a PaletteChange, which event() answers with updateLook again; changing
    // only on a real difference ends that loop.
    if (palette().color(QPalette::Base) != background) {
        QPalette pal = palette();
        pal.setColor(QPalette::Base, background);
        setPalette(pal);
    }
    // The hint shows only when the edit is neither focused nor hover-active, the text is empty and
    // a hint is set.
    const bool showHint = !active && text().isEmpty() && !hint_.isEmpty();
    placeholder_->setFont(font());
    // Resized here on each call because event() calls updateLook on every Resize.
    placeholder_->setGeometry(contentsRect().adjusted(2, 0, 0, 0));
    placeholder_->setVisible(showHint);
    update();
}

void TFlatEdit::paintEvent(QPaintEvent* event) {
    // The base class draws the text first; the flat frame is then drawn over its edges.
    QLineEdit::paintEvent(event);
    QPainter p(this);
    const bool active = activeLook();
    const QColor background = active ? colors_.focused(this) : colors_.flat(this);
    paintFlatFrame(p, rect(), colors_.border(this), background);
}

void TFlatEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Entering by keyboard selects the whole text; a click places the cursor instead.
    if (event->reason() != Qt::MouseFocusReason)
        selectAll();
    updateLook();
}

void TFlatEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    updateLook();
}

void TFlatEdit::enterEvent(QEnterEvent* event) {
    QLineEdit::enterEvent(event);
    setMouseInControl(true);
}

void TFlatEdit::leaveEvent(QEvent* event) {
    QLineEdit::leaveEvent(event);
    setMouseInControl(false);
}

bool TFlatEdit::event(QEvent* event) {
    // The base class handles the event first, so geometry and visibility are current before the
    // ticket is placed.
    const bool result = QLineEdit::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        placeTicket();
        if (event->type() == QEvent::Resize)
            updateLook();
        break;
    case QEvent::PaletteChange: // ParentColor follows the parent's colour
    case QEvent::FontChange:
        updateLook();
        break;
    default:
        break;
    }
    return result;
}

} // namespace bw::controls
