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

class DesignerContext;

// What the report data dialog offers: the data sources, or (for a standalone designer) the
// database connections.
enum class TbwkReportDataChoice { DataSources, Connection };

// The report data dialog: the data sources the report may use, by user name; the checked ones
// are the report's DataSets. For a standalone designer it lists the database connections
// instead, of which one (or none) is checked: the report's ConnectionName.
class TbwkReportDataForm : public QDialog {
    Q_OBJECT

public:
    explicit TbwkReportDataForm(report::TbwkReport& report,
                                TbwkReportDataChoice choice = TbwkReportDataChoice::DataSources,
                                QWidget* parent = nullptr);
    // The report's DataSets become the checked sources, in list order (or ConnectionName the
    // checked connection).
    void WriteTo(report::TbwkReport& report) const;

    QListWidget* SourcesLB;
    QPushButton *OkB, *CancelB;

private:
    void fillSources(report::TbwkReport& report);
    void fillConnections(report::TbwkReport& report);

    TbwkReportDataChoice choice_;
    QList<report::TbwkComponent*> sources_;
};

bool EditReportData(DesignerContext& designer);

} // namespace bw::designer
