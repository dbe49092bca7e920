#pragma once

#include <QByteArray>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace bw::platform {

// Compact storage for the values of many records: integers, floats and nulls inline, text as
// UTF-8 in one shared buffer, anything else as a QVariant on the side. Reading a database into
// it copies each text once, with no allocation per value; a QVariant is made only when a value
// is asked for.
class CellStore {
public:
    void clear();
    void reserve(size_t cells);
    size_t size() const { return cells_.size(); }

    void appendNull();
    void appendInteger(qint64 value);
    void appendDouble(double value);
    void appendUtf8(const char* text, qsizetype length);
    void append(const QVariant& value);

    QVariant at(size_t index) const;
    bool isNull(size_t index) const { return cells_[index].kind == Null; }
    // The text of a cell without making a QVariant (other kinds go through one).
    QString text(size_t index) const;
    void set(size_t index, const QVariant& value);
    // Removes the cells [first, last).
    void erase(size_t first, size_t last);

private:
    enum Kind : uint8_t { Null, Integer, Double, Text, Other };
    struct Cell {
        Kind kind = Null;
        uint32_t length = 0; // bytes of a text
        union {
            qint64 integer;
            double real;
            qint64 offset; // of a text in the buffer
            qint64 other;  // index into others_
        };
        Cell() : integer(0) {}
    };

    std::vector<Cell> cells_;
    std::vector<char> text_; // the UTF-8 of every text, one after the other
    std::vector<QVariant> others_;
};

} // namespace bw::platform
