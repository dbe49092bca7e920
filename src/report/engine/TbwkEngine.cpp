// The engine's run: checks, dialogs, passes, report pages and their copies, and the
// master/detail/group loops over the bands' data sources.
#include "report/engine/TbwkEngine.h"

#include "core/ClassCast.h"
#include "core/Error.h"
#include "core/Numbers.h"
#include "core/PropertyRegistry.h"
#include "report/engine/TbwkAggregateList.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkDataSetItems.h"
#include "report/model/TbwkDialogPage.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"
#include "report/views/TbwkSubreport.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace bw::report {

// ---- TbwkCustomEngine ------------------------------------------------------------------------

TbwkCustomEngine::TbwkCustomEngine(TbwkReport& report, TbwkPreviewPages& pages)
    : report_(report), pages_(pages) {}

// Releases the engine's references before the object goes away; the work is done by
// releaseReferences.
TbwkCustomEngine::~TbwkCustomEngine() {
    releaseReferences();
}

// Builds the property table for scripts once, on first call, as a function-local static. CurY goes
// through CurY and SetCurY, so scripts read and write the shared engine state rather than a field.
// DoublePass, FinalPass, StartDate, StartTime and TotalPages are registered with no setter.
const ClassInfo& TbwkCustomEngine::staticClassInfo() {
    using E = TbwkCustomEngine;
    static const ClassInfo info =
        ClassBuilder<E>("TbwkCustomEngine", &Persistent::staticClassInfo())
            .integer("CurColumn", &E::CurColumn, &E::CurColumn)
            .integer("CurVColumn", &E::CurVColumn, &E::CurVColumn)
            .floating("CurX", &E::CurX, &E::CurX)
            .floating("CurY", &E::CurY, &E::SetCurY)
            .boolean("DoublePass", &E::DoublePass, nullptr)
            .boolean("FinalPass", &E::FinalPass, nullptr)
            .floating("PageHeight", &E::PageHeight, &E::PageHeight)
            .floating("PageWidth", &E::PageWidth, &E::PageWidth)
            .floating("StartDate", &E::StartDate, nullptr, "TDate")
            .floating("StartTime", &E::StartTime, nullptr, "TTime")
            .integer("TotalPages", &E::TotalPages, nullptr)
            .boolean("SecondScriptCall", &E::SecondScriptCall, &E::SecondScriptCall)
            .build();
    return info;
}

// Engine state lives in the report's calc context, so CurY, FinalPass, the start date and time and
// TotalPages are shared with everything else that reads that context.
TbwkEngineState& TbwkCustomEngine::state() const {
    return report_.CalcContext().EngineState();
}

double TbwkCustomEngine::CurY() const {
    return state().CurY;
}

void TbwkCustomEngine::SetCurY(double y) {
    state().CurY = y;
}

// Reads the report option itself, while Run copies the same option into the state at the start of
// a run.
bool TbwkCustomEngine::DoublePass() const {
    return report_.EngineOptions.DoublePass;
}

bool TbwkCustomEngine::FinalPass() const {
    return state().FinalPass;
}

double TbwkCustomEngine::StartDate() const {
    return state().StartDate;
}

double TbwkCustomEngine::StartTime() const {
    return state().StartTime;
}

int TbwkCustomEngine::TotalPages() const {
    return state().TotalPages;
}

bool TbwkCustomEngine::Running() const {
    return state().Running;
}

// Only raises the report's terminated flag; the page, copy and record loops stop at their next
// Terminated check.
void TbwkCustomEngine::StopReport() {
    report_.SetTerminated(true);
}

void TbwkCustomEngine::AddAnchor(const QString& text) {
    pages_.AddAnchor(text);
}

int TbwkCustomEngine::GetAnchorPage(const QString& text) const {
    return pages_.GetAnchorPage(text);
}

// ---- TbwkEngine: the run ---------------------------------------------------------------------

TbwkEngine::TbwkEngine(TbwkReport& report, TbwkPreviewPages& pages)
    : TbwkCustomEngine(report, pages), aggregates_(std::make_unique<TbwkAggregateList>(report)) {}

