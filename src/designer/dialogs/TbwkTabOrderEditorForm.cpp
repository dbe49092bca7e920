/*
 * Reorders a component's windowed dialog controls by exchanging each one with its neighbour in the
 * parent's full child list. opening_ holds the parent's children as they were at construction, and
 * controls_ holds only the windowed dialog controls among them, in that order. fill mirrors
 * controls_ into the list. Each move changes the parent's real child order at once, so done puts
 * back the opening order when the dialog ends with any result but accepted. EditTabOrder edits the
 * first selected component, or the current page when nothing is selected.
 */
#include "designer/dialogs/TbwkTabOrderEditorForm.h"

#include "designer/DesignerCaptions.h"
#include "designer/DesignerContext.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "preview/DialogParts.h"
#include "report/model/TbwkDialogControl.h"
#include "report/model/TbwkPage.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw::designer {

using preview::ResourceText;
using namespace bw::report;

namespace {

bool isWindowedControl(const TbwkComponent* c) {
    const auto* control = dynamic_cast<const TbwkDialogControl*>(c);
    // A dialog control counts when it has no control object or when that object reports itself
    // windowed.
    return control && (!control->Control() || control->Control()->IsWindowed());
}

} // namespace

TbwkTabOrderEditorForm::TbwkTabOrderEditorForm(TbwkComponent& parent, QWidget* parentWidget)
    : QDialog(parentWidget), parent_(parent), opening_(parent.Objects()) {
    LoadDesignerResources();
    setWindowTitle(ResourceText("5400"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ResourceText("5401"), this));
    auto* row = new QHBoxLayout;
    ControlsLB = new QListWidget(this);
    row->addWidget(ControlsLB);
    auto* buttons = new QVBoxLayout;
    UpB = new QPushButton(ResourceText("5402"), this);
    DownB = new QPushButton(ResourceText("5403"), this);
    buttons->addWidget(UpB);
    buttons->addWidget(DownB);
    buttons->addStretch();
    row->addLayout(buttons);
    layout->addLayout(row);
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
    connect(UpB, &QPushButton::clicked, this, &TbwkTabOrderEditorForm::MoveUp);
    connect(DownB, &QPushButton::clicked, this, &TbwkTabOrderEditorForm::MoveDown);
    for (TbwkComponent* child : opening_)
        if (isWindowedControl(child))
            controls_.append(child);
    fill(0);
}

void TbwkTabOrderEditorForm::fill(int selected) {
    ControlsLB->clear();
    for (TbwkComponent* control : controls_)
        ControlsLB->addItem(control->Name() + QStringLiteral(": ") + control->classInfo()->Name);
    // Keeps the requested row, or selects none when there are no controls.
    ControlsLB->setCurrentRow(controls_.isEmpty() ? -1 : selected);
}

void TbwkTabOrderEditorForm::move(int by) {
    const int row = ControlsLB->currentRow();
    const int other = row + by;
    // At the ends nothing moves: up from row 0 or down from the last row is ignored.
    if (row < 0 || other < 0 || other >= controls_.size())
        return;
    TbwkComponent* moved = controls_.at(row);
    TbwkComponent* neighbour = controls_.at(other);
    // The two objects change places among all the parent's children.
    const qsizetype movedAt = parent_.Objects().indexOf(moved);
    const qsizetype neighbourAt = parent_.Objects().indexOf(neighbour);
    parent_.MoveChild(moved, int(neighbourAt));
    parent_.MoveChild(neighbour, int(movedAt));
    // controls_ is swapped to match, and the selection follows the moved control to its new row.
    controls_.swapItemsAt(row, other);
    fill(other);
}

void TbwkTabOrderEditorForm::MoveUp() {
    move(-1);
}

void TbwkTabOrderEditorForm::MoveDown() {
    move(1);
}

void TbwkTabOrderEditorForm::done(int result) {
    // Any result but accept moves each opening child still under the parent back to its opening
    // index, going in opening order; children no longer there are skipped.
    if (result != QDialog::Accepted)
        for (int i = 0; i < opening_.size(); ++i)
            if (parent_.Objects().contains(opening_.at(i)))
                parent_.MoveChild(opening_.at(i), i);
    QDialog::done(result);
}

bool EditTabOrder(DesignerContext& designer) {
    const QList<TbwkComponent*>& selection = designer.Workspace().Selection();
    TbwkComponent* parent = !selection.isEmpty() ? selection.first() : designer.CurrentPage();
    if (!parent)
        return false;
    TbwkTabOrderEditorForm dialog(*parent, designer.Window());
    // True on OK; the new order was already applied to the parent while the dialog was open.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace bw::designer
