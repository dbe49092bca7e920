/*
 * Asks for a text to find and two options, and hands them back as a TbwkSearchRequest. A
 * function-local static keeps the text of the last OK for the program run. The constructor puts it
 * into the field, selected, and accept stores the field's text there, so a cancelled search leaves
 * it unchanged. The replace row is built but stays hidden unless ShowReplace is called.
 */
#include "preview/TbwkSearchDialog.h"

#include "preview/DialogParts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw::preview {

namespace {

// The text of the last confirmed search; it lives as long as the program.
QString& lastSearchText() {
    static QString text;
    return text;
}

} // namespace

TbwkSearchDialog::TbwkSearchDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(ResourceText("300"));
    TextE = new QLineEdit(lastSearchText(), this);
    // Selected so that typing replaces the remembered text.
    TextE->selectAll();
    // The replace row belongs to the designer's search; the preview only finds.
    ReplaceL = new QLabel(ResourceText("303"), this);
    ReplaceE = new QLineEdit(this);
    ReplaceL->hide();
    ReplaceE->hide();

    auto* optionsGroup = new QGroupBox(ResourceText("302"), this);
    TopCB = new QCheckBox(ResourceText("304"), optionsGroup);
    CaseCB = new QCheckBox(ResourceText("305"), optionsGroup);
    auto* options = new QVBoxLayout(optionsGroup);
    options->addWidget(TopCB);
    options->addWidget(CaseCB);

    QDialogButtonBox* buttons = AddOkCancelButtons(*this, OkB, CancelB);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(ResourceText("301"), this), 0, 0);
    grid->addWidget(TextE, 0, 1);
    grid->addWidget(ReplaceL, 1, 0);
    grid->addWidget(ReplaceE, 1, 1);
    grid->addWidget(optionsGroup, 2, 0, 1, 2);
    grid->addWidget(buttons, 3, 0, 1, 2);
    // The proxy passes focus given to the dialog on to the text field.
    setFocusProxy(TextE);
    TextE->setFocus();
}

TbwkSearchDialog::~TbwkSearchDialog() = default;

void TbwkSearchDialog::ShowReplace() {
    ReplaceL->show();
    ReplaceE->show();
}

QString TbwkSearchDialog::ReplaceText() const {
    return ReplaceE->text();
}

TbwkSearchRequest TbwkSearchDialog::Request() const {
    // Aggregate initialisation: the values must follow TbwkSearchRequest's member order, with the
    // text first, then the case box, then the top box.
    return {TextE->text(), CaseCB->isChecked(), TopCB->isChecked()};
}

void TbwkSearchDialog::accept() {
    lastSearchText() = TextE->text();
    QDialog::accept();
}

bool RunSearchDialog(TbwkSearchRequest& request) {
    TbwkSearchDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request = dialog.Request();
    return true;
}

} // namespace bw::preview
