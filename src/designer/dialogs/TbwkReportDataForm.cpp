#include "designer/dialogs/TbwkReportDataForm.h"

#include "designer/DesignerCaptions.h"
#include "designer/TbwkDesignerForm.h"
#include "preview/DialogParts.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkReport.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace bw::designer {

using namespace bw::report;

namespace {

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

TbwkReportDataForm::TbwkReportDataForm(TbwkReport& report, QWidget* parent) : QDialog(parent) {
    LoadDesignerResources();
    setWindowTitle(preview::ResourceText("2800"));
    auto* layout = new QVBoxLayout(this);
    SourcesLB = new QListWidget(this);
    layout->addWidget(SourcesLB);
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
    if (rememberedSize().isValid())
        resize(rememberedSize());
    connect(this, &QDialog::finished, this, [this] { rememberedSize() = size(); });

    QList<TbwkComponent*> offered;
    for (const Ref<TbwkComponent>& source : report.EnabledDataSets)
        if (source)
            offered.append(source.get());
    if (offered.isEmpty())
        offered = report.GetActiveDataSetList();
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
        sources_.append(source);
    }
}

void TbwkReportDataForm::WriteTo(TbwkReport& report) const {
    report.DataSets().Clear();
    for (int i = 0; i < SourcesLB->count(); ++i)
        if (SourcesLB->item(i)->checkState() == Qt::Checked)
            report.DataSets().Add()->SetDataSet(sources_.at(i));
}

bool EditReportData(TbwkDesignerForm& designer) {
    TbwkReportDataForm dialog(designer.Report(), &designer);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.WriteTo(designer.Report());
    return true;
}

} // namespace bw::designer
