#include "designer/TbwkScrollBox.h"

#include "designer/workspace/TbwkDesignerWorkspace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

namespace bw::designer {

TbwkScrollBox::TbwkScrollBox(QWidget* parent) : QScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setWidgetResizable(false);
}

void TbwkScrollBox::passOn(QKeyEvent* event) {
    // A key the workspace leaves comes back up here: it is not passed down again.
    if (!widget() || passing_)
        return;
    const QScopedValueRollback passing(passing_, true);
    // The workspace lies on its margins panel inside the content.
    for (TbwkDesignerWorkspace* child : widget()->findChildren<TbwkDesignerWorkspace*>()) {
        if (child->isVisible()) {
            QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                           event->isAutoRepeat(), ushort(event->count()));
            QApplication::sendEvent(child, &copy);
        }
    }
}

void TbwkScrollBox::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y() / 120;
    verticalScrollBar()->setValue(verticalScrollBar()->value() - notches * 16);
    event->accept();
}

void TbwkScrollBox::keyPressEvent(QKeyEvent* event) {
    passOn(event);
}

void TbwkScrollBox::keyReleaseEvent(QKeyEvent* event) {
    passOn(event);
}

} // namespace bw::designer
