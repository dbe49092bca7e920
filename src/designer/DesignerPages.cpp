// The designer window's page tabs: the report's pages, the page shown, new pages and dialogs.
#include "designer/TbwkDesignerFormPrivate.h"

#include "core/Numbers.h"
#include "designer/TbwkDesigner.h"
#include "designer/inspector/TbwkObjectInspector.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "designer/workspace/TMarginsPanel.h"
#include "platform/UiServices.h"
#include "report/model/TbwkDialogPage.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"

#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>

namespace bw::designer {

using namespace bw::report;
using R = TbwkDesignerRestriction;
using bw::numbers::bw01cm;

namespace {

// Matches by class name through the class info, so any page class that inherits TbwkDMPPage counts
// as dot-matrix; a null page never does.
bool isDotMatrix(const TbwkComponent* page) {
    return page && page->classInfo()->InheritsFrom(QStringLiteral("TbwkDMPPage"));
}

} // namespace

// Tab 0 is always the code tab, and tab n (counting from 1) is the n-th page in the report's
// object order; SetCurrentPage counts the same way to pick its tab. The blocker keeps the removals
// and additions from emitting tab-change signals while the bar is rebuilt.
void TbwkDesignerForm::rebuildTabs() {
    const QSignalBlocker block(d_->tabs);
    while (d_->tabs->count() > 0)
        d_->tabs->removeTab(0);
    d_->tabs->addTab(res("dsCode"));
    int number = 0;
    for (TbwkComponent* c : report_.Objects()) {
        auto* page = dynamic_cast<TbwkPage*>(c);
        if (!page)
            continue;
        // Only pages are counted, so a nameless third page is titled res("dsPage") + "3" even when
        // other objects come between the pages.
        ++number;
        QString title = page->Name();
        // Titles are chosen in this order: the subreport's name, then the data-page caption, then
        // the page's own name, then the numbered fallback.
        if (auto* reportPage = dynamic_cast<TbwkReportPage*>(page);
            reportPage && reportPage->Subreport())
            title = reportPage->Subreport()->Name();
        else if (page->classInfo()->HasFlag(kClassDataPage))
            title = res("dsData");
        else if (title.isEmpty())
            title = res("dsPage") + QString::number(number);
        d_->tabs->addTab(title);
    }
}

QList<TbwkPage*> TbwkDesignerForm::reportPages() const {
    QList<TbwkPage*> pages;
    for (TbwkComponent* c : report_.Objects())
        if (auto* page = dynamic_cast<TbwkPage*>(c))
            pages.append(page);
    return pages;
}

void TbwkDesignerForm::SetCurrentPage(TbwkPage* page) {
    takeScript();
    // The same page shown again (new settings, a changed object list) keeps its selection.
    QList<TbwkComponent*> kept;
    // The selection is kept only when the same page is shown again and the page itself is not what
    // is selected; otherwise kept stays empty.
    if (page && page == d_->workspace->Page() && !d_->workspace->PageSelected())
        kept = d_->workspace->Selection();
    currentPage_ = page;
    // The inspector lists every object of the page followed by the page itself; a null page gives
    // it an empty list.
    d_->inspector->SetObjectList(page ? page->AllObjects() << page : QList<TbwkComponent*>());
    // With no page, the stack shows index 0 and the tab bar shows tab 0, the code tab.
    if (!page) {
        d_->inspector->Inspect({});
        d_->workspace->SetPage(nullptr);
        d_->stack->setCurrentIndex(0);
        showCaretPosition();
        const QSignalBlocker block(d_->tabs);
        d_->tabs->setCurrentIndex(0);
        updateCommands();
        return;
    }
    d_->stack->setCurrentIndex(1);
    // Dialog and data pages are shown at 1; report pages at the designer's zoom.
    const double zoom = TbwkDesignerSettings::LimitZoom(settings_.Scale);
    const bool dialog = page->classInfo()->HasFlag(kClassDialogPage);
    const bool data = page->classInfo()->HasFlag(kClassDataPage);
    if (auto* reportPage = dynamic_cast<TbwkReportPage*>(page)) {
        // bw01cm converts the page's paper and margin values into workspace units; for example, a
        // paper width of 210 becomes 210 * bw01cm.
        const double mm = bw01cm;
        d_->workspace->SetPageDimensions(
            reportPage->PaperWidth() * mm, reportPage->PaperHeight() * mm,
            QMarginsF(reportPage->LeftMargin * mm, reportPage->TopMargin * mm,
                      reportPage->RightMargin * mm, reportPage->BottomMargin * mm));
        // Report pages get a 10-point border at the origin; other pages start at 0,0 with no
        // margins.
        d_->workspace->SetOrigin(QPoint(10, 10));
        d_->workspace->SetScale(zoom);
    } else {
        // Non-report pages get a workspace of at least 400 by 300, so a 300 by 200 dialog is laid
        // out on a 400 by 300 area.
        d_->workspace->SetPageDimensions(std::max(page->Width(), 400.0),
                                         std::max(page->Height(), 300.0), QMarginsF());
        d_->workspace->SetOrigin(QPoint(0, 0));
        d_->workspace->SetScale(1);
    }
    // The order of the checks decides the grid: a data page comes first, then a dialog, then
    // dot-matrix, then the units setting. Centimetres with Grid[0] is the fallback. Grid[1] is
    // scaled by bw1in, while Grid[2] (pixels) and Grid[3] (dialog) are used as they are.
    TbwkGridType grid = TbwkGridType::Centimetres;
    double step = settings_.Grid[0] * bw::numbers::bw1cm;
    double stepY = step;
    if (data) {
        grid = TbwkGridType::None;
    } else if (dialog) {
        grid = TbwkGridType::Dialog;
        step = stepY = settings_.Grid[3];
    } else if (isDotMatrix(page)) {
        grid = TbwkGridType::Characters;
        step = bw::numbers::bw1CharX;
        stepY = bw::numbers::bw1CharY;
    } else if (settings_.Units == TbwkDesignerUnits::Inches) {
        grid = TbwkGridType::Inches;
        step = stepY = settings_.Grid[1] * bw::numbers::bw1in;
    } else if (settings_.Units == TbwkDesignerUnits::Pixels) {
        grid = TbwkGridType::Pixels;
        step = stepY = settings_.Grid[2];
    }
    d_->workspace->SetGridSize(step, stepY);
    d_->workspace->SetGridType(grid);
    d_->workspace->SetPage(page);
    d_->workspace->Unlock();
    d_->inspector->Unlock();
    // QRect::right() and bottom() are the last pixel inside the rectangle, so a panel whose right
    // is 599 and bottom is 799 gives a 610 by 810 sheet.
    const QRect panel = d_->workspace->MarginsPanel()->geometry();
    d_->sheet->resize(panel.right() + 11, panel.bottom() + 11);
    // If the page is not among the report's objects, index stays 0 and the code tab is selected.
    int index = 0, n = 0;
    for (TbwkComponent* c : report_.Objects()) {
        if (dynamic_cast<TbwkPage*>(c)) {
            ++n;
            if (c == page)
                index = n;
        }
    }
    {
        const QSignalBlocker block(d_->tabs);
        d_->tabs->setCurrentIndex(index);
    }
    rebuildPalette();
    updateRulers();
    showZoom();
    // The inspector, the toolbars and the trees show the selection (the page, on a new one).
    d_->workspace->Select(kept);
}

// The new page is created with the report as its owner. The tabs are rebuilt before SetCurrentPage
// so that its tab already exists when the index is set.
void TbwkDesignerForm::NewPage() {
    if (restricted(int(R::drDontCreatePage)))
        return;
    auto* page = new TbwkReportPage(&report_);
    page->SetParent(&report_);
    page->CreateUniqueName();
    designer_.ApplyPageDefaults(*page);
    SetModified(true);
    rebuildTabs();
    SetCurrentPage(page);
}

void TbwkDesignerForm::NewDialog() {
    if (restricted(int(R::drDontCreatePage)))
        return;
    auto* page = new TbwkDialogPage(&report_);
    page->SetParent(&report_);
    page->CreateUniqueName();
    // At 300 by 200, the new dialog is smaller than the 400 by 300 minimum workspace it is shown
    // on.
    page->SetBounds(265, 150, 300, 200);
    page->SetFont(designer_.DefaultFont());
    SetModified(true);
    rebuildTabs();
    SetCurrentPage(page);
}

} // namespace bw::designer
