/*
 * Keeps the aggregate items of a report page and drives them while the engine runs. CollectCalls
 * scans the memos of bands that can show totals and makes one item for each call found. The bands
 * scanned are data band footers and group footers, vertical data bands, and the page footer,
 * column footer and report summary. Each item is bound to its data band and to the band that shows
 * it. During the run, Accumulate takes each row of a data band, and Restart starts items anew for
 * a holding band. UndoValue takes a row back, OpenKeep and CloseKeep bracket page footer keep
 * blocks, and LookupValue finds the item that answers a call being evaluated.
 */
#include "report/engine/TbwkAggregateList.h"

#include "core/Handles.h"
#include "report/engine/TbwkAggregateCalls.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/views/ExpressionText.h"
#include "report/views/TbwkMemoView.h"

#include <QScopedValueRollback>

namespace bw::report {

namespace {

// Bands printed once for a span of rows, whose memos show totals of those rows.
bool showsTotals(const TbwkBand& band) {
    return dynamic_cast<const TbwkReportSummary*>(&band) ||
           dynamic_cast<const TbwkPageFooter*>(&band) || dynamic_cast<const TbwkFooter*>(&band) ||
           dynamic_cast<const TbwkGroupFooter*>(&band);
}

// The band whose printing shows the memo: its own band, except that a memo a vertical band
// took over from a horizontal total band is printed with that band, once per vertical column.
TbwkBand* holderBandOf(const TbwkCustomMemoView& memo) {
    auto* band = dynamic_cast<TbwkBand*>(memo.Parent());
    Q_ASSERT(band);
    if (band->Vertical) {
        // SourceBand records where a moved memo came from; a vertical source, or one that shows no
        // totals, leaves the memo with its own band.
        auto* source = dynamic_cast<TbwkBand*>(memo.SourceBand.get());
        if (source && !source->Vertical && showsTotals(*source))
            return source;
    }
    return band;
}

} // namespace

TbwkAggregateList::TbwkAggregateList(TbwkReport& report) : report_(report) {}

TbwkAggregateList::~TbwkAggregateList() = default;

void TbwkAggregateList::Clear() {
    items_.clear();
}

// ---- collecting ------------------------------------------------------------------------------

void TbwkAggregateList::CollectCalls(TbwkReportPage& page) {
    TbwkAggregateCallScanner scanner(report_);
    scanDataBands(page.DetailBands, scanner);
    scanDataBands(page.VDetailBands, scanner);
    // Page bands take the first data band as their default, so a SUM without a band argument in
    // the page footer totals that band; a page with no data bands collects no page-band calls.
    if (page.DetailBands.isEmpty())
        return;
    TbwkBand& first = *page.DetailBands.first();
    for (const ClassInfo* pageBand :
         {&TbwkPageFooter::staticClassInfo(), &TbwkColumnFooter::staticClassInfo(),
          &TbwkReportSummary::staticClassInfo()})
        scanBand(page.FindBand(*pageBand), first, scanner);
}

void TbwkAggregateList::scanDataBands(const QList<TbwkBand*>& dataBands,
                                      TbwkAggregateCallScanner& scanner) {
    for (TbwkBand* data : dataBands) {
        // Footers and group footers default to this data band, so SUM(x) with no band argument in
        // a group footer totals this band's rows.
        scanBand(data->FooterBand, *data, scanner);
        if (data->GroupBand)
            for (TbwkGroupHeader* group : data->GroupBand->GroupChain)
                scanBand(group->FooterBand, *data, scanner);
        // Recursion covers the data bands nested under this one.
        scanDataBands(data->DetailBands, scanner);
        // Memos of horizontal totals crossing a vertical band were moved onto it.
        if (data->Vertical)
            scanBand(data, *data, scanner);
    }
}

void TbwkAggregateList::scanBand(TbwkBand* band, TbwkBand& defaultBand,
                                 TbwkAggregateCallScanner& scanner) {
    // Child bands continue the band, so their memos are scanned with the same default.
    for (TbwkBand* b = band; b; b = b->Child())
        for (TbwkComponent* object : b->Objects())
            if (auto* memo = dynamic_cast<TbwkCustomMemoView*>(object))
                scanMemo(*memo, defaultBand, scanner);
}

void TbwkAggregateList::scanMemo(TbwkCustomMemoView& memo, TbwkBand& defaultBand,
                                 TbwkAggregateCallScanner& scanner) {
    // A memo that does not evaluate expressions can hold no aggregate call.
    if (!memo.AllowExpressions)
        return;
    const QString text = memo.ObjectText();
    // Named, not a structured binding: lambdas cannot capture bindings on every compiler here.
    const TbwkDelimiterPair delimiters = SplitExpressionDelimiters(memo.ExpressionDelimiters);
    const qsizetype openingSize = delimiters.opening.size();
    ForEachDelimited(
        text, delimiters.opening, delimiters.closing, [&](qsizetype open, qsizetype close) {
            // Only the text between the delimiters is scanned: with "[" and "]", "SUM(x)" out of
            // "[SUM(x)]".
            const QString inner = text.mid(open + openingSize, close - open - openingSize);
            for (const QString& call : scanner.Calls(inner))
                addCallItem(call, memo, defaultBand);
        });
}

void TbwkAggregateList::addCallItem(const QString& callText, TbwkCustomMemoView& memo,
                                    TbwkBand& defaultBand) {
    const TbwkAggregateCall call = ParseAggregateCall(callText);
    auto item = std::make_unique<TbwkAggregateItem>();
    item->Kind = call.Kind;
    item->Expression = call.Expression;
    // A band argument that names no band, or names an object that is not a band, falls back to the
    // default band, as an omitted one does.
    auto* named = call.BandName.isEmpty()
                      ? nullptr
                      : dynamic_cast<TbwkBand*>(report_.FindObject(call.BandName));
    item->Band = named ? named : &defaultBand;
    item->CountInvisible = (call.Flags & afCountInvisible) != 0;
    item->RunningTotal = (call.Flags & afRunningTotal) != 0;
    item->HolderBand = holderBandOf(memo);
    item->InPageFooter = dynamic_cast<TbwkPageFooter*>(item->HolderBand.get()) != nullptr;
    item->HolderName = memo.Name();
    item->Report = &report_;
    // Count 0 and Value Null: the item starts empty.
    item->Restart();
    items_.push_back(std::move(item));
}

// ---- running ---------------------------------------------------------------------------------

void TbwkAggregateList::Accumulate(TbwkBand& band, int column) {
    for (const auto& item : items_) {
        if (item->Band != &band)
            continue;
        // StartRow runs even for a row left out below, so Undo still has this row's state.
        item->StartRow(column);
        if (!band.Visible() && !item->CountInvisible)
            continue;
        ScriptValue v = ScriptValue::null();
        if (item->Kind != TbwkAggregateKind::Count) {
            // While the expression is calculated, the report's ActiveObjectName names the memo
            // holding the call; it is set back afterwards, also when Calc throws.
            const QScopedValueRollback active(item->Report->ActiveObjectName, item->HolderName);
            v = item->Report->Calc(item->Expression);
        }
        // A condition counts the rows where it holds, and 0 when it never does.
        if (v.kind() == ValueKind::Boolean)
            v = ScriptValue(int32_t(v.toBool() ? 1 : 0));
        // For a condition such as SUM(Price > 100), rows priced 50, 150 and 200 add 0, 1 and 1,
        // giving 2.
        item->Add(v);
    }
}

void TbwkAggregateList::Restart(TbwkBand& band) {
    // A running total that has counted rows carries on; every other item held by this band starts
    // over.
    for (const auto& item : items_)
        if (item->HolderBand == &band && !(item->RunningTotal && item->Count != 0))
            item->Restart();
}

void TbwkAggregateList::UndoValue(TbwkBand& band) {
    for (const auto& item : items_)
        if (item->Band == &band)
            item->Undo();
}

void TbwkAggregateList::OpenKeep() {
    // An item already in a keep block is not opened again, so a second OpenKeep keeps what was
    // collected.
    for (const auto& item : items_)
        if (item->InPageFooter && !item->KeepActive)
            item->OpenKeep();
}

void TbwkAggregateList::CloseKeep() {
    for (const auto& item : items_)
        if (item->InPageFooter && item->KeepActive)
            item->CloseKeep();
}

void TbwkAggregateList::RestartAll() {
    for (const auto& item : items_)
        item->Restart();
}

ScriptValue TbwkAggregateList::LookupValue(const TbwkBand* currentBand, int column,
                                           const QString& function, const QString& expression,
                                           const ScriptValue& band, int flags) const {
    if (!currentBand)
        return ScriptValue::null();
    // The band argument: a band's object (nil or 0 for any band); anything else names none.
    bool anyBand = false;
    const bw::Persistent* wanted = nullptr;
    if (band.kind() == ValueKind::Dispatch) {
        // Handle 0 means any band; any other handle is looked up for the wanted band.
        anyBand = band.toObjectHandle() == 0;
        wanted = bw::HandleTable::instance().find(band.toObjectHandle());
    } else {
        // An Integer 0 also means any band; any other value, such as a band's name as a string,
        // matches nothing and yields Null.
        anyBand = band.isInteger() && band.toInt64() == 0;
    }
    if (!anyBand && !wanted)
        return ScriptValue::null();

    const TbwkAggregateKind kind = AggregateKindOf(function);
    const QString trimmed = expression.trimmed();
    const bool countInvisible = (flags & afCountInvisible) != 0;
    const bool runningTotal = (flags & afRunningTotal) != 0;
    for (const auto& item : items_) {
        // Matched on holder band, kind, trimmed expression with letter case ignored, band and both
        // flags, as addCallItem recorded them; the first match answers, so identical calls in one
        // band share an item.
        if (item->HolderBand == currentBand && item->Kind == kind &&
            item->Expression.compare(trimmed, Qt::CaseInsensitive) == 0 &&
            (anyBand || item->Band.get() == wanted) && item->CountInvisible == countInvisible &&
            item->RunningTotal == runningTotal) {
            // ColumnNo records the column read; the item is reached through its pointer, so this
            // const method can still set it.
            item->ColumnNo = column;
            return item->Result(column);
        }
    }
    return ScriptValue::null();
}

} // namespace bw::report
