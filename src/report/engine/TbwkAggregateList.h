#pragma once

#include "core/ScriptValue.h"
#include "report/engine/TbwkAggregateItem.h"

#include <QString>
#include <memory>
#include <vector>

namespace bw::report {

class TbwkAggregateCallScanner;
class TbwkBand;
class TbwkCustomMemoView;
class TbwkReport;
class TbwkReportPage;

// The aggregate functions (SUM, AVG, MIN, MAX, COUNT) of a report run. A footer cannot see the
// rows it totals, so at the start of a run every aggregate call written in a memo that can show
// a total gets an item; the engine feeds each data row to the items of its band and the
// script's calls are answered from the item of the band being printed.
//
// The engine calls, in a run: Clear, then CollectCalls for every report page once its band
// structure is built; Accumulate after each data row; Restart after each band it printed;
// OpenKeep/CloseKeep around keep blocks, UndoValue before a keep block is cut away with its
// footer; RestartAll between the passes of a two-pass run.
class TbwkAggregateList {
public:
    explicit TbwkAggregateList(TbwkReport& report);
    ~TbwkAggregateList();
    TbwkAggregateList(const TbwkAggregateList&) = delete;
    TbwkAggregateList& operator=(const TbwkAggregateList&) = delete;

    // Frees all items.
    void Clear();
    // Adds an item for every aggregate call in the memos of the page that can show a total:
    // the footers and group footers of its data bands (bound to that data band unless the call
    // names one), vertical data bands themselves, and, when the page has a data band, the page
    // footer, column footer and report summary (bound to its first data band), each with its
    // chain of child bands. Reads the run-time band structure (DetailBands, FooterBand,
    // GroupBand, GroupChain, SourceBand). A Flags argument that is not an integer literal
    // throws bw::ConvertError.
    void CollectCalls(TbwkReportPage& page);
    // A row of band was output: every item bound to it takes the row, for vertical column
    // column (0 = no vertical column). Rows of an invisible band count only for items with
    // afCountInvisible. Evaluation errors are the report's Calc errors, naming the memo.
    void Accumulate(TbwkBand& band, int column);
    // band was printed: the items it holds start again from nothing, except running totals
    // that have rows.
    void Restart(TbwkBand& band);
    // Takes the items bound to band back to before its last row.
    void UndoValue(TbwkBand& band);
    // Page footer items collect apart while a keep block is open, and add what they collected
    // when it closes, so rows moved to the next page count on that page.
    void OpenKeep();
    void CloseKeep();
    // Every item starts again from nothing, running totals too.
    void RestartAll();

    // The value of an aggregate call made while currentBand (may be null) is prepared, for
    // vertical column column: the first item held by currentBand with the function's kind, the
    // same expression (trimmed, letter case ignored), the same band (band is a band's object
    // handle, or 0 for any band) and the same flags. Null when there is no such item; 0 when it
    // has no rows.
    ScriptValue LookupValue(const TbwkBand* currentBand, int column, const QString& function,
                            const QString& expression, const ScriptValue& band, int flags) const;

    int Count() const { return int(items_.size()); }
    const TbwkAggregateItem& Item(int index) const { return *items_.at(size_t(index)); }

private:
    void scanDataBands(const QList<TbwkBand*>& dataBands, TbwkAggregateCallScanner& scanner);
    // The memos of band and of its child chain.
    void scanBand(TbwkBand* band, TbwkBand& defaultBand, TbwkAggregateCallScanner& scanner);
    void scanMemo(TbwkCustomMemoView& memo, TbwkBand& defaultBand,
                  TbwkAggregateCallScanner& scanner);
    void addCallItem(const QString& callText, TbwkCustomMemoView& memo, TbwkBand& defaultBand);

    TbwkReport& report_;
    std::vector<std::unique_ptr<TbwkAggregateItem>> items_;
};

} // namespace bw::report
