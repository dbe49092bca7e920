#include "designer/TbwkScrollBox.h"

#include "designer/TbwkDesignerWorkspace.h"

#include <QApplication>
#include <QKeyEvent>

namespace bw::designer {

TbwkScrollBox::TbwkScrollBox(QWidget* parent) : QScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setWidgetResizable(false);
}

void TbwkScrollBox::passOn(QKeyEvent* event) {
    if (!widget())
        return;
    // The workspace lies on its margins panel inside the content.
    for (TbwkDesignerWorkspace* child : widget()->findChildren<TbwkDesignerWorkspace*>()) {
        if (child->isVisible()) {
            QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                           event->isAutoRepeat(), ushort(event->count()));
            QApplication::sendEvent(child, &copy);
        }
    }
}

void TbwkScrollBox::keyPressEvent(QKeyEvent* event) {
    passOn(event);
}

void TbwkScrollBox::keyReleaseEvent(QKeyEvent* event) {
    passOn(event);
}

} // namespace bw::designer
