#pragma once

#include "platform/SqlDataset.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkDataSetItems.h"
#include "report/model/TbwkReport.h"

namespace bw::test {

// A data source named name over table, in the report's data sets and open at its first record,
// as a running report has it. The report owns it; a test deletes it before the table goes.
inline report::TbwkDBDataset* OpenDataSource(report::TbwkReport& report,
                                             platform::SqlDataset& table, const QString& name) {
    auto* source = new report::TbwkDBDataset(&report);
    source->SetName(name);
    source->SetDataSet(&table);
    report.DataSets().Add()->SetDataSet(source);
    source->BeginRun();
    source->Open();
    source->First();
    return source;
}

} // namespace bw::test
