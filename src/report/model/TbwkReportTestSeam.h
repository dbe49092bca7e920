#pragma once

#include "core/PropertyRegistry.h"

// A seam for tests of the report document, outside its public header: the class a report
// creates its data page from (the registered "TbwkDataPage" unless set).
namespace bw::report::testseam {

void SetDataPageClass(const ClassInfo* cls);
// Back to the registered "TbwkDataPage".
void ResetDataPageClass();

} // namespace bw::report::testseam