// Clears the shared engine pointer only while it still names this engine, so an engine registered
// later stays in place. The aggregate callback captures this engine, so it is always cleared.
TbwkEngine::~TbwkEngine() {
    TbwkEngineState& s = state();
    if (s.Engine.get() == this)
        s.Engine = nullptr;
    s.AggregateResult = nullptr;
}

namespace {

// Days since 30 December 1899, the date form of scripts.
double dateValue(const QDate& date) {
    // Counts days from the base date: 31 December 1899 gives 1, and 1 January 1900 gives 2.
    return double(QDate(1899, 12, 30).daysTo(date));
}

// Keeps only the report pages, in report order; dialog pages and other page kinds are skipped.
QList<TbwkReportPage*> reportPages(const TbwkReport& report) {
    QList<TbwkReportPage*> pages;
    for (int i = 0; i < report.PagesCount(); ++i)
        if (auto* page = ClassCast<TbwkReportPage>(report.Pages(i)))
            pages.append(page);
    return pages;
}

// Null for a band that is not a data band, or for a data band with no data set.
TbwkDataSet* dataSetOf(const TbwkBand* band) {
    const auto* data = ClassCast<const TbwkDataBand>(band);
    return data ? data->DataSet() : nullptr;
}

// Resets the remembered last value of each memo placed directly on band, so the next printed value
// is not compared with one from before the restart.
void forgetRepeatedValues(TbwkBand& band) {
    for (TbwkComponent* object : band.Objects())
        if (auto* memo = ClassCast<TbwkCustomMemoView>(object))
            memo->LastMemoValue.reset();
}

} // namespace

