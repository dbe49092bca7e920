/*
 * Implements the flat button. Each property setter repaints, and state() folds the enabled,
 * press-tracking and group-down flags into one of four states. paintEvent() chooses the
 * background, bevel, focus frame, glyph cell and caption position from that state. When a grouped
 * button (nonzero groupIndex) goes down, updateExclusive() raises the other down buttons of that
 * group among the parent's direct children. Mouse release inside, Space and Enter on a default
 * button all go through clicked_(). It toggles the group state, closes a QDialog window with
 * modalResult, then calls QAbstractButton::click().
 */
#include "controls/TFlatButton.h"

#include "controls/FlatColors.h"
#include "platform/SystemColors.h"

#include <QApplication>
#include <QBitmap>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <set>

namespace bw::controls {

using platform::colorBtnHighlight;
using platform::colorBtnShadow;
using platform::systemColor;
using platform::toQColor;

// One timer for all buttons, alive while any button exists: every 100 ms it checks that a
// button that believes the mouse is inside still has it, so a missed leave never leaves a button
// painted as hovered.
class FlatButtonHoverTimer {
public:
    // The timer is created with the first button and started at once. checkMouse() only repaints,
    // so the set is never changed while the lambda walks it.
    static void add(TFlatButton* b) {
        buttons().insert(b);
        if (!timer()) {
            timer() = new QTimer;
            timer()->setInterval(100);
            QObject::connect(timer(), &QTimer::timeout, [] {
                for (TFlatButton* button : buttons())
                    button->checkMouse();
            });
            timer()->start();
        }
    }
    // The timer is deleted with the last button; a later add() creates a new one.
    static void remove(TFlatButton* b) {
        buttons().erase(b);
        if (buttons().empty() && timer()) {
            delete timer();
            timer() = nullptr;
        }
    }
    static bool running() { return timer() != nullptr; }

private:
    // Function-local statics, created on first use.
    static std::set<TFlatButton*>& buttons() {
        static std::set<TFlatButton*> all;
        return all;
    }
    static QTimer*& timer() {
        static QTimer* t = nullptr;
        return t;
    }
};

TFlatButton::TFlatButton(QWidget* parent) : QAbstractButton(parent) {
    resize(80, 25);
    setFocusPolicy(Qt::StrongFocus);
    // Qt's own hover handling is off; the hover look comes from enter and leave events plus the
    // shared timer.
    setAttribute(Qt::WA_Hover, false);
    FlatButtonHoverTimer::add(this);
}

TFlatButton::~TFlatButton() {
    FlatButtonHoverTimer::remove(this);
}

QSize TFlatButton::sizeHint() const {
    return {80, 25};
}

// Each generated setter ignores an unchanged value and repaints otherwise. None of them touches
// the group state.
#define BW_SETTER(Name, member, Type)                                                              \
    void TFlatButton::Name(Type value) {                                                           \
        if (member == value)                                                                       \
            return;                                                                                \
        member = value;                                                                            \
        update();                                                                                  \
    }
BW_SETTER(setColor, color_, uint32_t)
BW_SETTER(setColorFocused, colorFocused_, uint32_t)
BW_SETTER(setColorDown, colorDown_, uint32_t)
BW_SETTER(setColorBorder, colorBorder_, uint32_t)
BW_SETTER(setColorHighLight, colorHighLight_, uint32_t)
BW_SETTER(setColorShadow, colorShadow_, uint32_t)
BW_SETTER(setTransparentMode, transparentMode_, TransparentMode)
BW_SETTER(setUseAdvColors, useAdvColors_, bool)
BW_SETTER(setAdvColorFocused, advColorFocused_, int)
BW_SETTER(setAdvColorDown, advColorDown_, int)
BW_SETTER(setAdvColorBorder, advColorBorder_, int)
BW_SETTER(setHasFocusFrame, hasFocusFrame_, bool)
BW_SETTER(setGlyphLayout, layout_, ButtonLayout)
BW_SETTER(setMargin, margin_, int)
BW_SETTER(setSpacing, spacing_, int)
#undef BW_SETTER

void TFlatButton::setDefault(bool on) {
    // Any filter on the window is removed first and reinstalled only when turning on. No filter is
    // installed when the button is its own window.
    if (default_ == on)
        return;
    default_ = on;
    if (window())
        window()->removeEventFilter(this);
    if (on && window() != this)
        window()->installEventFilter(this);
    update();
}

void TFlatButton::setAllowAllUp(bool on) {
    // No repaint and no early return. The value is copied to siblings already in the same nonzero
    // group; buttons that join later keep their own value.
    allowAllUp_ = on;
    // Group members share AllowAllUp.
    if (groupIndex_ != 0 && parentWidget()) {
        for (TFlatButton* b :
             parentWidget()->findChildren<TFlatButton*>(Qt::FindDirectChildrenOnly)) {
            if (b != this && b->groupIndex_ == groupIndex_)
                b->allowAllUp_ = on;
        }
    }
}

void TFlatButton::setGroupIndex(int index) {
    if (groupIndex_ == index)
        return;
    groupIndex_ = index;
    updateExclusive();
    update();
}

// Ungrouped buttons are forced up. Without AllowAllUp, setDown(false) on the down member is
// refused; only another member going down, through updateExclusive(), raises it.
void TFlatButton::setDown(bool down) {
    if (groupIndex_ == 0)
        down = false;
    if (down_ == down)
        return;
    if (down_ && !allowAllUp_)
        return; // the one down button of a group stays down until another goes down
    down_ = down;
    if (down)
        updateExclusive();
    update();
}

void TFlatButton::updateExclusive() {
    // Only direct children of the same parent are scanned. Other members are raised by writing
    // down_ directly, so setDown()'s AllowAllUp guard does not apply to them.
    if (groupIndex_ == 0 || !down_ || !parentWidget())
        return;
    for (TFlatButton* b : parentWidget()->findChildren<TFlatButton*>(Qt::FindDirectChildrenOnly)) {
        if (b != this && b->groupIndex_ == groupIndex_ && b->down_) {
            b->down_ = false;
            b->update();
        }
    }
}

void TFlatButton::setGlyph(const QPixmap& glyph) {
    glyph_ = glyph;
    // The cell count is taken from the strip's shape when its width is a whole multiple of its
    // height. 64x16 gives 4 cells. 80x16 gives 5, which is out of range, and 50x16 is not a
    // multiple, so both keep the previous numGlyphs_.
    if (!glyph.isNull() && glyph.height() > 0 && glyph.width() % glyph.height() == 0) {
        const int n = glyph.width() / glyph.height();
        if (n >= 1 && n <= 4)
            numGlyphs_ = n;
    }
    update();
}

void TFlatButton::setNumGlyphs(int n) {
    // Clamped to 1–4: 0 becomes 1 and 9 becomes 4.
    numGlyphs_ = std::clamp(n, 1, 4);
    update();
}

TFlatButton::State TFlatButton::state() const {
    // The checks run in priority order. Down lasts only while the press is held inside, so a held
    // press dragged out shows Exclusive or Up.
    if (!isEnabled())
        return State::Disabled;
    if (pressed_ && dragInside_)
        return State::Down;
    if (down_)
        return State::Exclusive;
    return State::Up;
}

// Every stored colour passes through here before it is painted.
QColor TFlatButton::effective(uint32_t c) const {
    return toQColor(c);
}

// Runs every 100 ms from the shared timer, but only while the button believes the mouse is inside.
// Hover clears once the button is hidden or the cursor is outside its rectangle.
void TFlatButton::checkMouse() {
    if (!mouseInControl_)
        return;
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (!isVisible() || !rect().contains(p))
        setMouseInControl(false);
}

void TFlatButton::setMouseInControl(bool in) {
    if (mouseInControl_ == in)
        return;
    mouseInControl_ = in;
    update();
}

void TFlatButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    // A disabled button takes no hover on enter.
    if (isEnabled())
        setMouseInControl(true);
}

void TFlatButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setMouseInControl(false);
}

void TFlatButton::mousePressEvent(QMouseEvent* event) {
    // Other buttons and disabled controls ignore the event so the parent can take it. Focus is
    // taken only when the policy includes click focus, which StrongFocus does.
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    pressed_ = true;
    dragInside_ = true;
    update();
}

void TFlatButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    pressed_ = false;
    // Releasing outside the rectangle ends the press without a click.
    const bool inside = rect().contains(event->position().toPoint());
    dragInside_ = false;
    update();
    if (inside)
        clicked_();
}

void TFlatButton::keyPressEvent(QKeyEvent* event) {
    // Space clicks on the press itself and ignores auto-repeat. A Space press is not passed on to
    // QAbstractButton.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        clicked_();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

bool TFlatButton::eventFilter(QObject* watched, QEvent* event) {
    // A default button clicks on Enter anywhere in its window.
    if (default_ && watched == window() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && isEnabled() &&
            isVisible()) {
            clicked_();
            return true;
        }
    }
    return QAbstractButton::eventFilter(watched, event);
}

void TFlatButton::clicked_() {
    if (!isEnabled())
        return;
    // Within a group, a down button with AllowAllUp goes up, a down button without it stays down,
    // and an up button goes down and raises the others. Ungrouped buttons skip this.
    if (groupIndex_ != 0) {
        if (down_ && allowAllUp_) {
            down_ = false;
        } else if (!down_) {
            down_ = true;
            updateExclusive();
        }
        update();
    }
    // The dialog receives its result before click() runs, so click handlers run after done().
    if (modalResult_ != 0) {
        if (auto* dialog = qobject_cast<QDialog*>(window()))
            dialog->done(modalResult_);
    }
    click();
}

void TFlatButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // Disabling drops hover and any held press, so re-enabling does not show a stale look.
        if (!isEnabled()) {
            mouseInControl_ = false;
            pressed_ = false;
        }
        update();
    }
}

QPixmap TFlatButton::glyphFor(State state) const {
    if (glyph_.isNull())
        return {};
    // Cells are width / numGlyphs wide, and the state's enum value picks the cell. With 2 cells,
    // Up uses 0, Disabled 1, and Down (2) and Exclusive (3) fall back to 0. Only a disabled button
    // with a single cell is embossed.
    const int w = glyph_.width() / numGlyphs_;
    int index = static_cast<int>(state);
    const bool emboss = state == State::Disabled && numGlyphs_ < 2;
    if (index >= numGlyphs_)
        index = 0;
    QImage image = glyph_.copy(index * w, 0, w, glyph_.height())
                       .toImage()
                       .convertToFormat(QImage::Format_ARGB32);
    // The bottom-left pixel's colour is transparent.
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The colour key is compared on RGB only; matching pixels become fully transparent
            // (0).
            if ((line[x] & 0xFFFFFF) == (transparent & 0xFFFFFF))
                line[x] = 0;
        }
    }
    if (!emboss)
        return QPixmap::fromImage(image);
    // Embossed grey copy: highlight offset by one pixel under a shadow silhouette.
    QImage result(image.width() + 1, image.height() + 1, QImage::Format_ARGB32);
    result.fill(0);
    const QRgb highlight = toQColor(systemColor(colorBtnHighlight)).rgb();
    const QRgb shadow = toQColor(systemColor(colorBtnShadow)).rgb();
    for (int pass = 0; pass < 2; ++pass) {
        const int offset = pass == 0 ? 1 : 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                // Dark pixels of the image form the silhouette.
                if (qAlpha(px) && qGray(px) < 192)
                    result.setPixel(x + offset, y + offset, pass == 0 ? highlight : shadow);
            }
        }
    }
    return QPixmap::fromImage(result);
}

void TFlatButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const State st = state();
    const QRect r = rect();
    // A disabled button never counts as hovered.
    const bool hovered = mouseInControl_ && st != State::Disabled;

    QColor face = effective(color_);
    QColor focused = effective(colorFocused_);
    QColor downColor = effective(colorDown_);
    QColor border = effective(colorBorder_);
    // The advanced colours all derive from the face: focused raised, down lowered by advColorDown,
    // and the border darkened.
    if (useAdvColors_) {
        focused = advancedFocusedColor(face, advColorFocused_);
        downColor = withLightnessDelta(face, -advColorDown_);
        border = advancedBorderColor(face, advColorBorder_);
    }
    QColor background;
    // Exclusive behaves like Up except that its resting background is the down colour.
    switch (st) {
    case State::Up:
        background = hovered ? focused : face;
        break;
    case State::Disabled:
        background = face;
        break;
    case State::Down:
        background = downColor;
        break;
    case State::Exclusive:
        background = hovered ? focused : downColor;
        break;
    }
    // tmNotFocused leaves the background unfilled only while not hovered; an unfilled button shows
    // its parent through.
    const bool transparent = transparentMode_ == TransparentMode::tmAlways ||
                             (transparentMode_ == TransparentMode::tmNotFocused && !hovered);
    if (!transparent)
        p.fillRect(r, background);

    // Border.
    const QColor highlight = effective(colorHighLight_);
    const QColor shadow = effective(colorShadow_);
    auto bevel = [&](const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        p.setPen(bottomRight);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    };
    // Down and Exclusive draw a sunken bevel (shadow on the top and left), hover draws a raised
    // one, and a default button adds an inner rectangle for a two-pixel border.
    if (st == State::Disabled) {
        bevel(border, border);
    } else if (st == State::Down || st == State::Exclusive) {
        bevel(shadow, highlight);
    } else if (hovered) {
        bevel(highlight, shadow);
    } else if (default_) {
        bevel(border, border);
        p.setPen(border);
        p.drawRect(r.adjusted(1, 1, -2, -2));
    } else {
        bevel(border, border);
    }

    // The dotted frame follows hover, not keyboard focus, inset by 3 pixels. The style option is
    // used only for its rectangle.
    if (hasFocusFrame_ && hovered) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = r.adjusted(3, 3, -3, -3);
        QPen pen(QColor(Qt::black), 1, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(option.rect.adjusted(0, 0, -1, -1));
    }

    // Glyph and caption, as bitmap buttons lay them out.
    const QPixmap glyph = glyphFor(st);
    const QFontMetrics fm(font());
    const QString caption = text();
    QSize textSize =
        caption.isEmpty() ? QSize() : fm.size(Qt::TextShowMnemonic | Qt::TextSingleLine, caption);
    const QSize glyphSize = glyph.isNull() ? QSize() : glyph.deviceIndependentSize().toSize();
    const QSize client = r.size();
    int spacing = (glyph.isNull() || caption.isEmpty()) ? 0 : spacing_;
    QPoint glyphPos, textPos;
    const bool horizontal =
        layout_ == ButtonLayout::blGlyphLeft || layout_ == ButtonLayout::blGlyphRight;
    if (horizontal) {
        // The +1 rounds the centring up: a client height of 25 and a text height of 16 give (25 -
        // 16 + 1) / 2 = 5.
        glyphPos.setY((client.height() - glyphSize.height() + 1) / 2);
        textPos.setY((client.height() - textSize.height() + 1) / 2);
    } else {
        glyphPos.setX((client.width() - glyphSize.width() + 1) / 2);
        textPos.setX((client.width() - textSize.width() + 1) / 2);
    }
    int margin = margin_;
    // A negative margin centres the whole glyph, spacing and text block. Width 80 with a 16-pixel
    // glyph, 4 spacing and 30 of text gives (80 - 50 + 1) / 2 = 15.
    if (margin < 0) {
        const int total = horizontal ? glyphSize.width() + spacing + textSize.width()
                                     : glyphSize.height() + spacing + textSize.height();
        margin = ((horizontal ? client.width() : client.height()) - total + 1) / 2;
    }
    switch (layout_) {
    case ButtonLayout::blGlyphLeft:
        glyphPos.setX(margin);
        textPos.setX(glyphPos.x() + glyphSize.width() + spacing);
        break;
    case ButtonLayout::blGlyphRight:
        glyphPos.setX(client.width() - margin - glyphSize.width());
        textPos.setX(glyphPos.x() - spacing - textSize.width());
        break;
    case ButtonLayout::blGlyphTop:
        glyphPos.setY(margin);
        textPos.setY(glyphPos.y() + glyphSize.height() + spacing);
        break;
    case ButtonLayout::blGlyphBottom:
        glyphPos.setY(client.height() - margin - glyphSize.height());
        textPos.setY(glyphPos.y() - spacing - textSize.height());
        break;
    }
    // Pressed and down buttons shift the glyph and caption one pixel down and right.
    const QPoint offset = (st == State::Down || st == State::Exclusive) ? QPoint(1, 1) : QPoint();
    if (!glyph.isNull())
        p.drawPixmap(glyphPos + offset, glyph);
    if (!caption.isEmpty()) {
        const QRect box(textPos + offset, textSize);
        const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
        // Disabled captions are drawn in highlight one pixel down and right, then in shadow on
        // top, matching the embossed glyph.
        if (st == State::Disabled) {
            p.setPen(toQColor(systemColor(colorBtnHighlight)));
            p.drawText(box.translated(1, 1), flags, caption);
            p.setPen(toQColor(systemColor(colorBtnShadow)));
            p.drawText(box, flags, caption);
        } else {
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(box, flags, caption);
        }
    }
}

} // namespace bw::controls
