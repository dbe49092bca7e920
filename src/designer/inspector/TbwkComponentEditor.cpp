/*
 * Base for the per-class component editors: by default they open no dialog, add no menu items and
 * run none. CreateComponentEditor builds the editor the registry names for an object's class.
 */
#include "designer/inspector/TbwkComponentEditor.h"

#include "designer/DesignerRegistry.h"
#include "report/model/TbwkComponent.h"
#include "report/persist/Resources.h"

#include <QMenu>

namespace bw::designer {

TbwkComponentEditor::TbwkComponentEditor(DesignerContext& designer,
                                         report::TbwkComponent& component)
    : designer_(designer), component_(component) {}

TbwkComponentEditor::~TbwkComponentEditor() = default;

bool TbwkComponentEditor::OpenEditor() {
    return false;
}

bool TbwkComponentEditor::HasEditor() const {
    return false;
}

void TbwkComponentEditor::AddMenuItems(QMenu& menu) {
    // menu_ is set only while addMenuItems runs, so AddMenuItem works only from there; the assert
    // checks this.
    menu_ = &menu;
    addMenuItems();
    menu_ = nullptr;
}

bool TbwkComponentEditor::RunMenuItem(int, bool) {
    return false;
}

void TbwkComponentEditor::addMenuItems() {}

void TbwkComponentEditor::AddMenuItem(const QString& captionResource, int tag, bool checked) {
    Q_ASSERT(menu_);
    if (captionResource == QLatin1String("-")) {
        menu_->addSeparator();
        return;
    }
    // The caption is the resource's text, while the object name keeps the resource name itself.
    QAction* action = menu_->addAction(report::Resources().Get(captionResource));
    action->setObjectName(captionResource);
    action->setCheckable(true);
    action->setChecked(checked);
    action->setData(tag);
}

std::unique_ptr<TbwkComponentEditor> CreateComponentEditor(DesignerContext& designer,
                                                           report::TbwkComponent& component) {
    // No class information or no registered factory gives no editor.
    if (!component.classInfo())
        return nullptr;
    TbwkComponentEditorFactory make = DesignerRegistry().ComponentEditorFor(*component.classInfo());
    return make ? make(designer, component) : nullptr;
}

} // namespace bw::designer
