// The designer window's object inspector, context menu and component editors.
#include "designer/DesignerCaptions.h"
#include "designer/TbwkDesignerFormPrivate.h"

#include "designer/inspector/TbwkComponentEditor.h"
#include "designer/inspector/TbwkInspectorGrid.h"
#include "designer/inspector/TbwkObjectInspector.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkComponent.h"
#include "report/model/TbwkPage.h"
#include "report/views/TbwkPictureCache.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>

namespace bw::designer {

using report::TbwkComponent;

// The inspector goes in the left tool window.
void TbwkDesignerForm::createInspector() {
    QDockWidget& place = ToolWindowPlace(Qt::LeftDockWidgetArea);
    d_->inspector = new TbwkObjectInspector(this);
    place.setWidget(d_->inspector);
    place.show();
    // Edits typed in the inspector repaint the workspace, mark the form modified, and refresh the
    // toolbars. The status-bar position is only refreshed when objects, not the page, are
    // selected.
    d_->inspector->OnModified = [this] {
        d_->workspace->update();
        SetModified(true);
        // The toolbars and the status bar show the values just typed.
        showFormatOfSelection();
        if (!d_->workspace->PageSelected() && !d_->workspace->Selection().isEmpty())
            showPosition(d_->workspace->SelectionRect());
    };
    d_->inspector->OnSelectionChanged = [this](TbwkComponent* object) {
        // Picking the page in the inspector clears the workspace selection, because the page is
        // shown when nothing is selected.
        if (object == currentPage_)
            d_->workspace->Select({});
        else
            d_->workspace->Select({object});
        d_->workspace->SelectionChanged();
    };
}

// With nothing selected the current page is inspected. With no page either, the inspector gets an
// empty list.
void TbwkDesignerForm::inspectSelection() {
    QList<Persistent*> objects;
    for (TbwkComponent* c : d_->workspace->Selection())
        objects.append(c);
    if (objects.isEmpty() && currentPage_)
        objects.append(currentPage_);
    d_->inspector->Inspect(objects);
}

QMenu* TbwkDesignerForm::CreateContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const QList<TbwkComponent*>& selection = d_->workspace->Selection();
    TbwkComponent* first = selection.isEmpty() ? nullptr : selection.first();
    // Only the first selected object gets a component editor, and it decides whether Edit is
    // enabled.
    std::unique_ptr<TbwkComponentEditor> editor =
        first ? CreateComponentEditor(*this, *first) : nullptr;

    QAction* edit = menu->addAction(DesignerCaption(QStringLiteral("EditEdit")));
    edit->setObjectName(QStringLiteral("EditEdit"));
    edit->setEnabled(editor && editor->HasEditor());
    if (edit->isEnabled())
        menu->setDefaultAction(edit);
    connect(edit, &QAction::triggered, this, [this] { command([this] { EditSelection(); }); });
    // Add Child Band is offered for bands other than column footers and overlays.
    const bool childBand = first && dynamic_cast<report::TbwkBand*>(first) &&
                           !first->inheritsFrom("TbwkColumnFooter") &&
                           !first->inheritsFrom("TbwkOverlay");
    if (QAction* add = Command(QStringLiteral("AddChildBand")); add && childBand)
        menu->addAction(add);

    // The editor's items go into a local menu that is destroyed at the end of this block. Each
    // item is copied onto the context menu, with its text, name, check state and data kept.
    if (editor) {
        QMenu items;
        editor->AddMenuItems(items);
        if (!items.actions().isEmpty()) {
            menu->addSeparator();
            for (QAction* item : items.actions()) {
                if (item->isSeparator()) {
                    menu->addSeparator();
                    continue;
                }
                QAction* copy = menu->addAction(item->text());
                copy->setObjectName(item->objectName());
                copy->setCheckable(true);
                copy->setChecked(item->isChecked());
                copy->setData(item->data());
                // The tag and the state at menu time are captured by value. The click runs the
                // item with the opposite state, so a checked item is switched off.
                const int tag = item->data().toInt();
                const bool checked = item->isChecked();
                connect(copy, &QAction::triggered, this, [this, tag, checked] {
                    command([&] { runComponentEditorItem(tag, !checked); });
                });
            }
        }
    }
    menu->addSeparator();
    for (const char* name : {"EditCut", "EditCopy", "EditPaste", "EditDelete", "EditSelectAll"})
        if (QAction* a = Command(QString::fromLatin1(name)))
            menu->addAction(a);
    menu->addSeparator();
    for (const char* name : {"EditBringToFront", "EditSendToBack", "ReportTabOrder"})
        if (QAction* a = Command(QString::fromLatin1(name)))
            menu->addAction(a);
    return menu;
}

void TbwkDesignerForm::runComponentEditorItem(int tag, bool checked) {
    const QList<TbwkComponent*>& selection = d_->workspace->Selection();
    if (selection.isEmpty())
        return;
    // A new editor is made for the current first selection. Only when the item reports a change
    // are the workspace, modified flag and inspector refreshed.
    std::unique_ptr<TbwkComponentEditor> editor = CreateComponentEditor(*this, *selection.first());
    if (editor && editor->RunMenuItem(tag, checked)) {
        d_->workspace->update();
        SetModified(true);
        d_->inspector->UpdateProperties();
    }
}

void TbwkDesignerForm::RememberPicture(report::TbwkPictureView& view) {
    pictures_->StorePicture(view);
}

void TbwkDesignerForm::EditSelection() {
    const QList<TbwkComponent*>& selection = d_->workspace->Selection();
    // The page is edited when nothing is selected; rfDontEdit blocks the editor for either.
    TbwkComponent* first = selection.isEmpty() ? currentPage_ : selection.first();
    if (!first || (first->Restrictions() & report::rfDontEdit))
        return;
    std::unique_ptr<TbwkComponentEditor> editor = CreateComponentEditor(*this, *first);
    // Repaint and the modified mark follow only when the editor reports that it applied a change.
    if (editor && editor->HasEditor() && editor->OpenEditor()) {
        d_->workspace->update();
        SetModified(true);
        d_->inspector->UpdateProperties();
    }
}

} // namespace bw::designer
