#pragma once

#include "designer/wizards/TbwkCustomWizard.h"
#include "report/model/TbwkPage.h"

#include <QList>
#include <QStringList>

namespace bw::report {
class TbwkDataSet;
class TbwkStyles;
} // namespace bw::report

namespace bw::designer {

enum class TbwkWizardLayout { Tabular, Columnar };

// What the standard wizard's steps chose.
struct TbwkStdReportPlan {
    TbwkReportKind kind = TbwkReportKind::Standard;
    // None: the report gets its title, an empty master data band and the page footer.
    report::TbwkDataSet* source = nullptr;
    // The data columns (the chosen fields that are no group) and the group fields, in order.
    QStringList columns;
    QStringList groups;
    report::TbwkPrinterOrientation orientation = report::poPortrait;
    TbwkWizardLayout layout = TbwkWizardLayout::Tabular;
    bool fitToPageWidth = false;
    // The style set applied to a standard report; none leaves the objects unstyled.
    const report::TbwkStyles* styles = nullptr;
};

// The width of each data column from the header widths H and the data widths D: the wider of
// the two. Fitting to a page width P that the columns exceed narrows only the columns whose data
// is wider than the header, in proportion to that excess and never below the header, unless the
// headers alone exceed P: then every column is its header scaled to fit.
QList<double> FitColumnWidths(const QList<double>& headerWidths, const QList<double>& dataWidths,
                              double pageWidth, bool fitToPageWidth);

// Generates the report into the designer's cleared report, whose page "Page1" exists: title,
// page header (tabular), group headers, master data band, group footers and page footer, every
// object uniquely named, the style set applied.
void BuildStdReport(report::TbwkReport& report, const TbwkStdReportPlan& plan);

} // namespace bw::designer
