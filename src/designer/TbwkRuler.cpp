/*
 * Works out and draws the scale of a ruler beside the designer's page. RulerMarks turns units,
 * scale and a length into a list of ticks and labels by stepping one small division at a time.
 * paintEvent then derives that length, the widest label and the pixel origin from the ruler's
 * state, and maps each mark onto the widget, skipping marks before Offset. Each setter stores its
 * value and schedules a repaint, so the setters may be called in any order. A left-button press
 * followed by a move past the drag distance starts a guide drag.
 */
#include "designer/TbwkRuler.h"

#include "core/Numbers.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "platform/Fonts.h"
#include "platform/SystemColors.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace bw::designer {

using namespace bw::numbers;

namespace {

// How many small divisions lie between labels and between middle ticks.
struct Periods {
    int label, middle;
};

// Pixels are labelled every 100 divisions, with a middle tick at 50. The other units count tenths,
// labelled every 10 with a middle tick at 5.
Periods periodsOf(TbwkRulerUnits units) {
    return units == TbwkRulerUnits::ruPixels ? Periods{100, 50} : Periods{10, 5};
}

// Pixels per small division. It is bw01cm or bw01in times scale, a tenth of bw1CharY or bw1CharX
// times scale, or the scale itself for pixels; characters take bw1CharY only on a vertical ruler.
double stepOf(TbwkRulerUnits units, Qt::Orientation orientation, double scale) {
    switch (units) {
    case TbwkRulerUnits::ruCM:
        return bw01cm * scale;
    case TbwkRulerUnits::ruInches:
        return bw01in * scale;
    case TbwkRulerUnits::ruChars:
        return (orientation == Qt::Vertical ? bw1CharY : bw1CharX) * scale / 10;
    case TbwkRulerUnits::ruPixels:
        return scale;
    }
    return scale;
}

} // namespace

QList<TbwkRulerMark> RulerMarks(TbwkRulerUnits units, Qt::Orientation orientation, double scale,
                                double length, int labelWidth) {
    QList<TbwkRulerMark> marks;
    const double s = stepOf(units, orientation, scale);
    // A zero, negative or NaN step would never pass length, so no marks are made.
    if (!(s > 0))
        return marks;
    const Periods p = periodsOf(units);
    int labelPeriod = p.label;
    // Each pass is one small division at n * s pixels; n = 0 is the origin.
    for (int n = 0; n * s < length; ++n) {
        int tick = 0;
        if (n == 0)
            tick = 0;
        else if (n % p.label == 0)
            tick = 6;
        else if (n % p.middle == 0)
            tick = 4;
        else if (units != TbwkRulerUnits::ruPixels)
            tick = 2;
        // Fine ticks go when a label period spans under 41 pixels, and middle ticks go under 21.
        // Example: pixels at scale 0.15 give 100 * 0.15 = 15 pixels, so only labels and 6-pixel
        // ticks remain.
        if ((tick == 2 && p.label * s < 41) || (tick == 4 && p.label * s < 21))
            tick = 0;
        if (tick == 6) {
            // Labels thin to every 2nd or 4th period when the widest label passes 0.7 or 1.5 times
            // a period's width. The result depends only on fixed inputs, so it is the same at each
            // label tick. Example: pixels at scale 1 with labelWidth 20 stay at 100, since 20 <
            // 70; at scale 0.15 with labelWidth 30, 30 > 22.5 gives 400.
            labelPeriod = labelWidth > 1.5 * p.label * s   ? 4 * p.label
                          : labelWidth > 0.7 * p.label * s ? 2 * p.label
                                                           : p.label;
        }
        const double at = n * s;
        // n = 0 is always labelled 0. A label replaces the tick at its place; tenth units print
        // whole units, so n = 20 in centimetres writes 2.
        if (n % labelPeriod == 0) {
            const int number = units == TbwkRulerUnits::ruPixels ? n : n / 10;
            marks.append({at, 0, number});
        } else if (tick > 0) {
            marks.append({at, tick, -1});
        }
    }
    return marks;
}

