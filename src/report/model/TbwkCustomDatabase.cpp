/*
 * Registers the class info of TbwkCustomDatabase under TbwkDialogComponent, adding no published
 * properties and, unlike TbwkDBDataset, no creatable call.
 */
#include "report/model/TbwkCustomDatabase.h"

namespace bw::report {

const ClassInfo& TbwkCustomDatabase::staticClassInfo() {
    static const ClassInfo info = ClassBuilder<TbwkCustomDatabase>(
                                      "TbwkCustomDatabase", &TbwkDialogComponent::staticClassInfo())
                                      .build();
    return info;
}

} // namespace bw::report
