#include "designer/dialogs/TbwkExprEditorForm.h"

#include "designer/DesignerCaptions.h"
#include "designer/dialogs/TbwkDataTreeForm.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "preview/DialogParts.h"

#include <QDialogButtonBox>
#include <QDropEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw::designer {

using preview::ResourceText;

namespace {

// The tab of the editor's data tree shown last and the item at the top of its view, for the
// next opening in this run.
struct LastPlace {
    TbwkDataTreeForm::Tab tab = TbwkDataTreeForm::Tab::Data;
    QStringList topItem;
};

LastPlace& lastPlace() {
    static LastPlace place;
    return place;
}

} // namespace

TbwkExprEditorForm::TbwkExprEditorForm(const QString& expression, report::TbwkReport& report,
                                       QWidget* parent)
    : QDialog(parent) {
    LoadDesignerResources();
    setWindowTitle(ResourceText("4400"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ResourceText("4401"), this));
    ExprMemo = new QPlainTextEdit(this);
    ExprMemo->setPlainText(expression);
    ExprMemo->viewport()->installEventFilter(this);
    ExprMemo->setFixedHeight(80);
    layout->addWidget(ExprMemo);
    DataTree = new TbwkDataTreeForm(report, this);
    DataTree->OnInsertText = [this](const QString& text) {
        ExprMemo->insertPlainText(text);
        ExprMemo->setFocus();
    };
    DataTree->SetCurrentTab(lastPlace().tab);
    connect(this, &QDialog::finished, this, [this] {
        lastPlace() = {DataTree->CurrentTab(), DataTree->TopItemPath()};
    });
    layout->addWidget(DataTree);
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
    resize(420, 480);
}

void TbwkExprEditorForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Scrolling needs the tree laid out at its size.
    DataTree->ScrollToTop(lastPlace().topItem);
}

QString TbwkExprEditorForm::Expression() const {
    return ExprMemo->toPlainText();
}

bool TbwkExprEditorForm::eventFilter(QObject* watched, QEvent* event) {
    // A data-tree item dropped on the box inserts its expression text at the drop point.
    if (watched == ExprMemo->viewport() && event->type() == QEvent::Drop &&
        TbwkDataTreeForm::InsertDroppedItem(*ExprMemo, *static_cast<QDropEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool EditExpression(QWidget* parent, report::TbwkReport& report, QString& expression) {
    TbwkExprEditorForm dialog(expression, report, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    expression = dialog.Expression();
    return true;
}

} // namespace bw::designer
