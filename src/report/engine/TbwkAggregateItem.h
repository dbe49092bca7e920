#pragma once

#include "core/Ref.h"
#include "core/ScriptValue.h"

#include <QString>
#include <vector>

namespace bw::report {

class TbwkBand;
class TbwkReport;

enum class TbwkAggregateKind { Sum, Avg, Min, Max, Count };

// The kind an aggregate function name stands for, letter case ignored: SUM, AVG, MIN and MAX
// their own, any other name COUNT.
TbwkAggregateKind AggregateKindOf(const QString& functionName);

// Flag bits of an aggregate call's Flags argument.
enum TbwkAggregateFlag : int {
    afCountInvisible = 1, // rows of the data band count also while the band is invisible
    afRunningTotal = 2,   // printing the holding band does not restart the total
};

// The accumulator of one aggregate call found in a memo: it adds up the rows of its data band
// (Band) and answers the call when the band that prints the memo (HolderBand) is prepared.
//
// Values accumulate in one of three places: per vertical column (ColumnValues/ColumnCounts,
// made on the first accumulation for a column), inside an open keep block (KeptValue/KeptCount,
// page footer items only) or in the plain Value/Count. A value stays Null until the first
// non-Null row; Null rows leave it as it is.
class TbwkAggregateItem {
public:
    TbwkAggregateKind Kind = TbwkAggregateKind::Count;
    bw::Ref<TbwkBand> Band;
    bool CountInvisible = false;
    bool RunningTotal = false;
    // The first argument as written, trimmed; empty for COUNT.
    QString Expression;
    bool InPageFooter = false;

    int Count = 0;
    ScriptValue Value = ScriptValue::null();
    // Count and Value before the last row of Band, for Undo.
    int SavedCount = 0;
    ScriptValue SavedValue = ScriptValue::null();

    bool KeepActive = false;
    int KeptCount = 0;
    ScriptValue KeptValue = ScriptValue::null();

    // Index = vertical column (1-based; 0 is never written). Empty until the item is first
    // accumulated for a column; grows with the highest column seen.
    std::vector<ScriptValue> ColumnValues;
    std::vector<int> ColumnCounts;
    // The vertical column of the current accumulation or read (0 = none).
    int ColumnNo = 0;

    QString HolderName;
    bw::Ref<TbwkBand> HolderBand;
    TbwkReport* Report = nullptr;

    // A row of Band arrives for column (0 = none): ColumnNo := column, and Count and Value are
    // kept for Undo, also when the row is then left out (an invisible band).
    void StartRow(int column);
    // Adds the row's value v (Null for COUNT) to the accumulator that ColumnNo and the keep
    // state choose. Count goes up for every row, except for AVG when v is Null.
    void Add(const ScriptValue& v);
    // Takes Count and Value back to what they were before the last StartRow.
    void Undo();
    // Starts collecting into the keep accumulators (page footer items only).
    void OpenKeep();
    // Ends the keep block and adds what it collected to Count and Value.
    void CloseKeep();
    // Count 0, every value Null, the per-column accumulators gone.
    void Restart();
    // What the call shows for column (0 = none): AVG the real mean, COUNT the count, the others
    // the value; for a column from the per-column accumulators once the item has them. 0 for
    // no rows.
    ScriptValue Result(int column) const;

private:
    // x combined with the non-Null value v: added (SUM, AVG), the smaller (MIN) or the larger
    // (MAX); COUNT keeps no value.
    void combine(ScriptValue& x, const ScriptValue& v) const;
    // The value accumulator x (and its count) take one more row.
    void addTo(ScriptValue& x, int& count, const ScriptValue& v) const;
};

} // namespace bw::report
