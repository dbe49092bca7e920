// Pages, page columns and blocks kept together: opening and finishing pages, reprinting headers,
// moving kept blocks and rows of columns to the next column or page.
#include "report/engine/TbwkEngine.h"

#include "core/ClassCast.h"
#include "core/Numbers.h"
#include "report/engine/TbwkAggregateList.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <cmath>

namespace bw::report {

using bw::numbers::bw01cm;

// Returns the current page's band of the given class, or null when no page is set or the page has
// no such band.
TbwkBand* TbwkEngine::pageBand(const ClassInfo& bandClass) const {
    return page_ ? page_->FindBand(bandClass) : nullptr;
}

// A band's height with its child chain.
double TbwkEngine::fullHeight(TbwkBand* band) const {
    // A null band gives 0; the child chain is followed for at most 1000 links, so a chain that
    // loops back on itself still ends.
    double height = 0;
    for (int guard = 0; band && guard < 1000; band = band->Child(), ++guard)
        height += band->Height();
    return height;
}

// Space the column header and the page header take at the top, each counted with its child chain;
// an absent band adds 0.
double TbwkEngine::HeaderReserve() const {
    return fullHeight(pageBand(TbwkColumnHeader::staticClassInfo())) +
           fullHeight(pageBand(TbwkPageHeader::staticClassInfo()));
}

// Unlike HeaderReserve, only the footer bands themselves count, not their children. Example: a
// column footer of 1.0 and a page footer of 1.5 keep 2.5 free at the page bottom.
double TbwkEngine::FooterReserve() const {
    double reserve = 0;
    if (TbwkBand* band = pageBand(TbwkColumnFooter::staticClassInfo()))
        reserve += band->Height();
    if (TbwkBand* band = pageBand(TbwkPageFooter::staticClassInfo()))
        reserve += band->Height();
    return reserve;
}

// ---- opening pages ---------------------------------------------------------------------------

void TbwkEngine::openPageCopy() {
    // Starts one copy of the page: rebuilds the header list, derives the printable area, resets
    // cursor and column, then either goes on below the last prepared page or opens a new one with
    // its headers.
    TbwkReportPage& page = *page_;
    headers_.clear();
    TbwkBand* title = pageBand(TbwkReportTitle::staticClassInfo());
    TbwkBand* pageHeader = pageBand(TbwkPageHeader::staticClassInfo());
    // The order of the title and the page header in headers_ is the order in which
    // printPageHeaders prints them.
    if (page.TitleBeforeHeader) {
        headers_.push_back({title});
        headers_.push_back({pageHeader});
    } else {
        headers_.push_back({pageHeader});
        headers_.push_back({title});
    }
    // The printable area is the paper less both margins, scaled by bw01cm into engine units.
    PageHeight = (page.PaperHeight() - page.TopMargin - page.BottomMargin) * bw01cm;
    PageWidth = (page.PaperWidth() - page.LeftMargin - page.RightMargin) * bw01cm;
    CurX = 0;
    SetCurY(0);
    CurColumn = 1;
    areaX_ = 0;
    onFirstPage_ = true;
    onLastPage_ = false;
    pages_.Outline().LevelRoot();
    if (page.ResetPageNumbers)
        pages_.RestartPageNumbering();
    // The page this copy starts on (a title's subreport may run on to further pages).
    int firstPage = 0;
    // With PrintOnPreviousPage the copy goes on below the lowest object of the last prepared page.
    // The title is dropped from the header list first, so it is shown once here and not printed
    // again as a header.
    if (pages_.Count() > 0 && page.PrintOnPreviousPage) {
        pages_.PageCursor = pages_.Count() - 1;
        firstPage = pages_.PageCursor;
        SetCurY(pages_.LowestY(0));
        forgetHeader(title);
        ShowBand(TbwkReportTitle::staticClassInfo());
    } else {
        addPreparedPage();
        firstPage = pages_.PageCursor;
        printPageHeaders();
    }
    // Only the report's first copy records where its pages begin.
    if (firstPageOfReport_)
        pages_.FirstPageIndex = firstPage;
    // Columns start below the page headers; advanceColumn returns CurY to this height for each new
    // column.
    columnTopY_ = CurY();
    TbwkBand* columnHeader = pageBand(TbwkColumnHeader::staticClassInfo());
    ShowBand(columnHeader);
    // The column header goes into the list only after it has printed here, so it is reprinted on
    // later columns and pages but not twice on this one.
    headers_.push_back({columnHeader});
    // Drops any title entry still in the list, so no later page reprints the title.
    forgetHeader(title);
    outlinePage();
}

// A fresh page with its headers; NewPage uses this after finishing the old page.
void TbwkEngine::openPreparedPage() {
    addPreparedPage();
    printPageHeaders();
}

void TbwkEngine::addPreparedPage() {
    // The carried footer height belongs to the page just finished and is cleared for every new
    // page.
    carriedFooterHeight_ = 0;
    pages_.AddPage(*page_);
    TbwkEngineState& s = state();
    s.PageCursor = pages_.PageCursor;
    s.LogicalPageNo = pages_.LogicalPageNo();
    s.LogicalTotalPages = pages_.LogicalTotalPages();
    SetCurY(0);
    // An overlay not printed on top goes first, so every band of the page draws over it. CurY is
    // reset again because ShowBand advances it.
    if (auto* overlay = ClassCast<TbwkOverlay>(pageBand(TbwkOverlay::staticClassInfo()));
        overlay && !overlay->PrintOnTop)
        ShowBand(overlay);
    SetCurY(0);
    // Stays 0 until a page header prints and moves it below itself.
    columnTopY_ = 0;
}

void TbwkEngine::printPageHeaders() {
    TbwkEngineState& s = state();
    const double savedX = CurX;
    // CurX is restored on every way out of the loop, including the break after a page change.
    const auto restoreX = qScopeGuard([&] { CurX = savedX; });
    // The list can change while headers print (a title's entry is emptied).
    for (size_t i = 0; i < headers_.size(); ++i) {
        CurX = headers_[i].x;
        TbwkBand* band = headers_[i].band;
        // Skips emptied entries (a printed title) and the band that caused the break, which prints
        // on the new page by itself.
        if (!band || band == pageBreakBand_)
            continue;
        // On the first page a page header with PrintOnFirstPage off is skipped, or replaced by its
        // child when PrintChildIfInvisible is set.
        if (onFirstPage_) {
            if (auto* header = ClassCast<TbwkPageHeader>(band);
                header && !header->PrintOnFirstPage) {
                if (!header->PrintChildIfInvisible)
                    continue;
                band = header->Child();
                if (!band)
                    continue;
            }
        }
        // Bands whose BandNumber is 4 are skipped while a header is kept (or the entry was added
        // during a keep) and the kept footer has not yet been output, while headers are
        // suppressed, or when the band caused the break.
        if (band->BandNumber() == 4 &&
            (((keep_.headerKept || headers_[i].addedWhileKeeping) && !keep_.footerOutput) ||
             suppressHeaders_ || band == breakBand_))
            continue;
        // Each rollback holds only for this band's output: the band prints with its own record
        // counters and with the page-start flags set, and all of them come back afterwards.
        const QScopedValueRollback overflow(band->Overflow, true);
        const QScopedValueRollback line(s.DataLine, band->RecordNo);
        const QScopedValueRollback lineThrough(s.DataLineThrough, band->RecordNoThrough);
        const QScopedValueRollback start(inPageStart_, true);
        const QScopedValueRollback pageHeader(inPageHeader_,
                                              ClassCast<TbwkPageHeader>(band) != nullptr);
        const bool isTitle = ClassCast<TbwkReportTitle>(band) != nullptr;
        if (isTitle)
            headers_[i].band = nullptr; // a title prints once
        const int page = pages_.PageCursor;
        ShowBand(band);
        // New columns start below the page header's output.
        if (ClassCast<TbwkPageHeader>(band))
            columnTopY_ = band->OutputHeight;
        if (isTitle)
            noRecordYet_ = false;
        // The band (a title's subreport) ran on to a new page, which printed the headers.
        if (pages_.PageCursor != page)
            break;
    }
}

// ---- finishing pages -------------------------------------------------------------------------

void TbwkEngine::FinishPage() {
    TbwkReportPage& page = *page_;
    // A nested finish (the summary running past the page) skips the column footer, since the outer
    // call prints it.
    if (!inPageFinish_)
        printColumnFooter();
    // Except on the last page, the next page starts again at the first column of the area.
    if (!onLastPage_) {
        CurX = areaX_;
        CurColumn = 1;
    }
    if (onLastPage_ && !inPageFinish_) {
        const QScopedValueRollback finishing(inPageFinish_, true);
        TbwkBand* summary = pageBand(TbwkReportSummary::staticClassInfo());
        const double before = CurY();
        ShowBand(summary);
        // With endless height the page grows by what the summary printed, and the source page is
        // resized to margins plus area. Example: an area of 20 with a summary adding 3 becomes 23
        // plus both margins.
        if (page.EndlessHeight && summary) {
            PageHeight += CurY() - before;
            pages_.ResizeSourcePage(
                page, page.TopMargin * bw01cm + PageHeight + page.BottomMargin * bw01cm,
                page.LeftMargin * bw01cm + PageWidth + page.RightMargin * bw01cm);
        }
    }
    if (auto* footer = ClassCast<TbwkPageFooter>(pageBand(TbwkPageFooter::staticClassInfo()))) {
        // The page footer sits at the area's bottom. Its height is carried only when it prints on
        // the last page outside a nested finish; addPreparedPage clears it.
        SetCurY(PageHeight - footer->Height());
        carriedFooterHeight_ =
            onLastPage_ && footer->PrintOnLastPage && !inPageFinish_ ? footer->Height() : 0;
        printFixedBand(footer);
    }
    // An overlay marked PrintOnTop goes last, at the top, over everything else on the page.
    if (auto* overlay = ClassCast<TbwkOverlay>(pageBand(TbwkOverlay::staticClassInfo()));
        overlay && overlay->PrintOnTop) {
        SetCurY(0);
        printFixedBand(overlay);
    }
    // Every later call finishes a page after the first.
    onFirstPage_ = false;
}

void TbwkEngine::withPreparedBand(TbwkBand& band, const std::function<void()>& placeVisible) {
    // restoreBand runs after prepareBand even when the band is hidden or placing it throws.
    const auto restore = qScopeGuard([&] { restoreBand(band); }); // also when placing fails
    prepareBand(band);
    if (band.Visible())
        placeVisible();
}

void TbwkEngine::printFixedBand(TbwkBand* band) {
    if (!band)
        return;
    // A page footer is suppressed on the first page without PrintOnFirstPage, and on the last page
    // without PrintOnLastPage unless inside a nested finish. Its aggregates restart only when it
    // was printed.
    bool suppressed = false;
    withPreparedBand(*band, [&] {
        band->SetLeft(0);
        band->SetTop(CurY());
        if (auto* footer = ClassCast<TbwkPageFooter>(band))
            suppressed = (onFirstPage_ && !footer->PrintOnFirstPage) ||
                         (onLastPage_ && !footer->PrintOnLastPage && !inPageFinish_);
        if (!suppressed) {
            // A band already copied onto the page is not added a second time.
            if (!pages_.HasBandCopy(*band))
                pages_.AddObject(*band);
            SetCurY(CurY() + band->Height());
        }
    });
    if (!suppressed)
        aggregates_->Restart(*band);
}

void TbwkEngine::printColumnFooter() {
    TbwkBand* footer = pageBand(TbwkColumnFooter::staticClassInfo());
    if (!footer)
        return;
    withPreparedBand(*footer, [&] {
        // The column footer's left is relative to the area, so areaX_ is subtracted from CurX.
        footer->SetLeft(CurX - areaX_);
        footer->SetTop(CurY());
        pages_.AddObject(*footer);
        SetCurY(CurY() + footer->Height());
    });
    // Unlike printFixedBand, the footer's aggregates restart even when it was hidden.
    aggregates_->Restart(*footer);
}

// ---- breaks ----------------------------------------------------------------------------------

// Takes the block kept since KeepObjectMark off the page before a break (its last record's
// totals too, when the footer is being kept with it).
void TbwkEngine::cutKeptBlock() {
    if (!keep_.open)
        return;
    Q_ASSERT(keep_.consistent());
    // The owner's last accumulated value is undone because moveKeptBlock accumulates it again once
    // the block lands on the new page.
    if (keep_.footerOutput && keep_.owner)
        aggregates_->UndoValue(*keep_.owner);
    // Removes every object output after the mark; CurY then goes back to the lowest object that
    // remains.
    pages_.CutTail(keep_.objectMark);
    SetCurY(pages_.LowestY(0));
}

// Moves the block kept since KeepObjectMark to the new page or column, at x.
void TbwkEngine::moveKeptBlock(double x, bool sameColumn) {
    Q_ASSERT(keep_.open && keep_.consistent());
    // The aggregates leave keeping mode before the block is pasted back.
    aggregates_->CloseKeep();
    pages_.PasteTail(x, CurY());
    // Outline items and anchors made since their marks move to the block's new top, rounded half
    // to even (12.5 becomes 12).
    const int top = int(bw::numbers::roundHalfEven(CurY()));
    pages_.Outline().MoveItems(keep_.outlineMark, top);
    pages_.MoveAnchors(keep_.anchorMark, top);
    // CurY goes below the pasted block, measured at CurX when it stays in a column, otherwise at
    // 0.
    SetCurY(pages_.LowestY(sameColumn ? CurX : 0));
    if (keep_.footerOutput && keep_.owner)
        aggregates_->Accumulate(*keep_.owner, 0);
}

void TbwkEngine::NewPage() {
    // The kept block's height is CurY - startY plus the owner's height. Example: area 25, footer
    // reserve 2, start 2, CurY 24, owner 2: 24 > 23, so the keep is dropped and cutKeptBlock
    // leaves the block in place.
    if (keep_.open && keep_.owner &&
        CurY() - keep_.startY + keep_.owner->Height() > PageHeight - FooterReserve()) {
        // Taller than a page: it cannot be kept together.
        keep_.open = false;
        aggregates_->CloseKeep();
    }
    cutKeptBlock();
    // The band that caused the break is not printed as a header while the old page finishes and
    // the new one opens.
    breakBand_ = activeBand_;
    FinishPage();
    openPreparedPage();
    breakBand_ = nullptr;
    if (keep_.open)
        moveKeptBlock(0, false);
    // The kept block now sits on the new page, so the keep state starts over.
    keep_.open = false;
    keep_.headerKept = false;
    keep_.startY = 0;
    outlinePage();
}

void TbwkEngine::NewColumn() {
    // Past the last column (Columns counts as at least 1) the break becomes a page break.
    if (CurColumn >= std::max(1, page_->Columns())) {
        NewPage();
        return;
    }
    cutKeptBlock();
    breakBand_ = activeBand_;
    printColumnFooter();
    advanceColumn();
    breakBand_ = nullptr;
    if (keep_.open)
        moveKeptBlock(CurX, true);
    keep_.open = false;
    keep_.headerKept = false;
}

void TbwkEngine::advanceColumn() {
    // The new column's x comes from ColumnPositions (column numbers start at 1); a missing or
    // unparsable entry gives 0. Example: column 2 with positions "0" and "9.5" gives 9.5 × bw01cm.
    ++CurColumn;
    const QStringList& positions = page_->ColumnPositions;
    const double x =
        CurColumn - 1 < positions.size()
            ? bw::numbers::tryParseFloat(positions.at(CurColumn - 1)).value_or(0) * bw01cm
            : 0;
    SetCurY(columnTopY_);
    // The loop works on a copy, so changes to headers_ while bands repeat cannot disturb it.
    for (const HeaderItem& item : std::vector<HeaderItem>(headers_)) {
        // Page headers belong at the page top only. The breaking band, entries added during a keep
        // and every entry while a header is kept are left out.
        if (!item.band || ClassCast<TbwkPageHeader>(item.band) || item.band == breakBand_ ||
            item.addedWhileKeeping || keep_.headerKept)
            continue;
        CurX = item.x + x;
        repeatBand(*item.band);
    }
    // The cursor moves to the new column's place within the area.
    CurX = areaX_ + x;
}

void TbwkEngine::rememberHeader(TbwkBand* band) {
    if (!band)
        return;
    // Vertical bands go to their own list, and only when they reprint.
    if (band->Vertical) {
        if (band->ReprintOnNewPage)
            vHeaders_.append(band);
        return;
    }
    // Headers of data bands and of groups come again on a new page or column only when asked to.
    const bool reprints =
        (band->BandNumber() == 4 || ClassCast<TbwkGroupHeader>(band)) && band->ReprintOnNewPage;
    if (!reprints)
        return;
    // The entry remembers the area's x; it is marked as added while keeping when a keep is open
    // and its BandNumber is not 4.
    headers_.push_back({band, areaX_, keep_.open && band->BandNumber() != 4});
}

void TbwkEngine::forgetHeader(TbwkBand* band) {
    if (!band)
        return; // never an emptied entry (the title's) while the list is being printed
    if (band->Vertical) {
        vHeaders_.removeOne(band);
        return;
    }
    // Removes only the first entry for the band.
    for (auto it = headers_.begin(); it != headers_.end(); ++it)
        if (it->band == band) {
            headers_.erase(it);
            return;
        }
}

// Prints a band and its child chain at CurX, stacking each below the last; it stops after a hidden
// band unless that band has PrintChildIfInvisible, and after 1000 links at most.
void TbwkEngine::repeatBand(TbwkBand& first) {
    TbwkBand* band = &first;
    for (int guard = 0; band && guard < 1000; ++guard) {
        {
            const QScopedValueRollback overflow(band->Overflow, true);
            withPreparedBand(*band, [&] {
                band->SetLeft(CurX);
                band->SetTop(CurY());
                pages_.AddObject(*band);
                SetCurY(CurY() + band->Height());
            });
        }
        if (!band->Visible() && !band->PrintChildIfInvisible)
            break;
        band = band->Child();
    }
}

// ---- keeping together ------------------------------------------------------------------------

void TbwkEngine::openKeep(TbwkBand& band, int position) {
    Q_ASSERT(keep_.consistent());
    // Keeps do not nest: a second open is ignored, as is any open before the first record.
    if (keep_.open || noRecordYet_)
        return;
    keep_.startY = CurY();
    keep_.open = true;
    keep_.owner = &band;
    // A nonzero position is used as the object mark; otherwise the page's current mark is. The
    // outline and anchor marks let moveKeptBlock shift them with the block.
    keep_.objectMark = position != 0 ? position : pages_.CurrentMark();
    keep_.outlineMark = pages_.Outline().CurrentMark();
    keep_.anchorMark = pages_.AnchorMark();
    aggregates_->OpenKeep();
    Q_ASSERT(keep_.consistent());
}

void TbwkEngine::closeKeep(TbwkBand& band) {
    Q_ASSERT(keep_.consistent());
    // Only the band that opened the keep can close it.
    if (keep_.owner != &band)
        return;
    // The footer's output scope restores its own flag.
    const bool footerOutput = keep_.footerOutput;
    keep_ = KeepState{};
    keep_.footerOutput = footerOutput;
    aggregates_->CloseKeep();
}

// ---- columns of a data band ------------------------------------------------------------------

void TbwkEngine::selectDataColumn(TbwkDataBand& band, int column) {
    band.SetCurColumn(column);
}

void TbwkEngine::advanceDataColumn(TbwkDataBand& band, int rowPos, double y0) {
    // Only bands with two or more columns lay records side by side.
    if (band.Columns < 2)
        return;
    // RowBottom holds the lowest bottom reached by any record of the row.
    band.RowBottom = std::max(band.RowBottom, CurY());
    if (band.CurColumn() < band.Columns) {
        SetCurY(y0); // the next record goes beside this one
    } else if (band.RowBottom <= PageHeight - FooterReserve() || page_->EndlessHeight) {
        SetCurY(band.RowBottom);
    } else if (keep_.open) {
        NewColumn();
    } else {
        // The row crossed the page bottom: it moves as a whole.
        const double rowHeight = band.RowBottom - y0;
        // Example: a row from y0 10 to RowBottom 26 on an area of 25 with reserve 2 does not fit;
        // the row is cut from rowPos, pasted at the next column's cursor, and CurY advances by 16.
        pages_.CutTail(rowPos);
        NewColumn();
        pages_.PasteTail(CurX, CurY());
        SetCurY(CurY() + rowHeight);
    }
    if (band.Visible())
        selectDataColumn(band, band.CurColumn() + 1);
}

} // namespace bw::report