bool TbwkEngine::Run() {
    TbwkEngineState& s = state();
    carriedFooterHeight_ = 0;
    pages_.Initialize();
    pages_.PageAddMode = amAppend;
    const QDateTime now = QDateTime::currentDateTime();
    s.StartDate = dateValue(now.date());
    // Time of day as a fraction of a day: 12:00 gives 43200000 / 86400000 = 0.5.
    s.StartTime = now.time().msecsSinceStartOfDay() / 86400000.0;
    s.Running = true;
    s.DoublePass = report_.EngineOptions.DoublePass;
    s.FinalPass = true;
    s.Engine = this;
    s.Outline = &pages_.Outline();
    // Scripts reach the aggregate list through this callback, which captures this engine.
    s.AggregateResult = [this](const QString& function, const QString& expression,
                               const ScriptValue& band, int flags) {
        return AggregateResult(function, expression, band, flags);
    };
    // Nothing of a run that failed half-way carries into this one.
    keep_ = KeepState{};
    drillPath_.clear();
    CurVColumn = 0;
    aggregates_->Clear();
    // The picture cache starts empty with the prepared pages: pictures a view stored in an
    // earlier run are stored again.
    for (TbwkComponent* object : report_.AllObjects())
        if (auto* picture = ClassCast<TbwkPictureView>(object))
            picture->PictureChanged = true;
    // The guard runs on every exit, including the early returns and exceptions. EndRun is called
    // only once BeginRun has been reached.
    bool dataSourcesBegun = false;
    const auto finish = qScopeGuard([&] {
        if (dataSourcesBegun)
            report_.DataSets().EndRun();
        pages_.Finish();
        s.Running = false;
    });

    // Both band trees, horizontal and vertical, are built for every page before any check or data
    // access, and CollectCalls later reads them.
    const QList<TbwkReportPage*> pages = reportPages(report_);
    for (TbwkReportPage* page : pages) {
        page_ = page;
        buildBandTree(*page, false);
        buildBandTree(*page, true);
    }
    // One data source drives one loop only.
    TbwkComponent* reportSource = report_.DataSet();
    // A clash between the report and page data sets ends the whole check loop. A band clash stops
    // only that page's band loop, so the following pages are still checked and may add their own
    // errors.
    for (TbwkReportPage* page : pages) {
        if (reportSource && page->DataSet() == reportSource) {
            report_.AddError(
                QStringLiteral("Cannot use the same dataset for Report.DataSet and Page.DataSet"));
            break;
        }
        bool found = false;
        for (TbwkBand* band : page->DetailBands) {
            TbwkDataSet* source = dataSetOf(band);
            if (!source)
                continue;
            if (reportSource && source == reportSource) {
                report_.AddError(QStringLiteral(
                    "Cannot use the same dataset for Report.DataSet and Band.DataSet"));
                found = true;
            } else if (page->DataSet() && source == page->DataSet()) {
                report_.AddError(QStringLiteral(
                    "Cannot use the same dataset for Page.DataSet and Band.DataSet"));
                found = true;
            }
            if (found)
                break;
        }
    }
    // Failed checks return before any data set is begun. The finish guard still finishes the pages
    // and clears Running.
    if (!report_.Errors().isEmpty())
        return false;

    // The flag is set before BeginRun, so EndRun also runs if BeginRun or OpenAll throws.
    dataSourcesBegun = true;
    report_.DataSets().BeginRun();
    report_.DataSets().OpenAll();
    report_.DoNotifyEvent(&report_, report_.OnStartReport);
    // This guard is declared after the finish guard, so it is destroyed first: OnStopReport fires
    // before EndRun and before the prepared pages are finished. It also fires when a dialog is
    // cancelled.
    const auto stopReport =
        qScopeGuard([this] { report_.DoNotifyEvent(&report_, report_.OnStopReport); });
    if (!runDialogs())
        return false;
    // Aggregate calls are collected only after the dialogs have run, once per report page, with
    // page_ set to the page being scanned.
    for (TbwkReportPage* page : pages) {
        page_ = page;
        pages_.RegisterSourcePage(*page);
        aggregates_->CollectCalls(*page);
    }
    // A single-pass run is final from the start. In a double pass the first pass is not final, and
    // TotalPages stays 0 throughout it.
    s.FinalPass = !s.DoublePass;
    s.TotalPages = 0;
    pages_.StartPass();
    produceAllPages();
    // The second pass runs only if the first was not stopped. Scripts in it see the first pass's
    // page count as TotalPages. RestartAll keeps running totals from carrying over between the
    // passes.
    if (s.DoublePass && !report_.Terminated()) {
        s.TotalPages = pages_.Count();
        pages_.DropPassPages(); // still in the first pass: it closes the last page-number range
        aggregates_->RestartAll();
        s.FinalPass = true;
        produceAllPages();
    }
    return true;
}

bool TbwkEngine::runDialogs() {
    // A non-empty OnRunDialogs script replaces the dialog pages. Its argument starts as true, and
    // the run continues only if the script leaves a true value.
    if (!report_.OnRunDialogs.trimmed().isEmpty()) {
        QList<ScriptValue> args{ScriptValue(true)};
        report_.DoParamEvent(report_.OnRunDialogs, args);
        return args.value(0).toBool();
    }
    // Only pages holding a control are shown: a page without one has nothing to ask.
    for (TbwkComponent* child : report_.Objects()) {
        auto* page = ClassCast<TbwkDialogPage>(child);
        if (!page || !page->Visible() || !page->HoldsControls())
            continue;
        // The OnShowDialog hook, when set, replaces the modal showing. Only mrCancel stops the
        // run; any other result moves on to the next dialog page.
        const int result = OnShowDialog ? OnShowDialog(page) : page->ShowWindowModal();
        if (result == mrCancel)
            return false;
    }
    return true;
}

void TbwkEngine::produceAllPages() {
    // firstPageOfReport_ is true only while the first report page of the pass is handled; it goes
    // false after that page whether it printed or not.
    firstPageOfReport_ = true;
    const auto runAllPages = [this] {
        for (TbwkReportPage* page : reportPages(report_)) {
            page_ = page;
            // Subreport pages and invisible pages are skipped here.
            if (!page->Subreport() && page->Visible())
                producePage(*page);
            if (report_.Terminated())
                return;
            firstPageOfReport_ = false;
        }
    };
    // With a report data set, every report page is produced once per record of that set.
    if (auto* source = ClassCast<TbwkDataSet>(report_.DataSet())) {
        source->First();
        while (!source->Eof() && !report_.Terminated()) {
            runAllPages();
            source->Next();
        }
    } else {
        runAllPages();
    }
}

