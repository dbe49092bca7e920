/*
 * Helpers shared by the preview's dialogs. Captions are looked up by name in the report's string
 * resources. AddOkCancelButtons builds a stock button box whose buttons are parented to the
 * dialog.
 */
#include "preview/DialogParts.h"

#include "report/persist/Resources.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace bw::preview {

QString ResourceText(const char* name) {
    return report::Resources().Get(QString::fromLatin1(name));
}

// Both out-parameters are set before the box is returned, so callers can keep the buttons as
// fields. setDefault lets Enter press OK, and the box's accepted and rejected signals end exec()
// with Accepted or Rejected.
QDialogButtonBox* AddOkCancelButtons(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton(ResourceText("1"), &dialog);
    ok->setDefault(true);
    cancel = new QPushButton(ResourceText("2"), &dialog);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace bw::preview
