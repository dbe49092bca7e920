/*
 * Stores record values as fixed-size tagged cells, one per value, in the order appended. Text is
 * copied as UTF-8 into one growing buffer and the cell keeps its offset and byte length; values of
 * other types go to a side list that the cell indexes. Reading rebuilds a QVariant or QString from
 * the cell. Changing or erasing cells never compacts the buffer or the side list, so offsets and
 * indexes held by the remaining cells stay valid.
 */
#include "platform/CellStore.h"

#include <algorithm>
#include <limits>

namespace bw::platform {

void CellStore::clear() {
    cells_.clear();
    // shrink_to_fit hands the memory back rather than keeping the capacity for reuse.
    cells_.shrink_to_fit();
    text_.clear();
    text_.shrink_to_fit();
    others_.clear();
}

void CellStore::reserve(size_t cells) {
    cells_.reserve(cells);
}

void CellStore::appendNull() {
    cells_.emplace_back();
}

void CellStore::appendInteger(qint64 value) {
    Cell& c = cells_.emplace_back();
    c.kind = Integer;
    c.integer = value;
}

void CellStore::appendDouble(double value) {
    Cell& c = cells_.emplace_back();
    c.kind = Double;
    c.real = value;
}

void CellStore::appendUtf8(const char* text, qsizetype length) {
    // A cell holds a 32-bit byte length, so longer text is stored as a QVariant in the side list
    // instead.
    if (length > std::numeric_limits<uint32_t>::max()) {
        append(QString::fromUtf8(text, length));
        return;
    }
    Cell& c = cells_.emplace_back();
    c.kind = Text;
    c.length = uint32_t(length);
    c.offset = qint64(text_.size());
    // Grows to at least double the capacity or the needed size plus 4096 bytes: appending 10 bytes
    // to an empty buffer reserves 4106.
    if (text_.capacity() - text_.size() < size_t(length))
        text_.reserve(std::max(text_.capacity() * 2, text_.size() + size_t(length) + 4096));
    text_.insert(text_.end(), text, text + length);
}

void CellStore::append(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        appendNull();
        return;
    }
    Cell& c = cells_.emplace_back();
    c.kind = Other;
    c.other = qint64(others_.size());
    others_.push_back(value);
}

QVariant CellStore::at(size_t index) const {
    const Cell& c = cells_[index];
    switch (c.kind) {
    case Null:
        // A null cell gives an invalid QVariant.
        return {};
    case Integer:
        return QVariant(c.integer);
    case Double:
        return QVariant(c.real);
    case Text:
        return QVariant(QString::fromUtf8(text_.data() + c.offset, c.length));
    case Other:
        return others_[size_t(c.other)];
    }
    return {};
}

QString CellStore::text(size_t index) const {
    const Cell& c = cells_[index];
    if (c.kind == Text)
        return QString::fromUtf8(text_.data() + c.offset, c.length);
    return at(index).toString();
}

void CellStore::set(size_t index, const QVariant& value) {
    // A changed value goes to the side list; the old text stays in the buffer unused.
    Cell& c = cells_[index];
    // Setting null resets the cell to Null; its text bytes or side-list slot stay behind unused.
    if (!value.isValid() || value.isNull()) {
        c = Cell();
        return;
    }
    // A cell already on the side list reuses its slot rather than adding another.
    if (c.kind == Other) {
        others_[size_t(c.other)] = value;
        return;
    }
    c.kind = Other;
    c.length = 0;
    c.other = qint64(others_.size());
    others_.push_back(value);
}

void CellStore::erase(size_t first, size_t last) {
    // Only cells go; their text and side-list values stay where they are.
    cells_.erase(cells_.begin() + qsizetype(first), cells_.begin() + qsizetype(last));
}

} // namespace bw::platform
