// The designer window's New... command.
#include "designer/TbwkDesignerForm.h"

#include "designer/TbwkDesigner.h"
#include "designer/wizards/TbwkNewItemsForm.h"

namespace bw::designer {

void TbwkDesignerForm::NewItems() {
    if (Restricted(TbwkDesignerRestriction::drDontCreateReport))
        return;
    TbwkNewItemsForm dialog(*this);
    dialog.exec();
}

} // namespace bw::designer
