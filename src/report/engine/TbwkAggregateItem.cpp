/*
 * Accumulates one aggregate's value over the rows of its data band and answers the call when
 * asked. Each row goes through StartRow, which records the column and the state for Undo, and then
 * Add, which sends the value to the per-column, keep or plain accumulator. There addTo counts the
 * row and combine merges its value by kind. CloseKeep folds the keep accumulator into the plain
 * one, Restart empties the accumulators, and Result turns value and count into what the call
 * shows.
 */
#include "report/engine/TbwkAggregateItem.h"

#include "report/model/TbwkBand.h"

namespace bw::report {

TbwkAggregateKind AggregateKindOf(const QString& functionName) {
    const QString name = functionName.trimmed();
    if (name.compare(QLatin1String("SUM"), Qt::CaseInsensitive) == 0)
        return TbwkAggregateKind::Sum;
    if (name.compare(QLatin1String("AVG"), Qt::CaseInsensitive) == 0)
        return TbwkAggregateKind::Avg;
    if (name.compare(QLatin1String("MIN"), Qt::CaseInsensitive) == 0)
        return TbwkAggregateKind::Min;
    if (name.compare(QLatin1String("MAX"), Qt::CaseInsensitive) == 0)
        return TbwkAggregateKind::Max;
    // Any other name, an empty one included, counts rows.
    return TbwkAggregateKind::Count;
}

void TbwkAggregateItem::StartRow(int column) {
    Q_ASSERT(column >= 0);
    ColumnNo = column;
    // Only the plain accumulator is saved, so Undo does not take back per-column or kept values.
    SavedCount = Count;
    SavedValue = Value;
}

void TbwkAggregateItem::Add(const ScriptValue& v) {
    // A column wins over the keep state: a row in a vertical column goes to that column's
    // accumulator even while a keep block is open.
    if (ColumnNo >= 1) {
        if (size_t(ColumnNo) >= ColumnValues.size()) {
            // Grows to column + 1 entries, new ones Null and 0: the first row in column 3 makes
            // four entries, with slots 0 to 2 empty.
            ColumnValues.resize(size_t(ColumnNo) + 1, ScriptValue::null());
            ColumnCounts.resize(size_t(ColumnNo) + 1, 0);
        }
        addTo(ColumnValues[size_t(ColumnNo)], ColumnCounts[size_t(ColumnNo)], v);
    } else if (KeepActive) {
        addTo(KeptValue, KeptCount, v);
    } else {
        addTo(Value, Count, v);
    }
}

void TbwkAggregateItem::addTo(ScriptValue& x, int& count, const ScriptValue& v) const {
    // AVG leaves Null rows out of its count so the mean covers only rows with a value: 4, Null, 6
    // give count 2 and value 10, hence 5.
    if (!(Kind == TbwkAggregateKind::Avg && v.isNull()))
        ++count;
    // The first non-Null value is taken as it is rather than combined with Null; for COUNT, v is
    // Null and x stays Null.
    if (x.isNull())
        x = v;
    else if (!v.isNull())
        combine(x, v);
}

void TbwkAggregateItem::combine(ScriptValue& x, const ScriptValue& v) const {
    switch (Kind) {
    case TbwkAggregateKind::Sum:
    case TbwkAggregateKind::Avg:
        x = ScriptValue::add(x, v);
        break;
    case TbwkAggregateKind::Min:
        if (ScriptValue::compare(v, x) < 0)
            x = v;
        break;
    case TbwkAggregateKind::Max:
        if (ScriptValue::compare(v, x) > 0)
            x = v;
        break;
    case TbwkAggregateKind::Count:
        break;
    }
}

void TbwkAggregateItem::Undo() {
    Count = SavedCount;
    Value = SavedValue;
}

void TbwkAggregateItem::OpenKeep() {
    KeepActive = true;
    KeptCount = 0;
    KeptValue = ScriptValue::null();
}

void TbwkAggregateItem::CloseKeep() {
    KeepActive = false;
    // The kept count is added even when nothing was kept, and the kept value merges by the same
    // rule as one more row.
    Count += KeptCount;
    if (Value.isNull())
        Value = KeptValue;
    else if (!KeptValue.isNull())
        combine(Value, KeptValue);
}

void TbwkAggregateItem::Restart() {
    Count = 0;
    // The keep accumulators and the values saved for Undo are left as they are; OpenKeep resets
    // the former.
    Value = ScriptValue::null();
    ColumnValues.clear();
    ColumnCounts.clear();
}

ScriptValue TbwkAggregateItem::Result(int column) const {
    ScriptValue value = Value;
    int count = Count;
    // Outside vertical columns the plain accumulator answers, also for an item that has
    // per-column values (a horizontal total over a band that vertical bands cross).
    if (column >= 1 && !ColumnValues.empty()) {
        // A column beyond the ones accumulated reads as no rows.
        const bool known = size_t(column) < ColumnValues.size();
        value = known ? ColumnValues[size_t(column)] : ScriptValue::null();
        count = known ? ColumnCounts[size_t(column)] : 0;
    }
    ScriptValue result;
    switch (Kind) {
    case TbwkAggregateKind::Avg:
        // No row with a value: Null, never a division by zero.
        result = count == 0 ? ScriptValue::null()
                            : ScriptValue::divide(value, ScriptValue(int32_t(count)));
        break;
    case TbwkAggregateKind::Count:
        result = ScriptValue(int32_t(count));
        break;
    default:
        result = value;
        break;
    }
    // Null becomes 0, so MIN or MAX over rows that were all Null also shows 0.
    return result.isNull() ? ScriptValue(int32_t(0)) : result;
}

} // namespace bw::report
