#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

// The encoded extra properties of an object ("PropData" in templates): a sequence of properties,
// each a name (one length byte, then the name's bytes) followed by one typed value. The value
// types are the platform's component-stream codes; the report objects use lists of strings,
// small integers and byte blocks.
namespace bw {

enum class PropDataType : uint8_t {
    Null = 0x00, // also the end of a list
    List = 0x01,
    Int8 = 0x02,
    Int16 = 0x03,
    Int32 = 0x04,
    Extended = 0x05,
    String = 0x06, // one length byte
    Ident = 0x07,
    False = 0x08,
    True = 0x09,
    Binary = 0x0A, // 32-bit length
    Set = 0x0B,
    LString = 0x0C, // 32-bit length
    Nil = 0x0D,
    Collection = 0x0E,
    Single = 0x0F,
    Currency = 0x10,
    Date = 0x11,
    WString = 0x12, // 32-bit count of UTF-16 units
    Int64 = 0x13,
    UTF8String = 0x14, // 32-bit length
};

// A length or count that runs past the end of the data. Loading reports it; it is the one
// PropData failure that is not silent, because it means the data itself is damaged.
class PropDataTruncated : public Exception {
public:
    PropDataTruncated() : Exception(QStringLiteral("PropData runs past the end of its data")) {}
};

// Any other unexpected content: a reader of a property found a value of another type.
class PropDataInvalid : public Exception {
public:
    PropDataInvalid() : Exception(QStringLiteral("Invalid PropData value")) {}
};

class PropDataWriter {
public:
    const QByteArray& data() const { return data_; }

    void writePropName(const QByteArray& name); // one length byte: names are short identifiers
    void writeListBegin() { writeType(PropDataType::List); }
    void writeListEnd() { writeType(PropDataType::Null); }
    // The smallest of the 8, 16 and 32-bit forms that holds the value.
    void writeInteger(int32_t value);
    // Always the 32-bit length form, as the report writes its list items.
    void writeLString(const QByteArray& bytes);
    void writeBinary(const QByteArray& bytes);
    void writeBoolean(bool value) { writeType(value ? PropDataType::True : PropDataType::False); }
    void writeType(PropDataType type) { data_.append(char(type)); }
    void writeRaw(const QByteArray& bytes) { data_.append(bytes); }
    void writeInt32Raw(int32_t value);

private:
    QByteArray data_;
};

// Reads encoded values; every read checks the remaining length first and throws
// PropDataTruncated instead of reading past the data, and PropDataInvalid on a wrong type.
class PropDataReader {
public:
    explicit PropDataReader(QByteArray data) : data_(std::move(data)) {}

    bool atEnd() const { return pos_ >= data_.size(); }
    qsizetype position() const { return pos_; }

    QByteArray readPropName();
    PropDataType peekType() const;
    PropDataType readType();
    // True when the next value is the end of a list, which is then consumed.
    bool endOfList();
    void readListBegin();
    void readListEnd();
    int64_t readInteger(); // Int8, Int16, Int32, Int64
    // String, LString, UTF8String as bytes; WString as UTF-16 converted to UTF-8.
    QByteArray readString();
    QByteArray readBinary();
    bool readBoolean();
    // Skips one value of any type (lists and collections with their content).
    void skipValue();

    uint8_t readByte();
    int32_t readInt32Raw();
    QByteArray readBytes(qsizetype count);

private:
    void need(qsizetype count) const;

    QByteArray data_;
    qsizetype pos_ = 0;
    int depth_ = 0;
};

// What an object declares in Persistent::DefineProperties: for each encoded property its name,
// how to read and write its value, and whether there is anything to write.
class PropDataFiler {
public:
    using Reader = std::function<void(PropDataReader&)>;
    using Writer = std::function<void(PropDataWriter&)>;
    virtual ~PropDataFiler() = default;

    virtual void defineProperty(const QByteArray& name, Reader read, Writer write,
                                bool hasData) = 0;
    // A byte-block value (type Binary): the reader gets the block, the writer returns it.
    void defineBinaryProperty(const QByteArray& name, std::function<void(const QByteArray&)> read,
                              std::function<QByteArray()> write, bool hasData);
};

} // namespace bw
