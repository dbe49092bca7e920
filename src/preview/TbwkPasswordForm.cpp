#include "preview/TbwkPasswordForm.h"

#include "report/persist/Resources.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw::preview {

namespace {

QString res(const char* name) {
    return report::Resources().Get(QString::fromLatin1(name));
}

} // namespace

TbwkPasswordForm::TbwkPasswordForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(res("5000"));
    PasswordE = new QLineEdit(this);
    PasswordE->setEchoMode(QLineEdit::Password);
    // The mask is "*" whatever the style would draw.
    PasswordE->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    OkB = new QPushButton(res("1"), this);
    OkB->setDefault(true);
    CancelB = new QPushButton(res("2"), this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(OkB, QDialogButtonBox::AcceptRole);
    buttons->addButton(CancelB, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TbwkPasswordForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TbwkPasswordForm::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(res("5001"), this));
    layout->addWidget(PasswordE);
    layout->addWidget(buttons);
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
