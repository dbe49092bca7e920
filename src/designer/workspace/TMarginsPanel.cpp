/*
 * Paints the sheet behind the workspace widget and passes the sheet's mouse input on to that
 * widget. The panel covers the whole page, and paintEvent draws the dotted margin line one pixel
 * outside the workspace's geometry. Each mouse handler goes through forward(), which shifts the
 * position by the workspace's offset and sends a copy of the event straight to the workspace.
 */
#include "designer/workspace/TMarginsPanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace bw::designer {

TMarginsPanel::TMarginsPanel(QWidget& workspace, std::function<QColor()> pageColor, QWidget* parent)
    : QWidget(parent), workspace_(workspace), pageColor_(std::move(pageColor)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMarginsPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    // Because the panel paints opaquely, every pixel is filled here; the window colour stays
    // visible only in the one-pixel strip along the right and bottom that carries the shadow.
    p.fillRect(r, workspace_.palette().color(QPalette::Window));
    p.fillRect(r.adjusted(0, 0, -1, -1), pageColor_());
    // The sheet: frame, shadow along right and bottom, grey corner pixels.
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.drawRect(r.adjusted(0, 0, -2, -2));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(r.right(), r.top() + 2, r.right(), r.bottom());
    p.drawLine(r.left() + 2, r.bottom(), r.right(), r.bottom());
    p.drawPoint(r.topLeft());
    p.drawPoint(r.right() - 1, r.top());
    p.drawPoint(r.left(), r.bottom() - 1);
    // The margins, just outside the workspace.
    const QRect inner = workspace_.geometry().adjusted(-1, -1, 0, 0);
    QPen dotted(QColor(0xC0, 0xC0, 0xC0));
    dotted.setStyle(Qt::DotLine);
    p.setPen(dotted);
    p.drawRect(inner);
}

void TMarginsPanel::forward(QMouseEvent* event) {
    // A press at (30, 40) on the panel with the workspace at (20, 25) reaches the workspace at
    // (10, 15), and points in the margins get negative coordinates.
    const QPointF local = event->position() - QPointF(workspace_.pos());
    QMouseEvent translated(event->type(), local, event->scenePosition(), event->globalPosition(),
                           event->button(), event->buttons(), event->modifiers());
    // sendEvent delivers the event at once, so the workspace handles it before this handler
    // returns.
    QApplication::sendEvent(&workspace_, &translated);
}

void TMarginsPanel::mousePressEvent(QMouseEvent* event) {
    forward(event);
}

void TMarginsPanel::mouseMoveEvent(QMouseEvent* event) {
    forward(event);
}

void TMarginsPanel::mouseReleaseEvent(QMouseEvent* event) {
    forward(event);
}

void TMarginsPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    forward(event);
}

} // namespace bw::designer
