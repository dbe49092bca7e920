// The designer window's report-wide commands (page settings, tab order, data, variables,
// styles, report options) and its data and report trees.
#include "designer/DesignerCaptions.h"
#include "designer/TbwkDesigner.h"
#include "designer/TbwkDesignerFormPrivate.h"

#include "designer/dialogs/TbwkConnectionsForm.h"
#include "designer/dialogs/TbwkDataTreeForm.h"
#include "designer/dialogs/TbwkPageEditorForm.h"
#include "designer/dialogs/TbwkReportDataForm.h"
#include "designer/dialogs/TbwkReportEditorForm.h"
#include "designer/dialogs/TbwkReportTreeForm.h"
#include "designer/dialogs/TbwkStyleEditorForm.h"
#include "designer/dialogs/TbwkTabOrderEditorForm.h"
#include "designer/dialogs/TbwkVarEditorForm.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/views/TbwkSubreport.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>

namespace bw::designer {

using namespace bw::report;

namespace {

// Whether a report page belongs to a subreport (its settings follow the outer page).
bool isSubreportPage(const TbwkReport& report, const TbwkPage* page) {
    // Scans all objects, nested ones included, for a subreport whose Page() is this page.
    for (TbwkComponent* c : report.AllObjects())
        if (auto* subreport = dynamic_cast<TbwkSubreport*>(c);
            subreport && subreport->Page() == page)
            return true;
    return false;
}

} // namespace

void TbwkDesignerForm::createReportCommands() {
    // add wraps a member-function pointer in a lambda that captures this, and looks up the caption
    // by the command's own name.
    const auto add = [this](const char* name, void (TbwkDesignerForm::*run)()) {
        const QString command = QString::fromLatin1(name);
        return addCommand(command, DesignerCaption(command), {}, [this, run] { (this->*run)(); });
    };
    // pageSettings is kept so it can be placed in the File menu just before FileExit.
    QAction* pageSettings = add("FilePageSettings", &TbwkDesignerForm::ShowPageSettings);
    add("ReportTabOrder", &TbwkDesignerForm::ShowTabOrder);
    add("ReportData", &TbwkDesignerForm::ShowReportData);
    add("ReportVariables", &TbwkDesignerForm::ShowVariables);
    add("ReportStyles", &TbwkDesignerForm::ShowStyles);
    add("ReportOptions", &TbwkDesignerForm::ShowReportOptions);
    // Only a standalone designer keeps its own database connections.
    addCommand(QStringLiteral("ReportConnections"),
               DesignerCaption(QStringLiteral("ReportConnections")), {},
               [this] { EditConnections(this); })
        ->setVisible(designer_.Standalone);
    // Menus are matched by their displayed text, so this works only if DesignerCaption returns the
    // same text the menus were created with. ReportConnections is added to the Report menu even
    // while it is hidden.
    for (QAction* menu : menuBar()->actions()) {
        if (!menu->menu())
            continue;
        if (menu->text() == DesignerCaption(QStringLiteral("MenuFile")))
            menu->menu()->insertAction(Command("FileExit"), pageSettings);
        if (menu->text() == DesignerCaption(QStringLiteral("MenuReport"))) {
            menu->menu()->addSeparator();
            for (const char* name : {"ReportTabOrder", "ReportData", "ReportConnections",
                                     "ReportVariables", "ReportStyles", "ReportOptions"})
                menu->menu()->addAction(Command(QString::fromLatin1(name)));
        }
    }
    using R = TbwkDesignerRestriction;
    // These restrictions only disable the actions; the matching Show methods check them again.
    // ReportStyles and ReportOptions share one restriction, and ReportTabOrder and
    // ReportConnections get none here.
    pageSettings->setEnabled(!restricted(int(R::drDontChangePageOptions)));
    Command("ReportData")->setEnabled(!restricted(int(R::drDontEditReportData)));
    Command("ReportVariables")->setEnabled(!restricted(int(R::drDontEditVariables)));
    Command("ReportStyles")->setEnabled(!restricted(int(R::drDontChangeReportOptions)));
    Command("ReportOptions")->setEnabled(!restricted(int(R::drDontChangeReportOptions)));
}

void TbwkDesignerForm::createToolWindows() {
    // The data tree lives in the right dock area, and its insert-caption box starts unchecked.
    d_->dataTree = new TbwkDataTreeForm(report_, &ToolWindowPlace(Qt::RightDockWidgetArea));
    ToolWindowPlace(Qt::RightDockWidgetArea).setWidget(d_->dataTree);
    d_->dataTree->InsertCaptionCB->setChecked(false);
    d_->reportTree = new TbwkReportTreeForm(report_, &ReportTreePlace());
    ReportTreePlace().setWidget(d_->reportTree);
    // treeSelecting_ stays true for this handler and is restored on return, so refreshToolWindows
    // does not rebuild the tree while the tree itself is driving the selection. The handler
    // switches page first when needed; choosing a page or the report clears the selection.
    d_->reportTree->OnSelect = [this](TbwkComponent* object) {
        const QScopedValueRollback selecting(treeSelecting_, true);
        TbwkComponent* page = object->Page();
        if (auto* shown = dynamic_cast<TbwkPage*>(page); shown && shown != currentPage_)
            SetCurrentPage(shown);
        if (object != page && object != &report_)
            d_->workspace->Select({object});
        else
            d_->workspace->Select({});
    };
    d_->reportTree->OnDelete = [this] { DeleteSelection(); };
}

// Does nothing before createToolWindows has run or while the tree is selecting. Otherwise it
// rebuilds around the first selected object, or around the current page when nothing is selected.
void TbwkDesignerForm::refreshToolWindows() {
    if (!d_->reportTree || treeSelecting_)
        return;
    const QList<TbwkComponent*>& selection = d_->workspace->Selection();
    d_->reportTree->Rebuild(selection.isEmpty() ? currentPage_ : selection.first());
}

void TbwkDesignerForm::ShowPageSettings() {
    // Only report pages have settings; dialog pages, data pages and pages of subreports leave this
    // as a no-op.
    auto* page = dynamic_cast<TbwkReportPage*>(currentPage_);
    if (!page || restricted(int(TbwkDesignerRestriction::drDontChangePageOptions)) ||
        isSubreportPage(report_, page))
        return;
    // The report is marked modified and redrawn only when the dialog reports a change.
    if (!EditPageOptions(*this, *page))
        return;
    SetModified(true);
    SetCurrentPage(page); // the page's new size and margins
}

void TbwkDesignerForm::ShowTabOrder() {
    if (!EditTabOrder(*this))
        return;
    SetModified(true);
    SetCurrentPage(currentPage_); // the object list in the page's new order
}

// Edits to data and variables rebuild the data tree; style edits only repaint the workspace.
void TbwkDesignerForm::ShowReportData() {
    if (restricted(int(TbwkDesignerRestriction::drDontEditReportData)) || !EditReportData(*this))
        return;
    SetModified(true);
    d_->dataTree->Rebuild();
}

void TbwkDesignerForm::ShowVariables() {
    if (restricted(int(TbwkDesignerRestriction::drDontEditVariables)) || !EditVariables(*this))
        return;
    SetModified(true);
    d_->dataTree->Rebuild();
}

void TbwkDesignerForm::ShowStyles() {
    if (restricted(int(TbwkDesignerRestriction::drDontChangeReportOptions)) || !EditStyles(*this))
        return;
    SetModified(true);
    d_->workspace->update();
}

void TbwkDesignerForm::ShowReportOptions() {
    if (restricted(int(TbwkDesignerRestriction::drDontChangeReportOptions)) ||
        !EditReportOptions(*this))
        return;
    SetModified(true);
    fillFontBox(); // the printer may have changed
}

} // namespace bw::designer