TbwkRuler::TbwkRuler(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation) {
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TbwkRuler::SetOffset(int value) {
    offset_ = value;
    update();
}

void TbwkRuler::SetScale(double value) {
    // Non-positive or non-finite scales are ignored, and the last valid scale stays.
    if (value > 0 && std::isfinite(value)) {
        scale_ = value;
        update();
    }
}

void TbwkRuler::SetStart(int value) {
    start_ = value;
    update();
}

void TbwkRuler::SetUnits(TbwkRulerUnits value) {
    units_ = value;
    update();
}

void TbwkRuler::SetPosition(double value) {
    position_ = value;
    update();
}

void TbwkRuler::SetSize(int value) {
    size_ = value;
    update();
}

double TbwkRuler::step() const {
    return stepOf(units_, orientation_, scale_);
}

void TbwkRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool vertical = orientation_ == Qt::Vertical;
    p.fillRect(rect(),
               bw::platform::toQColor(bw::platform::systemColor(bw::platform::colorBtnFace)));
    const int extent = vertical ? height() : width();
    // With no Size the page's band runs to the widget's end; otherwise it ends Size pixels past
    // Offset.
    const int end = size_ > 0 ? offset_ + size_ : extent;
    const QColor window =
        bw::platform::toQColor(bw::platform::systemColor(bw::platform::colorWindow));
    if (vertical)
        p.fillRect(QRect(QPoint(3, offset_), QPoint(width() - 6, end - 1)), window);
    else
        p.fillRect(QRect(QPoint(offset_, 3), QPoint(end - 1, height() - 6)), window);

    QFont font =
        bw::platform::fontFromHeight(QStringLiteral("Arial"), -int(std::lround(7 * 96.0 / 72)));
    p.setFont(font);
    const double s = step();
    // The scale is laid out from the page's start, so its length includes the Start pixels
    // scrolled out of view; those marks are skipped below.
    const double length = (size_ > 0 ? size_ : extent) + start_;
    const bool tenths = units_ != TbwkRulerUnits::ruPixels;
    // This is the width of the largest number the scale can reach. RulerMarks uses it to decide
    // how far the labels thin out; with no step it is 0.
    const int widest = s > 0 ? p.fontMetrics().horizontalAdvance(QString::number(
                                   (int(std::lround(length / s)) + start_) / (tenths ? 10 : 1)))
                             : 0;
    // Marks are counted from the page's start, so shifting by -Start scrolls the scale. Characters
    // are also moved on by half a character.
    double origin = offset_ - start_;
    if (units_ == TbwkRulerUnits::ruChars)
        origin += std::lround((vertical ? bw1CharY : bw1CharX) * scale_ * 0.5);
    p.setPen(Qt::black);
    for (const TbwkRulerMark& mark : RulerMarks(units_, orientation_, scale_, length, widest)) {
        // Marks before Offset lie in the scrolled-out part and are not drawn.
        if (offset_ > origin + mark.position)
            continue;
        const int at = int(std::lround(mark.position) + origin);
        if (mark.label >= 0) {
            const QString text = QString::number(mark.label);
            const int w = p.fontMetrics().horizontalAdvance(text);
            if (vertical) {
                p.save();
                // The label is turned to read upward and is centred on its mark by shifting it
                // down half its width before the rotation.
                p.translate(width() - p.fontMetrics().height() - 6, at + w / 2 + 1);
                p.rotate(-90);
                p.drawText(0, p.fontMetrics().ascent(), text);
                p.restore();
            } else {
                p.drawText(at - w / 2 + 1, 4 + p.fontMetrics().ascent(), text);
            }
            continue;
        }
        // The gap from the edge shrinks as ticks grow, so every tick is centred on the same line:
        // a 6-pixel tick starts 6 pixels in, a 4-pixel tick at 7 and a 2-pixel tick at 8.
        const int from = (13 - mark.tick) / 2 + 3;
        if (vertical)
            p.drawLine(width() - from - mark.tick, at, width() - from - 1, at);
        else
            p.drawLine(at, height() - from - mark.tick, at, height() - from - 1);
    }
    // The marker of the mouse or selection position.
    const double marker = position_ * s * (tenths ? 10 : 1);
    // Position is in whole units while s counts tenths, hence the factor 10: 2.5 cm lies 25
    // divisions from the origin. The marker is hidden when it falls before Offset.
    if (!(offset_ > origin + marker)) {
        const int at = int(std::lround(marker) + origin);
        if (vertical)
            p.drawLine(3, at, 15, at);
        else
            p.drawLine(at, 3, at, 15);
    }
}

void TbwkRuler::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms a drag; any other button disarms it.
    pressed_ = event->button() == Qt::LeftButton;
    pressAt_ = event->position().toPoint();
}

void TbwkRuler::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - pressAt_).manhattanLength() <
            QApplication::startDragDistance())
        return;
    // The drag is disarmed first so one press starts at most one drag. exec blocks until the drop
    // ends.
    pressed_ = false;
    // A drag from the ruler lays a guide where it is dropped on the page.
    auto* data = new QMimeData;
    data->setData(kGuideMime, orientation_ == Qt::Vertical ? "v" : "h");
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

} // namespace bw::designer