void TbwkEngine::producePage(TbwkReportPage& page) {
    page_ = &page;
    // A subreport page runs only its data loop: no page copy is made and OnBeforePrint and
    // OnAfterPrint do not fire.
    if (page.Subreport()) {
        runDataLoop(page);
        return;
    }
    // Reset per page; runDataLoop uses it to tell whether any record has been handled yet on this
    // page.
    noRecordYet_ = true;
    report_.DoNotifyEvent(&page, page.OnBeforePrint);
    // A page data set gives one page copy per record; otherwise PageCount copies are made.
    if (TbwkDataSet* source = page.DataSet()) {
        source->First();
        while (!source->Eof() && !report_.Terminated()) {
            producePageCopy();
            source->Next();
        }
    } else {
        for (int i = 0; i < page.PageCount() && !report_.Terminated(); ++i)
            producePageCopy();
    }
    report_.DoNotifyEvent(&page, page.OnAfterPrint);
}

void TbwkEngine::producePageCopy() {
    using bw::numbers::bw01cm;
    TbwkReportPage& page = *page_;
    // Unless PrintIfEmpty is set, a copy whose detail bands yield no records is skipped entirely,
    // with no prepared page.
    if (!hasData(page, report_.EngineOptions.PrintIfEmpty))
        return;
    openPageCopy();
    printPageObjects();
    // Exactly one builder fills the copy: the host's callback first, then the page's OnManualBuild
    // script, and otherwise the data loop.
    if (report_.OnManualBuild)
        report_.OnManualBuild(&page);
    else if (!page.OnManualBuild.trimmed().isEmpty())
        report_.DoNotifyEvent(&page, page.OnManualBuild);
    else
        runDataLoop(page);
    // onLastPage_ is true only while FinishPage runs for the copy's last page.
    onLastPage_ = true;
    // Endless pages are resized to what was printed. With CurY 500 and FooterReserve 40,
    // PageHeight becomes 540 and the height is TopMargin·bw01cm + 540 + BottomMargin·bw01cm. An
    // endless width uses the page's PageWidth between the margins.
    if (page.EndlessHeight || page.EndlessWidth) {
        const double width = page.EndlessWidth
                                 ? page.LeftMargin * bw01cm + PageWidth + page.RightMargin * bw01cm
                                 : page.PaperWidth() * bw01cm;
        double height = page.PaperHeight() * bw01cm;
        if (page.EndlessHeight) {
            PageHeight = FooterReserve() + CurY();
            height = page.TopMargin * bw01cm + PageHeight + page.BottomMargin * bw01cm;
        }
        pages_.ResizeSourcePage(page, height, width);
    }
    FinishPage();
    onLastPage_ = false;
}

void TbwkEngine::printPageObjects() {
    // Objects placed on the page itself go through a band as large as the printable area; they
    // take no vertical space.
    QList<TbwkComponent*> objects;
    for (TbwkComponent* child : page_->Objects())
        if (!ClassCast<TbwkBand>(child))
            objects.append(child);
    if (objects.isEmpty())
        return;
    // A temporary null band covering the printable area carries the page's own objects through
    // ShowBand.
    TbwkNullBand band;
    band.SetBounds(0, 0, PageWidth, PageHeight);
    for (TbwkComponent* object : objects)
        object->SetParent(&band);
    // The guard returns the objects to the page even if ShowBand throws.
    const auto giveBack = qScopeGuard([&] {
        for (TbwkComponent* object : objects)
            object->SetParent(page_);
    });
    const double y = CurY();
    ShowBand(&band);
    SetCurY(y);
}

