// Vertical bands: a horizontal band crossed by vertical data bands is filled column by column
// (a cross-tab), its columns flowing onto further pages to the right when the page is too
// narrow.
#include "report/engine/TbwkEngine.h"

#include "core/ClassCast.h"
#include "core/Numbers.h"
#include "core/PropertyRegistry.h"
#include "report/engine/TbwkAggregateList.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <algorithm>

namespace bw::report {

// Fills the crossed band cell by cell. The design object count marks where the made copies begin.
// vPageBreaks_ starts at 0, gains the object index of each page opened to the right, and ends with
// the total, giving emitVerticalPages its parts.
void TbwkEngine::fillVerticalBands(TbwkBand& crossed) {
    crossedBand_ = &crossed;
    crossed.DesignObjectsCount = int(crossed.Objects().size());
    crossed.AllowSplit = false;
    const int cursor = pages_.PageCursor;
    vHeaders_.clear();
    vPageBreaks_ = {0};
    CurVColumn = 0;
    // The first cell starts where the vertical bands start, beside what the crossed band holds
    // on its left.
    double left = 0;
    bool any = false;
    // The area starts at the smallest Left of the page's vertical bands, never below 0, and is
    // restored when the loop ends.
    for (TbwkComponent* child : page_->Objects())
        if (auto* band = ClassCast<TbwkBand>(child); band && band->Vertical) {
            left = any ? std::min(left, band->Left()) : band->Left();
            any = true;
        }
    const QScopedValueRollback area(areaX_, std::max(0.0, left));
    runVerticalLoop(page_->VDetailBands);
    vPageBreaks_.append(int(crossed.Objects().size()));
    // outputVerticalBand may move to pages on the right; the cursor returns to the page the band
    // started on.
    pages_.PageCursor = cursor;
}

void TbwkEngine::runVerticalLoop(const QList<TbwkBand*>& bands) {
    TbwkEngineState& s = state();
    // Bands without a data set are skipped. Each record shows the header first (kept for
    // reprinting when asked), then group headers or a group change check, the band, its nested
    // detail bands and any per-record footer.
    for (TbwkBand* detail : bands) {
        auto* band = ClassCast<TbwkDataBand>(detail);
        TbwkDataSet* source = band ? band->DataSet() : nullptr;
        if (!source)
            continue;
        source->First();
        band->RecordNo = 1;
        band->RecordNoThrough = 1;
        bool first = true;
        TbwkGroupHeader* group = band->GroupBand;
        while (!source->Eof()) {
            if (first) {
                if (band->HeaderBand && band->HeaderBand->ReprintOnNewPage)
                    vHeaders_.append(band->HeaderBand);
                ShowBand(band->HeaderBand);
            }
            if (group) {
                if (first)
                    printGroupHeaders(*band, *group, true, 0);
                else
                    detectGroupChange(*band, *group, 0, 0);
            }
            s.DataLine = band->RecordNo;
            s.DataLineThrough = band->RecordNoThrough;
            ShowBand(band);
            ++band->RecordNo;
            ++band->RecordNoThrough;
            runVerticalLoop(band->DetailBands);
            if (band->FooterAfterEach)
                ShowBand(band->FooterBand);
            first = false;
            source->Next();
            // A nonzero RowCount limits the records: with RowCount 3 the loop stops once RecordNo
            // reaches 4.
            if ((band->RowCount() != 0 && band->RowCount() < band->RecordNo) ||
                report_.Terminated())
                break;
        }
        if (!first) {
            if (group)
                printGroupFooters(*group, 0, *band);
            // The header stops reprinting once its band's records end.
            vHeaders_.removeOne(band->HeaderBand);
            if (!band->FooterAfterEach)
                ShowBand(band->FooterBand);
        }
        if (report_.Terminated())
            return;
    }
}

// Data columns are counted so aggregates know their column. Before-print events run first, and the
// guard runs the after-print events even for a hidden column.
void TbwkEngine::outputVerticalBand(TbwkBand& column) {
    TbwkBand* crossed = crossedBand_;
    if (!crossed)
        return; // a vertical band prints only inside the band it crosses
    const bool dataBand = ClassCast<TbwkDataBand>(&column) != nullptr;
    const bool footer = ClassCast<TbwkFooter>(&column) || ClassCast<TbwkGroupFooter>(&column);
    if (dataBand)
        ++CurVColumn;
    activeBand_ = footer ? &column : crossed;
    report_.ActiveObjectName = column.Name();
    column.BeforePrint();
    report_.DoBeforePrint(&column);
    const auto after = qScopeGuard([&] {
        report_.ActiveObjectName = column.Name();
        report_.DoAfterPrint(&column);
        column.AfterPrint();
    });
    if (!column.Visible())
        return;
    // A column that overflows the width either widens an endless page or starts the next page to
    // the right, reusing an existing page before appending one. The break index is recorded, and
    // the remembered vertical headers reprint there, except the column itself.
    if (areaX_ + column.Width() > PageWidth + numbers::lengthTolerance) {
        if (page_->EndlessWidth) {
            PageWidth += column.Width();
        } else {
            // The columns go on on the next page to the right.
            if (pages_.PageCursor + 1 < pages_.Count()) {
                ++pages_.PageCursor;
            } else {
                const QScopedValueRollback mode(pages_.PageAddMode, amAppend);
                pages_.AddPage(*page_);
            }
            areaX_ = 0;
            CurX = 0;
            vPageBreaks_.append(int(crossed->Objects().size()));
            for (TbwkBand* header : QList<TbwkBand*>(vHeaders_))
                if (header != &column)
                    outputVerticalBand(*header);
        }
    }
    for (TbwkComponent* child : column.Objects()) {
        auto* object = ClassCast<TbwkReportComponent>(child);
        // Only objects whose source band is the crossed band are copied.
        if (!object || object->SourceBand.get() != crossed)
            continue;
        report_.ActiveObjectName = object->Name();
        object->BeforePrint();
        report_.DoBeforePrint(object);
        if (object->Visible()) {
            object->GetData();
            report_.DoNotifyEvent(object, object->OnAfterData);
        }
        // A copy on the crossed band, at this column's place; the crossed band's output writes
        // it under the alias of the vertical band's object.
        auto* copy = dynamic_cast<TbwkReportComponent*>(object->classInfo()->Create(crossed));
        Q_ASSERT(copy);
        copy->Assign(object);
        copy->SetAliasName(object->AliasName());
        copy->SetSourceComponent(object->SourceComponent());
        copy->SetLeft(object->Left() + areaX_);
        report_.ActiveObjectName = object->Name();
        report_.DoAfterPrint(object);
        object->AfterPrint();
    }
    // The area moves right by the column's width. Data columns accumulate the crossed band's
    // aggregates for their column number; footers restart their own.
    areaX_ += column.Width();
    if (dataBand)
        aggregates_->Accumulate(*crossed, CurVColumn);
    else if (footer)
        aggregates_->Restart(column);
}

// For each part between neighbouring break indices, only its objects (and on the first part the
// design objects too) stay on the crossed band while it is output. Example: breaks 0, 12, 20 give
// objects 0–11 on one page and 12–19 on the next.
void TbwkEngine::emitVerticalPages(TbwkBand& crossed) {
    const QList<TbwkComponent*> all = crossed.Objects();
    const int cursor = pages_.PageCursor;
    const double x = CurX, y = CurY();
    // Parents, design order, cursor, position and append mode all return even when output throws.
    const auto restore = qScopeGuard([&] {
        for (TbwkComponent* object : all)
            if (object->Parent() != &crossed)
                object->SetParent(&crossed);
        // The design order comes back with the list.
        for (int i = 0; i < all.size(); ++i)
            crossed.MoveChild(all[i], i);
        pages_.PageCursor = cursor;
        CurX = x;
        SetCurY(y);
        pages_.PageAddMode = amAppend;
    });
    pages_.PageAddMode = amOverwrite;
    const int parts = int(vPageBreaks_.size()) - 1;
    for (int part = 0; part < parts; ++part) {
        const int from = vPageBreaks_[part], to = vPageBreaks_[part + 1];
        for (int i = 0; i < all.size(); ++i) {
            const bool inPart =
                (i >= from && i < to) || (part == 0 && i < crossed.DesignObjectsCount);
            all[i]->SetParent(inPart ? &crossed : nullptr);
        }
        pages_.AddObject(crossed);
        // Between parts NewPage runs without headers; after the last part FinishPage runs only
        // when there was more than one part.
        if (part + 1 < parts) {
            const QScopedValueRollback noHeaders(suppressHeaders_, true);
            NewPage();
        } else if (parts > 1) {
            FinishPage();
        }
    }
}

} // namespace bw::report
