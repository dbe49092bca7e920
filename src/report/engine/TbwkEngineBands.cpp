// Printing one band: preparing its objects, stretching and shifting them, placing the band,
// splitting it over pages, and the subreports and outline entries it brings.
#include "report/engine/TbwkEngine.h"

#include "core/ClassCast.h"
#include "core/Error.h"
#include "core/Numbers.h"
#include "report/dotmatrix/TbwkDMPMemoView.h"
#include "report/engine/EngineGeometry.h"
#include "report/engine/TbwkAggregateList.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkStretcheable.h"
#include "report/views/TbwkSubreport.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>

namespace bw::report {

namespace {

using bw::numbers::bw1CharY;

// A dot-matrix text object whose frame has a bottom line.
bool framedAtBottom(const TbwkComponent* object) {
    // Only dot-matrix text views qualify. The frame type is a bit set, so other frame lines may be
    // set alongside the bottom one without changing the answer.
    const auto* text = ClassCast<const TbwkDMPMemoView>(object);
    return text && (text->Frame().Typ & ftBottom);
}

// A stretcheable object set to smDontStretch counts as fixed, so prepareBand neither measures it
// nor sets its Growth.
bool isStretching(const TbwkComponent* object) {
    const auto* s = ClassCast<const TbwkStretcheable>(object);
    return s && s->StretchMode != smDontStretch;
}

// The objects a band prints: its design objects (a band may carry run-time ones beyond them).
QList<TbwkComponent*> designObjects(const TbwkBand& band) {
    QList<TbwkComponent*> objects = band.Objects();
    // A count of -1, which restoreBand sets, or a count not below the number of children means
    // every child is a design object. printInlineSubreports sets the count just before it appends
    // captured views, so those views are cut off here.
    if (band.DesignObjectsCount >= 0 && band.DesignObjectsCount < objects.size())
        objects = objects.mid(0, band.DesignObjectsCount);
    return objects;
}

} // namespace

// The band, then its chain of children (each child recurses), print between openKeep and closeKeep
// when KeepChild is set. Only data bands accumulate aggregates, and only after their children have
// printed.
void TbwkEngine::ShowBand(TbwkBand* band) {
    if (!band)
        return;
    if (band->KeepChild)
        openKeep(*band, 0);
    outputBand(*band);
    if (TbwkBand* child = band->Child(); child && (band->Visible() || band->PrintChildIfInvisible))
        ShowBand(child);
    if (band->KeepChild)
        closeKeep(*band);
    if (ClassCast<TbwkDataBand>(band))
        aggregates_->Accumulate(*band, 0);
}

// Resolves the page's band of that class. If pageBand yields null, the pointer overload returns
// without printing.
void TbwkEngine::ShowBand(const ClassInfo& bandClass) {
    ShowBand(pageBand(bandClass));
}

// Runs in this order: a page break if one is asked for, then preparing and stretching, then
// splitting or moving to a new column, then placing the band and restoring its design state.
// Subreports come last.
void TbwkEngine::outputBand(TbwkBand& band) {
    const bool multiColumn = [&] {
        const auto* data = ClassCast<const TbwkDataBand>(&band);
        return data && data->Columns > 1;
    }();
    const bool nullBand = ClassCast<TbwkNullBand>(&band) != nullptr;

    // A band crossed by vertical bands fills its columns first.
    const double savedX = CurX;
    QList<int> crossedBreaks;
    TbwkBand* crossedBefore = crossedBand_;
    if (band.CrossedByVBands) {
        band.BeforePrint();
        report_.DoBeforePrint(&band);
        fillVerticalBands(band);
        CurX = 0;
        TbwkEngineState& s = state();
        s.DataLine = band.RecordNo;
        s.DataLineThrough = band.RecordNoThrough;
        pages_.PageAddMode = amAppend;
        // Snapshot the breaks and crossed band that fillVerticalBands left. They are put back from
        // these copies just before emitVerticalPages, so breaks taken in between do not alter
        // them.
        crossedBreaks = vPageBreaks_;
        crossedBefore = crossedBand_;
    }
    // The guard also runs on the early return for vertical bands and on exceptions, so CurX never
    // stays at the 0 set above.
    const auto restoreX = qScopeGuard([&] {
        if (band.CrossedByVBands)
            CurX = savedX;
    });
    // This return comes before restoreOnError exists, so a vertical band is not restored here.
    if (band.Vertical) {
        outputVerticalBand(band);
        return;
    }

    // No forced break while the page is starting or while output is captured for an inline
    // subreport. The first record of a data band or group header also takes none.
    if (!inPageStart_ && band.Visible() && band.StartNewPage && !captureBand_) {
        const bool firstOfItsKind =
            (ClassCast<TbwkDataBand>(&band) || ClassCast<TbwkGroupHeader>(&band)) &&
            band.RecordNo == 1;
        if (!firstOfItsKind) {
            pageBreakBand_ = &band;
            // Numbering restarts before NewPage is called, while pageBreakBand_ names the band
            // that caused the break.
            if (auto* group = ClassCast<TbwkGroupHeader>(&band); group && group->ResetPageNumbers)
                pages_.RestartPageNumbering();
            NewPage();
            pageBreakBand_ = nullptr;
        }
    }

    // However the output ends, the band gets its design bounds back and its totals restart.
    bool restored = false;
    // If anything below throws, the band still gets restoreBand and an aggregate restart. The flag
    // keeps the normal path from doing them twice.
    const auto restoreOnError = qScopeGuard([&] {
        if (!restored) {
            restoreBand(band);
            aggregates_->Restart(band);
        }
    });
    prepareBand(band);
    // Height after stretching. printSubreports later subtracts it from CurY, which by then is past
    // the band, to find the band's top.
    band.OutputHeight = band.Height();

    bool split = false;
    // Only a visible, single-column, ordinary band outside capture is considered. Example:
    // FreeSpace 50 and height 80 enter this branch.
    if (band.Visible() && !multiColumn && !ClassCast<TbwkOverlay>(&band) && !nullBand &&
        !captureBand_ && FreeSpace() < band.Height()) {
        // Example: PageHeight 1000 and FooterReserve 100 make a band of height 950 taller than a
        // page, so it is split even without AllowSplit.
        const bool tallerThanAPage = band.Height() > PageHeight - FooterReserve();
        if ((band.AllowSplit && !keep_.open) || (tallerThanAPage && !band.CrossedByVBands)) {
            // A band that is split only because it is too tall, and that is not the first record,
            // first moves to a new column so its parts start at the top.
            if (!band.AllowSplit && band.RecordNoThrough > 1 && !band.StartNewPage) {
                activeBand_ = &band;
                NewColumn();
            }
            // An open keep cannot stay together once the band is cut, so it is closed before
            // splitting.
            if (keep_.open && keep_.owner)
                closeKeep(*keep_.owner);
            splitBand(band);
            split = true;
        } else {
            // Moving to a new column restarts suppressed repeated values, unless a keep block is
            // open.
            if (!keep_.open)
                restartRepeatedValues(band);
            if (!inPageHeader_)
                NewColumn();
        }
    }
    if (band.Visible() && !split) {
        if (!nullBand) {
            // A multi-column data band keeps its design left as an offset inside the current
            // column. Null bands keep their position.
            band.SetLeft(multiColumn ? band.Left() + CurX : CurX);
            band.SetTop(CurY());
        }
        if (captureBand_) {
            captureBand(band);
        } else if (band.CrossedByVBands) {
            vPageBreaks_ = crossedBreaks;
            crossedBand_ = crossedBefore;
            band.SetLeft(0);
            emitVerticalPages(band);
        } else if (!inPageStart_ || !pages_.HasBandCopy(band)) {
            pages_.AddObject(band);
        }
        // CurY advances even for captured and crossed bands, so following bands stack below them.
        SetCurY(CurY() + band.Height());
    }
    // Set first, so the guard does not repeat the restore if restoreBand itself throws.
    restored = true;
    restoreBand(band);
    aggregates_->Restart(band);
    // Subreports print only after the band has its design bounds back; they use OutputHeight, not
    // the restored height.
    if (band.Visible())
        printSubreports(band);
}

// computeShiftChildren returns at once when the band already has its ObjectsBelow, so the shift
// graph from buildBandTree is reused. BeforePrint runs for every object even in an invisible band;
// only the report event and data fetch need visibility.
void TbwkEngine::prepareBand(TbwkBand& band) {
    activeBand_ = &band;
    computeShiftChildren(band);
    report_.ActiveObjectName = band.Name();
    band.BeforePrint();
    report_.DoBeforePrint(&band);

    bool grew = false, inlineSubreports = false;
    for (TbwkComponent* child : designObjects(band)) {
        auto* object = ClassCast<TbwkReportComponent>(child);
        if (!object)
            continue;
        if (auto* subreport = ClassCast<TbwkSubreport>(object);
            subreport && subreport->PrintOnParent)
            inlineSubreports = true;
        report_.ActiveObjectName = object->Name();
        object->BeforePrint();
        if (!band.Visible())
            continue;
        report_.DoBeforePrint(object);
        if (object->Visible()) {
            object->GetData();
            report_.DoNotifyEvent(object, object->OnAfterData);
        }
        if (object->Visible() && isStretching(object)) {
            auto* stretching = static_cast<TbwkStretcheable*>(object);
            // Example: height 20 and CalcHeight 35 give Growth 15 and a new height of 35.
            // CalcHeight 15 leaves the height at 20 with Growth 0, so an object never shrinks
            // here.
            const double height = stretching->CalcHeight();
            if (height <= object->Height()) {
                object->Growth = 0;
            } else {
                object->Growth = height - object->Height();
                object->SetHeight(height);
                grew = true;
            }
        }
    }
    if (!band.Visible())
        return;
    // Starting from the band with dy 0, each object below moves by what its parents grew.
    if (grew)
        shiftObjects(band, 0);
    if (inlineSubreports)
        printInlineSubreports(band);
    // The rows of inline subreports count: they were added to the band above.
    double bottom = 0;
    const TbwkComponent* lowest = nullptr;
    for (TbwkComponent* object : band.Objects())
        if (object->Top() + object->Height() > bottom) {
            bottom = object->Top() + object->Height();
            lowest = object;
        }
    // A dot-matrix text frame lies half a cell outside the text: its bottom line needs a row.
    if (framedAtBottom(lowest))
        bottom += bw1CharY;
    // Only a stretched band takes the measured bottom, which can also be less than its design
    // height. Example: objects ending at 120 give a band height of 120.
    if (band.Stretched)
        band.SetHeight(bottom);
    report_.ActiveObjectName = band.Name();
    report_.DoNotifyEvent(&band, band.OnAfterCalcHeight);
    // smMaxHeight objects reach the bottom, but stop one row short when framed at the bottom, so
    // the frame line falls in the row added above.
    for (TbwkComponent* object : designObjects(band)) {
        const auto* s = ClassCast<const TbwkStretcheable>(object);
        if (s && s->StretchMode == smMaxHeight)
            object->SetHeight(bottom - object->Top() - (framedAtBottom(object) ? bw1CharY : 0));
    }
}

void TbwkEngine::restoreBand(TbwkBand& band) {
    // Run-time objects beyond DesignObjectsCount get no AfterPrint calls; they are deleted below
    // instead.
    const QList<TbwkComponent*> objects = designObjects(band);
    for (TbwkComponent* child : objects) {
        auto* object = ClassCast<TbwkReportComponent>(child);
        if (!object)
            continue;
        report_.ActiveObjectName = object->Name();
        if (band.Visible())
            report_.DoAfterPrint(object);
        object->AfterPrint();
    }
    report_.ActiveObjectName = band.Name();
    report_.DoAfterPrint(&band);
    band.AfterPrint();
    if (band.DesignObjectsCount != -1) {
        // Objects added for this output only go again.
        const QList<TbwkComponent*> all = band.Objects();
        // Deletes from the end back to the design count, so the design objects at the front keep
        // their indexes.
        for (int i = int(all.size()) - 1; i >= band.DesignObjectsCount; --i)
            delete all[i];
        band.DesignObjectsCount = -1;
    }
}

// Walks the ObjectsBelow graph from computeShiftChildren recursively. dy is how far the parent
// moved; the child passes its own growth plus its own move on to its dependents.
void TbwkEngine::shiftObjects(TbwkReportComponent& parent, double dy) {
    const bool parentIsBand = ClassCast<TbwkBand>(&parent) != nullptr;
    const double parentBottom = parent.Top() + parent.Height();
    // References that no longer resolve are skipped.
    for (const Ref<TbwkReportComponent>& ref : parent.ObjectsBelow) {
        TbwkReportComponent* child = ref.get();
        if (!child)
            continue;
        const auto* view = ClassCast<const TbwkView>(child);
        const TbwkShiftMode mode = view ? view->ShiftMode : smAlways;
        double childrenBy = child->Growth;
        switch (mode) {
        case smAlways:
            child->SetTop(child->Top() + dy);
            childrenBy += dy;
            break;
        // The object stays, but its dependents still move by the parent's shift plus its growth.
        case smDontShift:
            childrenBy += dy;
            break;
        case smWhenOverlapped:
            // Only an object parent pushes: the child moves to the parent's bottom. Example:
            // bottom 40 and child top 35 move the child to 40 and add 5 to what its dependents
            // move.
            if (!parentIsBand && child->Top() < parentBottom) {
                const double oldTop = child->Top();
                child->SetTop(parentBottom);
                childrenBy += parentBottom - oldTop;
            }
            break;
        }
        shiftObjects(*child, childrenBy);
        // Zeroed after use, so an object reached through a second parent passes on only that
        // parent's shift.
        child->Growth = 0;
    }
}

// Clears the last value of each SuppressRepeated memo so the value prints again at the top of the
// new column. The band is then prepared again with its own record as data line and
// SecondScriptCall set for the duration.
void TbwkEngine::restartRepeatedValues(TbwkBand& band) {
    bool reset = false;
    for (TbwkComponent* object : band.Objects())
        if (auto* memo = ClassCast<TbwkCustomMemoView>(object); memo && memo->SuppressRepeated) {
            memo->LastMemoValue = QString();
            reset = true;
        }
    // Crossed bands and bands without such memos are not prepared a second time.
    if (!reset || band.CrossedByVBands)
        return;
    restoreBand(band);
    TbwkEngineState& s = state();
    s.DataLine = band.RecordNo;
    s.DataLineThrough = band.RecordNoThrough;
    const QScopedValueRollback second(SecondScriptCall, true);
    prepareBand(band);
}

// ---- splitting -------------------------------------------------------------------------------

// An object of a band being split, with what it keeps between the parts.
struct TbwkEngine::SplitPiece {
    TbwkComponent* object;
    // Starts as the design height. After a cut it holds what the rest still needs.
    double savedHeight;   // the height the rest of a stretching object needs
    // Starts as the design top and is refreshed whenever the piece does not fit whole.
    double rememberedTop; // a stretching object's top before the part was chosen
};

// Detaches every child, then hands pieces back one part at a time until none are left. Each part
// is emitted on its own page or column.
void TbwkEngine::splitBand(TbwkBand& band) {
    const QList<TbwkComponent*> all = band.Objects();
    std::vector<SplitPiece> rest;
    for (TbwkComponent* object : all) {
        // Subreports are detached with the rest but never take part in a part.
        if (ClassCast<TbwkSubreport>(object))
            continue;
        if (auto* s = ClassCast<TbwkStretcheable>(object))
            s->StartParts();
        rest.push_back({object, object->Height(), object->Top()});
    }
    // The band's children are handed out part by part; the full list comes back at the end.
    for (TbwkComponent* object : all)
        object->SetParent(nullptr);
    const auto giveBack = qScopeGuard([&] {
        for (TbwkComponent* object : all)
            object->SetParent(&band);
    });
    const size_t originalCount = rest.size();
    bool partial = false;
    int parts = 0, emptyParts = 0;
    while (!rest.empty()) {
        ReportWindows().ProcessEvents();
        if (report_.Terminated())
            return;
        // Guards against a split that never ends when pieces keep coming back.
        if (++parts > kMaxSplitParts)
            throw bw::Exception(QStringLiteral("The band %1 cannot be split into parts that fit "
                                               "on a page")
                                    .arg(band.Name()));
        const double free = FreeSpace();
        const QList<TbwkComponent*> part = chooseSplitPart(rest, free, partial);
        // A fresh page that takes nothing of what is left never will.
        emptyParts = part.isEmpty() ? emptyParts + 1 : 0;
        if (emptyParts > 1)
            throw bw::Exception(QStringLiteral("The band %1 cannot be printed: what is left of it "
                                               "does not fit on a page")
                                    .arg(band.Name()));
        // The part is last when nothing remains after it was chosen.
        emitSplitPart(band, part, rest.empty());
        // The fourth argument is true while no piece has yet been printed to its end.
        carrySplitRest(rest, free, partial, rest.size() == originalCount);
    }
}

// Pieces whose bottom is within free go whole. A stretching piece that starts within free is cut.
// Pieces that start within free but cannot be cut move to free, pushing the pieces below them.
QList<TbwkComponent*> TbwkEngine::chooseSplitPart(std::vector<SplitPiece>& rest, double free,
                                                  bool& partial) {
    std::vector<TbwkComponent*> shifted;
    // Moves the objects below o (overlapping it horizontally) down by dy, once per part.
    const auto shiftBelow = [&](TbwkComponent* o, double dy) {
        for (SplitPiece& other : rest) {
            TbwkComponent* below = other.object;
            if (below == o || below->Top() < o->Top() ||
                std::find(shifted.begin(), shifted.end(), below) != shifted.end())
                continue;
            if (engine::overlapsHorizontally(engine::localSpanOf(*o),
                                             engine::localSpanOf(*below))) {
                below->SetTop(below->Top() + dy);
                shifted.push_back(below);
            }
        }
    };
    QList<TbwkComponent*> part;
    for (size_t i = 0; i < rest.size();) {
        SplitPiece& piece = rest[i];
        TbwkComponent* o = piece.object;
        auto* stretching = ClassCast<TbwkStretcheable>(o);
        if (free >= o->Top() + o->Height()) {
            // Fits whole: its last part goes now.
            part.append(o);
            if (stretching)
                stretching->NextPart();
            rest.erase(rest.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (stretching) {
            piece.rememberedTop = o->Top();
            if (o->Top() < free) {
                // Starts in the free space: as much of it as fits.
                o->SetHeight(free - o->Top());
                const double unused = stretching->NextPart();
                shiftBelow(o, unused);
                // Example: savedHeight 100, top 20 and free 60 give height 40. If NextPart leaves
                // 10 unused, 30 print and savedHeight becomes 100 - 40 + 10 = 70.
                if (std::abs(unused - o->Height()) < numbers::lengthTolerance) {
                    o->SetTop(free); // nothing of it fitted
                    o->SetHeight(piece.savedHeight);
                } else {
                    part.append(o);
                    piece.savedHeight = piece.savedHeight - o->Height() + unused;
                    // Once set, partial stays true for the rest of the split, since it is never
                    // cleared.
                    partial = true;
                }
            }
        } else if (o->Height() > PageHeight - FooterReserve()) {
            // Taller than any page: printed as it is, cut at the page's end.
            part.append(o);
            rest.erase(rest.begin() + std::ptrdiff_t(i));
            continue;
        } else if (o->Top() < free) {
            // Does not fit and cannot be cut: it moves to the next part.
            shiftBelow(o, free - o->Top());
            o->SetTop(free);
        }
        ++i;
    }
    return part;
}

// Reattaches only this part's pieces, sizes the band to them (0 for an empty part) and places it
// at the cursor. Then it detaches them again so the next part starts with an empty band.
void TbwkEngine::emitSplitPart(TbwkBand& band, const QList<TbwkComponent*>& part, bool last) {
    for (TbwkComponent* o : part)
        o->SetParent(&band);
    double bottom = 0;
    for (TbwkComponent* o : part)
        bottom = std::max(bottom, o->Top() + o->Height());
    band.SetHeight(bottom);
    // Bottom alignment and max-height filling apply only to the last part, where the band's real
    // end is.
    if (last)
        for (TbwkComponent* o : part) {
            const auto* view = ClassCast<const TbwkView>(o);
            if (view && view->Align == baBottom)
                o->SetTop(bottom - o->Height());
            const auto* s = ClassCast<const TbwkStretcheable>(o);
            if (s && s->StretchMode == smMaxHeight)
                o->SetHeight(bottom - o->Top());
        }
    band.SetLeft(CurX);
    band.SetTop(CurY());
    pages_.AddObject(band);
    SetCurY(CurY() + band.Height());
    activeBand_ = &band;
    // activeBand_ is set before NewColumn so the break is taken for this band.
    if (!last)
        NewColumn();
    for (TbwkComponent* o : part)
        o->SetParent(nullptr);
}

// Example: free 60 moves a piece at top 90 to 30. Tops never go below 0.
void TbwkEngine::carrySplitRest(std::vector<SplitPiece>& rest, double free, bool partial,
                                bool noneLeftYet) {
    // What is left moves up by the part's height, to start the next part at its top.
    for (SplitPiece& piece : rest) {
        TbwkComponent* o = piece.object;
        if (ClassCast<TbwkStretcheable>(o)) {
            // While no piece has been cut and none finished, a stretching piece returns to the top
            // it had before chooseSplitPart moved it.
            const double top = !partial && noneLeftYet ? piece.rememberedTop : o->Top() - free;
            o->SetTop(std::max(0.0, top));
            o->SetHeight(piece.savedHeight);
        } else {
            o->SetTop(std::max(0.0, o->Top() - free));
        }
    }
}

// ---- subreports ------------------------------------------------------------------------------

void TbwkEngine::printSubreports(TbwkBand& band) {
    QList<TbwkSubreport*> subreports;
    for (TbwkComponent* object : band.Objects())
        if (auto* s = ClassCast<TbwkSubreport>(object);
            s && s->Visible() && !s->PrintOnParent && s->Page())
            subreports.append(s);
    if (subreports.isEmpty())
        return;
    // A subreport of a band printed while the page starts (a title) prints all its records:
    // its bands are new on the page, never copies of bands already there.
    const QScopedValueRollback pageStart(inPageStart_, false);
    // Every subreport starts from the same cursor. The furthest end reached, compared by page,
    // then column, then Y, is where output continues.
    const int savedPage = pages_.PageCursor;
    const int savedColumn = CurColumn;
    const double savedX = CurX, savedY = CurY(), savedArea = areaX_;
    int furthestPage = savedPage, furthestColumn = savedColumn;
    double furthestY = savedY;
    for (TbwkSubreport* subreport : subreports) {
        pages_.PageCursor = savedPage;
        CurColumn = savedColumn;
        areaX_ = savedArea + subreport->Left();
        CurX = savedX + subreport->Left();
        // CurY is already past the band. Example: savedY 500, OutputHeight 80 and subreport Top 10
        // start the subreport at 430.
        SetCurY(savedY - band.OutputHeight + subreport->Top());
        produceSubreport(*subreport, *subreport->Page());
        if (pages_.PageCursor > furthestPage ||
            (pages_.PageCursor == furthestPage &&
             (CurColumn > furthestColumn || (CurColumn == furthestColumn && CurY() > furthestY)))) {
            furthestPage = pages_.PageCursor;
            furthestColumn = CurColumn;
            furthestY = CurY();
        }
    }
    pages_.PageCursor = furthestPage;
    CurColumn = furthestColumn;
    SetCurY(furthestY);
    CurX = savedX;
    // After the subreports, X is recomputed for the column they ended in, from that column's
    // position scaled by bw01cm.
    if (CurColumn > 1 && CurColumn - 1 < page_->ColumnPositions.size())
        CurX += page_->ColumnPositions.at(CurColumn - 1).toDouble() * bw::numbers::bw01cm;
    areaX_ = savedArea;
}

void TbwkEngine::produceSubreport(TbwkComponent& subreport, TbwkReportPage& page) {
    // A page already on the stack would print itself without end, so it is refused.
    if (subreportStack_.contains(&page))
        throw bw::Exception(
            QStringLiteral("The subreport %1 shows itself: its page is already being printed")
                .arg(subreport.Name()));
    TbwkReportPage* outer = page_;
    subreportStack_.append(&page);
    // Pops the stack and puts the outer page back even when producePage throws.
    const auto back = qScopeGuard([&] {
        subreportStack_.removeLast();
        page_ = outer;
    });
    producePage(page);
}

void TbwkEngine::printInlineSubreports(TbwkBand& band) {
    // While output is being captured, nested inline subreports are not printed by this method.
    if (captureBand_)
        return;
    QList<TbwkSubreport*> subreports;
    for (TbwkComponent* object : band.Objects())
        if (auto* s = ClassCast<TbwkSubreport>(object);
            s && s->Visible() && s->PrintOnParent && s->Page())
            subreports.append(s);
    // Everything appended after this count is run-time and is deleted by restoreBand.
    band.DesignObjectsCount = int(band.Objects().size());
    // While captureBand_ is set, outputBand copies bands into it instead of adding them to the
    // pages.
    captureBand_ = std::make_unique<TbwkNullBand>();
    const auto release = qScopeGuard([this] { captureBand_.reset(); });
    {
        const QScopedValueRollback cursor(pages_.PageCursor);
        const QScopedValueRollback column(CurColumn);
        const QScopedValueRollback x(CurX);
        const QScopedValueRollback area(areaX_);
        const QScopedValueRollback active(activeBand_);
        const double y = CurY();
        const auto restoreY = qScopeGuard([&] { SetCurY(y); });
        const double area0 = areaX_;
        for (TbwkSubreport* subreport : subreports) {
            CurX = subreport->Left();
            // Cursor values here are band-local, so captured copies carry positions relative to
            // the band.
            SetCurY(subreport->Top());
            areaX_ = area0 + subreport->Left();
            produceSubreport(*subreport, *subreport->Page());
        }
    }
    // What the subreports printed becomes part of the band, where they printed it.
    for (TbwkComponent* copy : QList<TbwkComponent*>(captureBand_->Objects())) {
        for (TbwkComponent* object : QList<TbwkComponent*>(copy->Objects())) {
            auto* view = ClassCast<TbwkView>(object);
            if (!view || ClassCast<TbwkSubreport>(object))
                continue;
            const double left = copy->Left() + view->Left(), top = copy->Top() + view->Top();
            view->SetParent(&band);
            view->SetLeft(left);
            view->SetTop(top);
            view->SetParentFont(false);
            // The view already has its final size, so it must not stretch again in this band.
            if (auto* s = ClassCast<TbwkStretcheable>(view))
                s->StretchMode = smDontStretch;
        }
    }
}

// A plain copy of a band printed inside an inline subreport, with copies of its objects as they
// stand now.
void TbwkEngine::captureBand(TbwkBand& band) {
    // The copy is owned by captureBand_ and goes away with it.
    auto* copy = new TbwkNullBand(captureBand_.get());
    copy->SetBounds(band.Left(), band.Top(), band.Width(), band.Height());
    for (TbwkComponent* object : band.Objects()) {
        if (!object->Visible())
            continue;
        // Each visible object is recreated through its class info under the copy; Assign then
        // takes over its current properties.
        auto* objectCopy = dynamic_cast<TbwkComponent*>(object->classInfo()->Create(copy));
        Q_ASSERT(objectCopy);
        objectCopy->Assign(object);
    }
}

// ---- outline ---------------------------------------------------------------------------------

void TbwkEngine::outlineBand(TbwkBand& band) {
    if (band.OutlineText.isEmpty() || !band.Visible())
        return;
    // CurY is already past the band, so the entry points at the band's top. Example: CurY 250.5
    // and height 50 give 200.5, which rounds half-even to 200.
    const double height = band.Stretched ? band.OutputHeight : band.Height();
    report_.ActiveObjectName = band.Name();
    const QString text = report_.Calc(band.OutlineText).toWideString();
    pages_.Outline().AddItem(text, int(bw::numbers::roundHalfEven(CurY() - height)));
}

void TbwkEngine::outlinePage() {
    if (!page_ || page_->OutlineText.isEmpty())
        return;
    // The page entry goes at the outline's root level, at position 0.
    pages_.Outline().LevelRoot();
    report_.ActiveObjectName = page_->Name();
    pages_.Outline().AddItem(report_.Calc(page_->OutlineText).toWideString(), 0);
}

} // namespace bw::report
