/*
 * Takes the standard and dot-matrix wizard captions from resource texts and runs the wizard dialog
 * modally for the subclass's Kind(). It succeeds only when the dialog is accepted.
 */
#include "designer/wizards/TbwkStdWizard.h"

#include "designer/DesignerContext.h"
#include "designer/wizards/TbwkStdWizardForm.h"
#include "report/persist/Resources.h"

namespace bw::designer {

QString TbwkStdWizard::ItemCaption() const {
    return report::Resources().Get(QStringLiteral("wzStd"));
}

bool TbwkStdWizard::Execute() {
    TbwkStdWizardForm form(designer_, Kind());
    return form.exec() == QDialog::Accepted;
}

QString TbwkDotMatrixWizard::ItemCaption() const {
    return report::Resources().Get(QStringLiteral("wzDMP"));
}

} // namespace bw::designer
