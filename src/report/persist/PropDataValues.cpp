/*
 * Encodes and decodes values that report objects keep in PropData. Item lists are written as lists
 * of attribute texts, and are read back from either that form or a collection of named values.
 * Pictures are stored as a length-prefixed class name followed by the stored graphic. Bitmap files
 * are stored behind a 32-bit little-endian size.
 */
#include "report/persist/PropDataValues.h"

#include "core/TextCodec.h"
#include "report/persist/XMLEscape.h"

#include <QtEndian>

namespace bw::report {

namespace {

// Texts of the collection form carry bytes above 127 as 0x01 followed by the byte minus 128.
QByteArray decodeHighBytes(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only a 0x01 with a byte after it acts as a marker: "\x01A" becomes 65 + 128 = 193. A
        // 0x01 at the very end is copied as it is.
        if (text.at(i) == '\x01' && i + 1 < text.size())
            out.append(char(uchar(text.at(++i)) + 128));
        else
            out.append(text.at(i));
    }
    return out;
}

// One named value of a collection item as attribute value text (unescaped bytes), or nothing
// for values that have no text form (they are skipped).
std::optional<QByteArray> valueText(PropDataReader& reader) {
    switch (reader.peekType()) {
    case PropDataType::String:
    case PropDataType::LString:
    case PropDataType::UTF8String:
    case PropDataType::Ident:
        return decodeHighBytes(reader.readString());
    case PropDataType::WString:
        // Wide strings arrive as UTF-8 and are turned into code page 936 bytes, so every value
        // text comes out as 8-bit bytes.
        return bw::codec::encode936(QString::fromUtf8(reader.readString()));
    case PropDataType::Int8:
    case PropDataType::Int16:
    case PropDataType::Int32:
    case PropDataType::Int64:
        return QByteArray::number(reader.readInteger());
    case PropDataType::True:
    case PropDataType::False:
        return QByteArray(reader.readBoolean() ? "True" : "False");
    // Nil and Null still produce an attribute, with an empty value. The unknown types below drop
    // the attribute entirely.
    case PropDataType::Nil:
    case PropDataType::Null:
        reader.skipValue();
        return QByteArray();
    default:
        reader.skipValue();
        return std::nullopt;
    }
}

} // namespace

void WriteItemList(PropDataWriter& writer, const QList<QByteArray>& items) {
    writer.writeListBegin();
    for (const QByteArray& item : items) {
        writer.writeListBegin();
        writer.writeLString(item);
        writer.writeListEnd();
    }
    writer.writeListEnd();
}

QList<QByteArray> ReadItemList(PropDataReader& reader) {
    QList<QByteArray> items;
    const PropDataType type = reader.readType();
    // In the list form, each item is an inner list whose first value is its text. Any further
    // values are skipped, and an empty inner list gives an empty text.
    if (type == PropDataType::List) {
        while (!reader.endOfList()) {
            reader.readListBegin();
            QByteArray text;
            if (!reader.endOfList()) {
                text = reader.readString();
                while (!reader.endOfList())
                    reader.skipValue();
            }
            items.append(text);
        }
        return items;
    }
    if (type != PropDataType::Collection)
        throw PropDataInvalid();
    while (!reader.endOfList()) {
        // Collection items may begin with an integer order value, which is read and dropped.
        if (reader.peekType() != PropDataType::List)
            reader.readInteger(); // the item's order value
        reader.readListBegin();
        QByteArray text;
        while (!reader.endOfList()) {
            const QByteArray name = reader.readPropName();
            if (const std::optional<QByteArray> value = valueText(reader))
                text += ' ' + name + "=\"" + StrToXML(*value) + '"';
        }
        items.append(text);
    }
    return items;
}

QByteArray EncodePictureData(const TbwkPictureData& picture) {
    const QByteArray name = picture.GraphicClass.left(63);
    QByteArray out;
    // The length fits in one byte because the name was cut to 63 bytes. For example, "TBitmap"
    // gives the byte 7 followed by its seven letters.
    out.append(char(uchar(name.size())));
    out.append(name);
    // An empty class name stands for an empty picture, so Stored is dropped and the whole result
    // is the single byte 0.
    if (!name.isEmpty())
        out.append(picture.Stored);
    return out;
}

TbwkPictureData DecodePictureData(const QByteArray& data) {
    if (data.isEmpty())
        return {};
    const qsizetype length = uchar(data.at(0));
    if (length > data.size() - 1)
        throw PropDataTruncated();
    return {data.mid(1, length), data.mid(1 + length)};
}

QByteArray CountedFileForm(const QByteArray& file) {
    char count[4];
    // The file size comes first as 4 little-endian bytes; a 300-byte file starts with 2C 01 00 00.
    qToLittleEndian<int32_t>(int32_t(file.size()), count);
    return QByteArray(count, 4) + file;
}

QByteArray FileFromCountedForm(const QByteArray& stored) {
    if (stored.size() < 4)
        throw PropDataTruncated();
    const int32_t count = qFromLittleEndian<int32_t>(stored.constData());
    // A negative count, or one larger than the bytes after it, throws. Bytes beyond the count are
    // ignored.
    if (count < 0 || count > stored.size() - 4)
        throw PropDataTruncated();
    return stored.mid(4, count);
}

} // namespace bw::report
