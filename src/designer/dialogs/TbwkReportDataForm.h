#pragma once

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;

namespace bw::report {
class TbwkComponent;
class TbwkReport;
} // namespace bw::report

namespace bw::designer {

class TbwkDesignerForm;

// The report data dialog: the data sources the report may use, by user name; the checked ones
// are the report's DataSets.
class TbwkReportDataForm : public QDialog {
    Q_OBJECT

public:
    explicit TbwkReportDataForm(report::TbwkReport& report, QWidget* parent = nullptr);
    // The report's DataSets become the checked sources, in list order.
    void WriteTo(report::TbwkReport& report) const;

    QListWidget* SourcesLB;
    QPushButton *OkB, *CancelB;

private:
    QList<report::TbwkComponent*> sources_;
};

bool EditReportData(TbwkDesignerForm& designer);

} // namespace bw::designer
