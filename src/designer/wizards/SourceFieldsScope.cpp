/*
 * Opens only an inactive dataset of a database source and records it, so the destructor closes
 * just what this scope opened.
 */
#include "designer/wizards/SourceFieldsScope.h"

#include "platform/Dataset.h"
#include "report/model/TbwkDBDataset.h"

namespace bw::designer {

SourceFieldsScope::SourceFieldsScope(report::TbwkDataSet* source) {
    auto* db = dynamic_cast<report::TbwkDBDataset*>(source);
    if (!db || !db->DataSet() || db->DataSet()->active())
        return;
    db->Open();
    opened_ = db;
}

SourceFieldsScope::~SourceFieldsScope() {
    if (opened_)
        opened_->Close();
}

} // namespace bw::designer