// Tells whether owner has at least one record to print, recursing through the detail bands. A page
// with no detail bands counts as empty; a band with no detail bands counts as having data, because
// its own record exists.
bool TbwkEngine::hasData(TbwkComponent& owner, bool printIfEmpty) {
    if (printIfEmpty)
        return true;
    const auto* page = ClassCast<TbwkReportPage>(&owner);
    const QList<TbwkBand*>& details =
        page ? page->DetailBands : dynamic_cast<TbwkBand&>(owner).DetailBands;
    if (details.isEmpty())
        return !page;
    for (TbwkBand* detail : details) {
        auto* band = ClassCast<TbwkDataBand>(detail);
        TbwkDataSet* source = dataSetOf(detail);
        if (!band || !source)
            continue;
        // OnMasterDetail fires before each detail set is rewound. The sets are left moved, and
        // runDataLoop rewinds them again with First.
        report_.DoNotifyEvent(band, band->OnMasterDetail);
        source->First();
        while (!source->Eof()) {
            if (hasData(*band, band->PrintIfDetailEmpty))
                return true;
            source->Next();
        }
    }
    return false;
}

void TbwkEngine::runDataLoop(TbwkComponent& owner) {
    // Lets the window system process pending events, so a stop request can arrive between loops.
    ReportWindows().ProcessEvents();
    if (report_.Terminated())
        return;
    const auto* page = ClassCast<TbwkReportPage>(&owner);
    // The detail list is taken as a value for the duration of the loop.
    const QList<TbwkBand*> details =
        page ? page->DetailBands : dynamic_cast<TbwkBand&>(owner).DetailBands;
    TbwkEngineState& s = state();
    for (TbwkBand* detail : details) {
        auto* band = ClassCast<TbwkDataBand>(detail);
        TbwkDataSet* source = dataSetOf(detail);
        if (!band || !source)
            continue;
        // Every loop restarts record numbering at 1, the first data column and the repeated-value
        // memory.
        source->First();
        band->RecordNo = 1;
        band->RecordNoThrough = 1;
        selectDataColumn(*band, 1);
        forgetRepeatedValues(*band);
        bool first = true;
        double y0 = CurY();
        int rowPos = 0, footerPos = 0;
        TbwkGroupHeader* group = band->GroupBand;
        while (!source->Eof()) {
            // Records for which hasData fails print nothing and are not numbered, but they still
            // advance the source, clear noRecordYet_ and get FooterAfterEach.
            if (hasData(*band, band->PrintIfDetailEmpty)) {
                if (first) {
                    // The header is kept with the first record only when a record was already
                    // handled on this page. That block is closed right after the first record is
                    // shown.
                    if (band->KeepHeader && band->HeaderBand && !noRecordYet_) {
                        openKeep(*band, 0);
                        keep_.headerKept = true;
                    }
                    rememberHeader(band->HeaderBand);
                    ShowBand(band->HeaderBand);
                    if (band->KeepTogether)
                        openKeep(*band, 0);
                } else if (!group && band->KeepTogether) {
                    openKeep(*band, 0);
                }
                if (group) {
                    if (first)
                        printGroupHeaders(*band, *group, true, 0);
                    else
                        detectGroupChange(*band, *group, y0, rowPos);
                }
                // Marks where each record starts, so a KeepFooter block opened after the loop
                // reaches back to the last record and moves it together with the footer.
                if (band->KeepFooter)
                    footerPos = pages_.CurrentMark();
                // Marks where each row of a multi-column band starts, for advanceDataColumn.
                if (band->Columns > 1 && band->CurColumn() == 1)
                    rowPos = pages_.CurrentMark();
                const double yBefore = CurY();
                // DataLine and DataLineThrough are set before the band is shown, so its memos see
                // the current record number.
                s.DataLine = band->RecordNo;
                s.DataLineThrough = band->RecordNoThrough;
                ShowBand(band);
                if (first && band->KeepHeader && band->HeaderBand)
                    closeKeep(*band);
                // The record's place in the drill path while its details run, however they end.
                drillPath_.append({band->Name(), band->RecordNoThrough});
                const auto leaveRecord = qScopeGuard([this] { drillPath_.removeLast(); });
                ++band->RecordNo;
                ++band->RecordNoThrough;
                y0 = yBefore;
                advanceDataColumn(*band, rowPos, y0);
                outlineBand(*band);
                runDataLoop(*band);
                if (!band->OutlineText.isEmpty())
                    pages_.Outline().LevelUp();
                first = false;
            }
            noRecordYet_ = false;
            if (band->FooterAfterEach)
                ShowBand(band->FooterBand);
            if (!group && band->KeepTogether)
                closeKeep(*band);
            source->Next();
            // RecordNo grows only for printed records. With RowCount 3, after the third printed
            // record RecordNo is 4 and 3 < 4 ends the loop. RowCount 0 puts no limit on the loop.
            if ((band->RowCount() != 0 && band->RowCount() < band->RecordNo) ||
                report_.Terminated())
                break;
        }
        // Jumping to the last column and advancing closes a row left unfinished in a multi-column
        // band.
        selectDataColumn(*band, band->Columns);
        advanceDataColumn(*band, rowPos, y0);
        if (!first) {
            if (group)
                printGroupFooters(*group, 0, *band);
            if (!band->FooterAfterEach) {
                if (band->KeepFooter)
                    openKeep(*band, footerPos);
                {
                    // footerOutput is true only while the footer is shown, and the rollback
                    // restores it even on an exception.
                    const QScopedValueRollback footerOutput(keep_.footerOutput, true);
                    ShowBand(band->FooterBand);
                }
                if (band->KeepFooter)
                    closeKeep(*band);
            }
            // After the footer the header is dropped from the list of headers repeated on new
            // pages.
            forgetHeader(band->HeaderBand);
            if (group && band->KeepTogether)
                closeKeep(*band);
        }
        if (report_.Terminated())
            return;
        noRecordYet_ = false;
    }
}

