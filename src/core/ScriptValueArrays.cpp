/*
 * Gives array values their shape queries, element reads and writes, and resizing of the last
 * dimension. Reads and writes both pass through flatIndex, which checks every index against its
 * stored bound and folds them into one row-major position in the items list. A write first
 * converts the value to the array's element kind when needed, then detaches the storage before
 * changing it. redimLast builds a complete new storage block, copying old rows and padding new
 * columns, and only then swaps it in for the old one.
 */
#include "core/ScriptValue.h"

#include "core/ScriptValueParts.h"

// Arrays: bounds, elements and resizing. The elements are shared between copies until a write.
namespace bw {

int ScriptValue::dimensionCount() const {
    return isArray() ? int(arrayData()->bounds.size()) : 0;
}

// Dimensions are numbered from 1, so dimension 1 reads bounds[0]; a non-array value or a dimension
// outside 1..count throws.
ArrayBound ScriptValue::bound(int dimension) const {
    if (!isArray() || dimension < 1 || dimension > arrayData()->bounds.size())
        throw ValueOperationError(QStringLiteral("Variant array index out of bounds"));
    return arrayData()->bounds[dimension - 1];
}

ValueKind ScriptValue::elementKind() const {
    // An array's kind() is its element kind; any value that is not an array reports Empty.
    return isArray() ? kind() : ValueKind::Empty;
}

qsizetype ScriptValue::flatIndex(const int* indexes, qsizetype count) const {
    if (!isArray())
        throw ValueOperationError(QStringLiteral("Array type required"));
    // Read through a const pointer: the bounds are shared and must not be detached on a read.
    const ArrayData* data = arrayData();
    const ArrayBound* bounds = data->bounds.constData();
    if (count != data->bounds.size())
        throw ValueOperationError(QStringLiteral("Variant array index out of bounds"));
    if (count == 1) { // the usual one dimension: no running product
        if (indexes[0] < bounds[0].low || indexes[0] > bounds[0].high)
            throw ValueOperationError(QStringLiteral("Variant array index out of bounds"));
        // The offset from the low bound, e.g. bounds 1..3 and index 1 give position 0.
        return qsizetype(indexes[0]) - bounds[0].low;
    }
    // Row-major folding, e.g. bounds 1..3 and 0..4 with indexes (2, 3): 0 * 3 + 1 = 1, then 1 * 5
    // + 3 = 8.
    qsizetype flat = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const ArrayBound& b = bounds[i];
        if (indexes[i] < b.low || indexes[i] > b.high)
            throw ValueOperationError(QStringLiteral("Variant array index out of bounds"));
        flat = flat * b.count() + (indexes[i] - b.low);
    }
    return flat;
}

ScriptValue ScriptValue::element(const QList<int>& indexes) const {
    return elementAt(indexes.constData(), int(indexes.size()));
}

void ScriptValue::setElement(const QList<int>& indexes, const ScriptValue& value) {
    setElementAt(indexes.constData(), int(indexes.size()), value);
}

ScriptValue ScriptValue::elementAt(const int* indexes, int count) const {
    const qsizetype flat = flatIndex(indexes, count); // checks that this is an array first
    return static_cast<const ArrayData*>(arrayData())->items.constData()[flat];
}

void ScriptValue::setElementAt(const int* indexes, int count, const ScriptValue& value) {
    const qsizetype flat = flatIndex(indexes, count);
    const ValueKind k = kind();
    // Variant and Empty arrays store any value as given; other arrays convert a value of a
    // different kind, or any array value, to the element kind.
    if (k != ValueKind::Variant && k != ValueKind::Empty &&
        (value.kind() != k || value.isArray())) {
        const ScriptValue converted = value.convertedTo(k); // before the array is touched
        detachArray();
        arrayData()->items[flat] = converted;
        return;
    }
    detachArray();
    arrayData()->items[flat] = value;
}

void ScriptValue::redimLast(int high) {
    if (!isArray() || arrayData()->bounds.isEmpty())
        throw ValueOperationError(QStringLiteral("Array type required"));
    ArrayData resized = *arrayData();
    ArrayBound& last = resized.bounds.last();
    // high never drops below low - 1, so the last dimension can shrink to nothing but no further.
    if (high < last.low - 1)
        high = last.low - 1;
    const int oldCount = last.count();
    last.high = high;
    const int newCount = last.count();
    // rows counts the combinations of the other dimensions, e.g. 12 items with an old last count
    // of 4 give 3 rows; a new count of 6 then yields 18 items, each row keeping its 4 and gaining
    // 2 fills. An empty last dimension gives 0 rows and no items.
    const qsizetype rows = oldCount ? arrayData()->items.size() / oldCount : 0;
    // The cap is 67108864 elements, with the product taken in 64 bits so it cannot wrap.
    if (qint64(rows) * newCount > 64 * 1024 * 1024)
        throw ValueOperationError(QStringLiteral("Variant array too large"));
    ScriptValue fill;
    // Variant arrays pad with an Empty value, other kinds with zero converted to the element kind.
    if (kind() != ValueKind::Variant)
        fill = ScriptValue(int32_t(0)).convertedTo(kind());
    resized.items.clear();
    for (qsizetype r = 0; r < rows; ++r)
        for (int c = 0; c < newCount; ++c)
            resized.items.append(c < oldCount ? arrayData()->items[r * oldCount + c] : fill);
    // Every throw above leaves the value untouched; the old block is released only after the new
    // one is complete.
    auto* data = new ArrayData(resized);
    release();
    setShared(Storage::Array, data);
}

} // namespace bw
