/*
 * Provides the wizard base, which binds a designer and its report, and the two empty-report
 * wizards. The two wizards differ only in caption resource and report kind. Both run
 * MakeEmptyReport under a designer lock and reload the designer afterwards.
 */
#include "designer/wizards/TbwkCustomWizard.h"

#include "designer/DesignerContext.h"
#include "designer/TbwkDesigner.h"
#include "report/dotmatrix/TbwkDMPPage.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/persist/ResourceImages.h"
#include "report/persist/Resources.h"

#include <QScopeGuard>
#include <memory>

namespace bw::designer {

using namespace bw::report;

TbwkCustomWizard::TbwkCustomWizard(DesignerContext& designer)
    : designer_(designer), report_(designer.Report()) {}

TbwkReportPage& MakeEmptyReport(DesignerContext& designer, TbwkReportKind kind) {
    TbwkReport& report = designer.Report();
    report.Clear();
    report.FileName.clear();
    report.DotMatrixReport = kind == TbwkReportKind::DotMatrix;
    auto* data = new TbwkDataPage(&report);
    data->SetParent(&report);
    data->SetName(QStringLiteral("Data"));
    // A dot-matrix report gets a dot-matrix page, which is still returned as a TbwkReportPage.
    TbwkReportPage* page =
        kind == TbwkReportKind::DotMatrix ? new TbwkDMPPage(&report) : new TbwkReportPage(&report);
    page->SetParent(&report);
    page->SetName(QStringLiteral("Page1"));
    designer.Designer().ApplyPageDefaults(*page);
    return *page;
}

namespace {

bool runEmpty(DesignerContext& designer, TbwkReportKind kind) {
    const DesignerLock lock(designer);
    // The guard reloads the designer on scope exit, even when MakeEmptyReport throws. Because it
    // is declared after the lock, it runs before the lock is released.
    const auto reload = qScopeGuard([&] { designer.ReloadReport(); });
    MakeEmptyReport(designer, kind);
    // The result is always true, since the report has been replaced.
    return true;
}

} // namespace

QString TbwkStdEmptyWizard::ItemCaption() const {
    return Resources().Get(QStringLiteral("wzStdEmpty"));
}

bool TbwkStdEmptyWizard::Execute() {
    return runEmpty(designer_, TbwkReportKind::Standard);
}

QString TbwkDMPEmptyWizard::ItemCaption() const {
    return Resources().Get(QStringLiteral("wzDMPEmpty"));
}

bool TbwkDMPEmptyWizard::Execute() {
    return runEmpty(designer_, TbwkReportKind::DotMatrix);
}

} // namespace bw::designer
