/*
 * Builds the report data dialog as one checkable list and writes the checked entries back into the
 * report. The constructor fills the list either with the saved database connections, keeping at
 * most one checked, or with the data sources the report may use. In the second case sources_ holds
 * the source behind each list row, so WriteTo can map a row index back to its object.
 * EditReportData picks the mode from whether the designer is standalone and writes back only after
 * OK. The window size is kept in a function-level static and reused by the next dialog opened in
 * the same run.
 */
#include "designer/dialogs/TbwkReportDataForm.h"

#include "designer/DesignerCaptions.h"
#include "designer/DesignerContext.h"
#include "designer/TbwkDesigner.h"
#include "designer/dialogs/DatabaseConnections.h"
#include "preview/DialogParts.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkReport.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace bw::designer {

using namespace bw::report;

namespace {

// Data sets are listed and sorted by their user name; any other component falls back to its
// component name.
QString userName(const TbwkComponent* c) {
    const auto* source = dynamic_cast<const TbwkDataSet*>(c);
    return source ? source->UserName() : c->Name();
}

// The window's size while the program runs.
QSize& rememberedSize() {
    static QSize size;
    return size;
}

} // namespace

TbwkReportDataForm::TbwkReportDataForm(TbwkReport& report, TbwkReportDataChoice choice,
                                       QWidget* parent)
    : QDialog(parent), choice_(choice) {
    LoadDesignerResources();
    setWindowTitle(
        preview::ResourceText(choice == TbwkReportDataChoice::Connection ? "5800" : "2800"));
    auto* layout = new QVBoxLayout(this);
    SourcesLB = new QListWidget(this);
    layout->addWidget(SourcesLB);
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
    // A default-constructed QSize is invalid, so the first dialog of a run keeps the layout's own
    // size.
    if (rememberedSize().isValid())
        resize(rememberedSize());
    connect(this, &QDialog::finished, this, [this] { rememberedSize() = size(); });
    if (choice == TbwkReportDataChoice::Connection)
        fillConnections(report);
    else
        fillSources(report);
}

void TbwkReportDataForm::fillConnections(TbwkReport& report) {
    for (const TbwkConnection& c : ReadConnections()) {
        auto* item = new QListWidgetItem(c.Name, SourcesLB);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The connection whose name matches the report's ConnectionName, ignoring case, starts
        // checked; if none matches, none is checked.
        item->setCheckState(
            c.Name.compare(report.ReportOptions.ConnectionName, Qt::CaseInsensitive) == 0
                ? Qt::Checked
                : Qt::Unchecked);
    }
    // One connection at most: checking an entry unchecks the others.
    connect(SourcesLB, &QListWidget::itemChanged, this, [this](QListWidgetItem* changed) {
        if (changed->checkState() != Qt::Checked)
            return;
        // Unchecking the other rows would fire itemChanged again for each one; the blocker keeps
        // this handler from reacting to its own changes.
        const QSignalBlocker block(SourcesLB);
        for (int i = 0; i < SourcesLB->count(); ++i)
            if (SourcesLB->item(i) != changed)
                SourcesLB->item(i)->setCheckState(Qt::Unchecked);
    });
}

void TbwkReportDataForm::fillSources(TbwkReport& report) {
    QList<TbwkComponent*> offered;
    for (const Ref<TbwkComponent>& source : report.EnabledDataSets)
        if (source)
            offered.append(source.get());
    // When no enabled data sets are listed, all active data sets of the report are offered
    // instead.
    if (offered.isEmpty())
        offered = report.GetActiveDataSetList();
    // stable_sort keeps the original order of sources whose user names compare equal ignoring
    // case.
    std::stable_sort(offered.begin(), offered.end(), [](auto* a, auto* b) {
        return QString::compare(userName(a), userName(b), Qt::CaseInsensitive) < 0;
    });
    for (TbwkComponent* source : offered) {
        // Sources that belong to another report are not this report's to use.
        if (source->Report() && source->Report() != &report)
            continue;
        auto* item = new QListWidgetItem(userName(source), SourcesLB);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(report.DataSets().Find(source) ? Qt::Checked : Qt::Unchecked);
        // sources_ gets an entry only for rows actually added, so row i and sources_[i] stay
        // aligned even after skipped sources.
        sources_.append(source);
    }
}

void TbwkReportDataForm::WriteTo(TbwkReport& report) const {
    if (choice_ == TbwkReportDataChoice::Connection) {
        QString chosen;
        // The last checked row wins; with no checked row an empty ConnectionName is stored.
        for (int i = 0; i < SourcesLB->count(); ++i)
            if (SourcesLB->item(i)->checkState() == Qt::Checked)
                chosen = SourcesLB->item(i)->text();
        report.ReportOptions.ConnectionName = chosen;
        return;
    }
    // The list is rebuilt from scratch, so unchecked sources are dropped and checked ones follow
    // the sorted list order.
    report.DataSets().Clear();
    for (int i = 0; i < SourcesLB->count(); ++i)
        if (SourcesLB->item(i)->checkState() == Qt::Checked)
            report.DataSets().Add()->SetDataSet(sources_.at(i));
}

bool EditReportData(DesignerContext& designer) {
    TbwkReportDataForm dialog(designer.Report(),
                              designer.Designer().Standalone ? TbwkReportDataChoice::Connection
                                                             : TbwkReportDataChoice::DataSources,
                              designer.Window());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.WriteTo(designer.Report());
    return true;
}

} // namespace bw::designer
