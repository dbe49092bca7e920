/*
 * Resolves the frame colours of the flat edit and memo and paints their 3-pixel frame. When
 * useAdvColors is on, flat() feeds focused() and border(), so both follow the parent's window
 * colour while parentColor is set. Each setter stores its value and calls the subclass's
 * updateLook(). setColorFlat() also turns parentColor off so the explicit colour takes effect.
 */
#include "controls/FlatFrame.h"

#include "controls/FlatColors.h"
#include "platform/SystemColors.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace bw::controls {

QColor FlatFrameColors::flat(const QWidget* control) const {
    // Without a parent widget, colorFlat is used even when parentColor is set.
    if (parentColor && control->parentWidget())
        return control->parentWidget()->palette().color(QPalette::Window);
    return platform::toQColor(colorFlat);
}

QColor FlatFrameColors::focused(const QWidget* control) const {
    if (useAdvColors)
        return advancedFocusedColor(flat(control), advColorFocused);
    return platform::toQColor(colorFocused);
}

QColor FlatFrameColors::border(const QWidget* control) const {
    if (useAdvColors)
        return advancedBorderColor(flat(control), advColorBorder);
    return platform::toQColor(colorBorder);
}

void paintFlatFrame(QPainter& painter, const QRect& rect, const QColor& border,
                    const QColor& background) {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(border);
    // A 1-pixel pen draws a rectangle one pixel wider and taller, hence the -1. The two background
    // lines are inset by 1 and 2 pixels, which makes up the 3-pixel flatFrameWidth.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(background);
    painter.drawRect(rect.adjusted(1, 1, -2, -2));
    painter.drawRect(rect.adjusted(2, 2, -3, -3));
    painter.restore();
}

void FlatFramedControl::setColorFlat(uint32_t c) {
    colors_.colorFlat = c;
    colors_.parentColor = false;
    updateLook();
}

void FlatFramedControl::setColorFocused(uint32_t c) {
    colors_.colorFocused = c;
    updateLook();
}

void FlatFramedControl::setColorBorder(uint32_t c) {
    colors_.colorBorder = c;
    updateLook();
}

void FlatFramedControl::setParentColor(bool on) {
    colors_.parentColor = on;
    updateLook();
}

void FlatFramedControl::setUseAdvColors(bool on) {
    colors_.useAdvColors = on;
    updateLook();
}

// Calls updateLook() even when the value did not change.
void FlatFramedControl::setMouseInControl(bool in) {
    mouseInControl_ = in;
    updateLook();
}

bool hoverCounts(const QWidget* control, bool (*sameKind)(const QWidget*)) {
    // With no active window, hover never counts. Otherwise it counts unless focus sits on another
    // widget that sameKind accepts; focus on this control, on nothing, or on another kind of
    // widget all count.
    if (!QApplication::activeWindow())
        return false;
    const QWidget* focused = QApplication::focusWidget();
    return !(focused && focused != control && sameKind(focused));
}

} // namespace bw::controls
