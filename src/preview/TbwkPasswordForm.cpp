/*
 * Builds the masked password prompt and runs it modally. AskPassword shows a fresh dialog each
 * time and returns the typed text when it is accepted or nothing when it is cancelled; it never
 * reads the report it is passed.
 */
#include "preview/TbwkPasswordForm.h"

#include "preview/DialogParts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw::preview {

TbwkPasswordForm::TbwkPasswordForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(ResourceText("5000"));
    PasswordE = new QLineEdit(this);
    PasswordE->setEchoMode(QLineEdit::Password);
    // The mask is "*" whatever the style would draw.
    PasswordE->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    QDialogButtonBox* buttons = AddOkCancelButtons(*this, OkB, CancelB);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ResourceText("5001"), this));
    layout->addWidget(PasswordE);
    layout->addWidget(buttons);
    // Focus given to the dialog is passed on to the field, so typing starts there straight away.
    setFocusProxy(PasswordE);
    PasswordE->setFocus();
}

TbwkPasswordForm::~TbwkPasswordForm() = default;

QString TbwkPasswordForm::Password() const {
    return PasswordE->text();
}

std::optional<QString> AskPassword(report::TbwkReport&) {
    TbwkPasswordForm form;
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.Password();
}

} // namespace bw::preview
