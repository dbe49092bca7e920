/*
 * Encodes and decodes the PropData value stream. The writer appends a type byte and then the
 * value's bytes to one growing buffer, picking the shortest integer form. The reader walks the
 * same buffer with a single position that every read advances, and each read first asks need()
 * whether enough bytes remain. Typed reads consume the type byte and throw PropDataInvalid on an
 * unexpected one. skipValue lets a caller pass over a property it does not handle, following lists
 * and collections down to a fixed depth, and defineBinaryProperty adapts byte-block callbacks to
 * the filer's stream-based reader and writer.
 */
#include "core/PropData.h"

#include <QtEndian>

namespace bw {

namespace {
// Nested lists deeper than this are treated as damaged data rather than recursed into.
constexpr int kMaxListDepth = 64;
} // namespace

// Names longer than 255 bytes are cut so their length fits the single length byte; a 300-byte name
// is stored as its first 255 bytes.
void PropDataWriter::writePropName(const QByteArray& name) {
    const QByteArray cut = name.left(255);
    data_.append(char(uint8_t(cut.size())));
    data_.append(cut);
}

void PropDataWriter::writeInteger(int32_t value) {
    // Example: 100 takes 2 bytes (the Int8 code and one byte), 1000 takes 3 and 70000 takes 5,
    // always little-endian.
    if (value >= -128 && value <= 127) {
        writeType(PropDataType::Int8);
        data_.append(char(int8_t(value)));
    } else if (value >= -32768 && value <= 32767) {
        writeType(PropDataType::Int16);
        char bytes[2];
        qToLittleEndian<int16_t>(int16_t(value), bytes);
        data_.append(bytes, 2);
    } else {
        writeType(PropDataType::Int32);
        writeInt32Raw(value);
    }
}

void PropDataWriter::writeInt32Raw(int32_t value) {
    char bytes[4];
    qToLittleEndian<int32_t>(value, bytes);
    data_.append(bytes, 4);
}

void PropDataWriter::writeLString(const QByteArray& bytes) {
    writeType(PropDataType::LString);
    // The length follows as a raw 32-bit little-endian count with no type byte of its own, the
    // form readString expects for LString.
    writeInt32Raw(int32_t(bytes.size()));
    data_.append(bytes);
}

void PropDataWriter::writeBinary(const QByteArray& bytes) {
    writeType(PropDataType::Binary);
    writeInt32Raw(int32_t(bytes.size()));
    data_.append(bytes);
}

void PropDataReader::need(qsizetype count) const {
    // The check subtracts from the remaining size instead of adding to pos_, so a huge count
    // cannot overflow; a negative count, such as a raw 32-bit length read as signed, is refused as
    // truncation too.
    if (count < 0 || count > data_.size() - pos_)
        throw PropDataTruncated();
}

uint8_t PropDataReader::readByte() {
    need(1);
    return uint8_t(data_.at(pos_++));
}

int32_t PropDataReader::readInt32Raw() {
    need(4);
    const int32_t value = qFromLittleEndian<int32_t>(data_.constData() + pos_);
    pos_ += 4;
    return value;
}

QByteArray PropDataReader::readBytes(qsizetype count) {
    need(count);
    QByteArray bytes = data_.mid(pos_, count);
    pos_ += count;
    return bytes;
}

QByteArray PropDataReader::readPropName() {
    // The length byte is read first, so a zero length gives an empty name.
    return readBytes(readByte());
}

PropDataType PropDataReader::peekType() const {
    // pos_ is not advanced, so a caller can choose a reader by the type and that reader still
    // finds its type byte.
    need(1);
    return PropDataType(uint8_t(data_.at(pos_)));
}

PropDataType PropDataReader::readType() {
    return PropDataType(readByte());
}

bool PropDataReader::endOfList() {
    // For any type other than Null nothing is consumed.
    if (peekType() != PropDataType::Null)
        return false;
    ++pos_;
    return true;
}

void PropDataReader::readListBegin() {
    if (readType() != PropDataType::List)
        throw PropDataInvalid();
}

void PropDataReader::readListEnd() {
    if (readType() != PropDataType::Null)
        throw PropDataInvalid();
}

int64_t PropDataReader::readInteger() {
    switch (readType()) {
    case PropDataType::Int8:
        // The byte is reinterpreted as signed, so 0xFF reads as -1.
        return int8_t(readByte());
    case PropDataType::Int16: {
        const QByteArray b = readBytes(2);
        return qFromLittleEndian<int16_t>(b.constData());
    }
    case PropDataType::Int32:
        return readInt32Raw();
    case PropDataType::Int64: {
        const QByteArray b = readBytes(8);
        return qFromLittleEndian<int64_t>(b.constData());
    }
    default:
        throw PropDataInvalid();
    }
}

QByteArray PropDataReader::readString() {
    switch (readType()) {
    case PropDataType::String:
    case PropDataType::Ident:
        return readBytes(readByte());
    case PropDataType::LString:
    case PropDataType::UTF8String:
        return readBytes(readInt32Raw());
    case PropDataType::WString: {
        const int32_t units = readInt32Raw();
        // The unit count is checked against half the remaining bytes before it is doubled, so a
        // large count cannot overflow the byte count passed to readBytes.
        if (units < 0 || units > (data_.size() - pos_) / 2)
            throw PropDataTruncated();
        const QByteArray raw = readBytes(qsizetype(units) * 2);
        QString text(units, Qt::Uninitialized);
        for (int32_t i = 0; i < units; ++i)
            text[i] = QChar(qFromLittleEndian<uint16_t>(raw.constData() + 2 * i));
        return text.toUtf8();
    }
    default:
        throw PropDataInvalid();
    }
}

QByteArray PropDataReader::readBinary() {
    if (readType() != PropDataType::Binary)
        throw PropDataInvalid();
    return readBytes(readInt32Raw());
}

bool PropDataReader::readBoolean() {
    switch (readType()) {
    case PropDataType::True:
        return true;
    case PropDataType::False:
        return false;
    default:
        throw PropDataInvalid();
    }
}

void PropDataReader::skipValue() {
    // Only peeked: the integer, string and binary cases leave the type byte to their typed reader,
    // while every other case steps over it itself with ++pos_.
    const PropDataType type = peekType();
    switch (type) {
    case PropDataType::Null:
    case PropDataType::Nil:
    case PropDataType::False:
    case PropDataType::True:
        ++pos_;
        return;
    case PropDataType::Int8:
    case PropDataType::Int16:
    case PropDataType::Int32:
    case PropDataType::Int64:
        readInteger();
        return;
    case PropDataType::Extended:
        ++pos_;
        // Extended values take 10 bytes, Single 4, Currency and Date 8; their content is
        // discarded.
        readBytes(10);
        return;
    case PropDataType::Single:
        ++pos_;
        readBytes(4);
        return;
    case PropDataType::Currency:
    case PropDataType::Date:
        ++pos_;
        readBytes(8);
        return;
    case PropDataType::String:
    case PropDataType::Ident:
    case PropDataType::LString:
    case PropDataType::WString:
    case PropDataType::UTF8String:
        readString();
        return;
    case PropDataType::Binary:
        readBinary();
        return;
    case PropDataType::Set:
        ++pos_;
        for (uint8_t length = readByte(); length != 0; length = readByte())
            readBytes(length); // element names until an empty one
        return;
    case PropDataType::List: {
        ++pos_;
        // depth_ counts the lists and collections open at this point; going past kMaxListDepth
        // throws instead of recursing further, which bounds stack use on damaged data.
        if (++depth_ > kMaxListDepth)
            throw PropDataInvalid();
        while (!endOfList())
            skipValue();
        --depth_;
        return;
    }
    case PropDataType::Collection: {
        ++pos_;
        if (++depth_ > kMaxListDepth)
            throw PropDataInvalid();
        // Items: an optional order value, then List, then named properties until Null.
        while (!endOfList()) {
            const PropDataType head = peekType();
            // Anything other than List here is taken as the order value; a non-integer type then
            // throws PropDataInvalid from readInteger.
            if (head != PropDataType::List)
                readInteger();
            readListBegin();
            while (!endOfList()) {
                readPropName();
                skipValue();
            }
        }
        --depth_;
        return;
    }
    }
    // Reached only for a type code outside the enumeration, since every listed case returns.
    throw PropDataInvalid();
}

void PropDataFiler::defineBinaryProperty(const QByteArray& name,
                                         std::function<void(const QByteArray&)> read,
                                         std::function<QByteArray()> write, bool hasData) {
    // The lambdas capture the callbacks by value, so they remain usable after this call returns;
    // reading requires the value to be of type Binary.
    defineProperty(
        name, [read](PropDataReader& reader) { read(reader.readBinary()); },
        [write](PropDataWriter& writer) { writer.writeBinary(write()); }, hasData);
}

} // namespace bw