// ---- groups ----------------------------------------------------------------------------------

void TbwkEngine::printGroupHeaders(TbwkDataBand& band, TbwkGroupHeader& group, bool init,
                                   int from) {
    const QList<TbwkGroupHeader*>& chain = group.GroupChain;
    // On a change at level i, that header's counter grows and the next level's RecordNo is set to
    // 0. The next iteration then raises it to 1, so inner numbering restarts while RecordNoThrough
    // keeps counting across groups.
    for (int i = from; i < chain.size(); ++i) {
        TbwkGroupHeader& header = *chain[i];
        if (init) {
            header.RecordNo = 1;
            header.RecordNoThrough = 1;
            forgetRepeatedValues(header);
        } else {
            ++header.RecordNo;
            if (i + 1 < chain.size())
                chain[i + 1]->RecordNo = 0;
            ++header.RecordNoThrough;
        }
    }
    // Drill-down visibility is applied before the headers are evaluated and shown.
    applyDrillDown(band, group);
    TbwkEngineState& s = state();
    for (int i = from; i < chain.size(); ++i) {
        TbwkGroupHeader& header = *chain[i];
        s.DataLine = header.RecordNo;
        s.DataLineThrough = header.RecordNoThrough;
        report_.ActiveObjectName = header.Name();
        // The condition's value is stored; detectGroupChange compares each later record against
        // it.
        header.GroupValue = report_.Calc(header.Condition);
        if (header.KeepTogether)
            openKeep(header, 0);
        ShowBand(&header);
        outlineBand(header);
        rememberHeader(&header);
    }
}

void TbwkEngine::detectGroupChange(TbwkDataBand& band, TbwkGroupHeader& group, double y0,
                                   int rowPos) {
    applyDrillDown(band, group);
    const QList<TbwkGroupHeader*>& chain = group.GroupChain;
    // Only the outermost level whose condition changed is handled. Its footers print from the
    // innermost level down to it, and then its headers from it inward.
    for (int i = 0; i < chain.size(); ++i) {
        TbwkGroupHeader& header = *chain[i];
        report_.ActiveObjectName = header.Name();
        if (ScriptValue::equals(report_.Calc(header.Condition), header.GroupValue))
            continue;
        selectDataColumn(band, band.Columns);
        advanceDataColumn(band, rowPos, y0);
        // The footers see the last record of the old group.
        TbwkDataSet* source = band.DataSet();
        bool movedBack = true;
        // When the source cannot move back it throws; the footers then see the new record, and no
        // Next follows.
        try {
            source->Prior();
        } catch (const bw::Exception&) {
            movedBack = false;
        }
        printGroupFooters(group, i, band);
        if (movedBack)
            source->Next();
        printGroupHeaders(band, group, false, i);
        // Numbering of the data band restarts inside the new group.
        band.RecordNo = 1;
        forgetRepeatedValues(band);
        return;
    }
}

