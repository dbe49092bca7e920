#pragma once

#include "report/model/TbwkDialogComponent.h"

namespace bw::report {

// The base of database connection components placed on a dialog page or the data page, which
// the report's data sources read through. This system has no concrete connection class, so
// the class is not registered for templates.
class TbwkCustomDatabase : public TbwkDialogComponent {
    BW_DECLARE_CLASS

public:
    using TbwkDialogComponent::TbwkDialogComponent;
};

} // namespace bw::report