void TbwkEngine::printGroupFooters(TbwkGroupHeader& group, int from, TbwkDataBand& band) {
    const QList<TbwkGroupHeader*>& chain = group.GroupChain;
    for (int i = int(chain.size()) - 1; i >= from; --i) {
        TbwkGroupHeader& header = *chain[i];
        auto* footer = ClassCast<TbwkGroupFooter>(header.FooterBand);
        // RecordNo was raised after each shown record, so a group with one record leaves it at 2
        // and one with two records leaves it at 3. A hidden footer's items are restarted here,
        // since the usual restart follows a printed band.
        if (footer && footer->HideIfSingleDataRecord && band.RecordNo < 3)
            aggregates_->Restart(*footer);
        else
            ShowBand(header.FooterBand);
        if (!header.OutlineText.isEmpty())
            pages_.Outline().LevelUp();
        forgetHeader(&header);
        if (header.KeepTogether)
            closeKeep(header);
    }
}

// The drill name chains the open records and the header. A path of Master record 3 with header
// Group1 at RecordNoThrough 2 gives "Master.3.Group1.2".
void TbwkEngine::applyDrillDown(TbwkDataBand& band, TbwkGroupHeader& group) {
    const QList<TbwkGroupHeader*>& chain = group.GroupChain;
    for (int i = 0; i < chain.size(); ++i) {
        TbwkGroupHeader& header = *chain[i];
        if (!header.DrillDown)
            continue;
        QString name;
        for (const auto& [bandName, line] : drillPath_)
            name += bandName + u'.' + QString::number(line) + u'.';
        header.DrillName = name + header.Name() + u'.' + QString::number(header.RecordNoThrough);
        // The name's presence in DrillDownState toggles the level's state. ExpandDrillDown
        // reverses its meaning, so a level starts expanded and a listed name collapses it.
        bool expanded = report_.DrillDownState.contains(header.DrillName);
        if (header.ExpandDrillDown)
            expanded = !expanded;
        if (TbwkBand* child = header.Child(); child && !group.ShowChildIfDrillDown)
            child->SetVisible(expanded);
        // The inner levels, their footers and the data band follow this level's state, so
        // expanding also makes them visible again. The loop stops at the first collapsed level,
        // which leaves deeper levels as it set them.
        for (int j = i + 1; j < chain.size(); ++j) {
            chain[j]->SetVisible(expanded);
            if (chain[j]->FooterBand)
                chain[j]->FooterBand->SetVisible(expanded);
        }
        band.SetVisible(expanded);
        if (header.FooterBand && !header.ShowFooterIfDrillDown)
            header.FooterBand->SetVisible(expanded);
        if (!expanded)
            return;
    }
}

// ---- answers for scripts ---------------------------------------------------------------------

ScriptValue TbwkEngine::AggregateResult(const QString& function, const QString& expression,
                                        const ScriptValue& band, int flags) {
    // Answered for the band being prepared and the current vertical column.
    return aggregates_->LookupValue(activeBand_, CurVColumn, function, expression, band, flags);
}

double TbwkEngine::FreeSpace() const {
    if (page_ && page_->EndlessHeight)
        return 1000000;
    // A nonzero carried footer height replaces the footer reserve. With PageHeight 1000, a reserve
    // of 50 and CurY 700, the free space is 250.
    const double reserve = carriedFooterHeight_ != 0 ? carriedFooterHeight_ : FooterReserve();
    return PageHeight - reserve - CurY();
}

} // namespace bw::report
