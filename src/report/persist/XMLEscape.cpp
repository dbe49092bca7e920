/*
 * Converts attribute text of the library's XML at the byte level. StrToXML escapes six bytes as
 * decimal references, and XMLToStr reverses that and also accepts four named references.
 * XMLAttribute only frames an already escaped value. Both ValueToXML overloads turn typed values
 * into attribute text, sending byte and Unicode strings (encoded to code page 936) through
 * StrToXML.
 */
#include "report/persist/XMLEscape.h"

#include "core/Numbers.h"
#include "core/ScriptValue.h"
#include "core/TextCodec.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <cstring>

namespace bw::report {

namespace {

// The replacement of each escaped byte, or nothing.
const char* escapeOf(unsigned char c) {
    // Every replacement is five bytes for one, so each escaped byte adds four to the output.
    switch (c) {
    case '\n':
        return "&#10;";
    case '\r':
        return "&#13;";
    case '"':
        return "&#34;";
    case '&':
        return "&#38;";
    case '<':
        return "&#60;";
    case '>':
        return "&#62;";
    default:
        return nullptr;
    }
}

bool startsWithAt(QByteArrayView text, qsizetype at, const char* what) {
    // at may equal the text's size, when "&" is the last byte; the slice is then empty and no name
    // matches.
    return text.sliced(at).startsWith(QByteArrayView(what));
}

} // namespace

QByteArray StrToXML(QByteArrayView text) {
    // Most values need no escaping at all: return them without building a new buffer byte by
    // byte.
    qsizetype extra = 0;
    // First pass only counts. For "a<b", extra is 4, so the escaped "a&#60;b" has 3 + 4 = 7 bytes.
    for (char c : text) {
        if (const char* e = escapeOf(static_cast<unsigned char>(c)))
            extra += qsizetype(std::strlen(e)) - 1;
    }
    // Without escaped bytes the text is copied unchanged.
    if (extra == 0)
        return text.toByteArray();

    QByteArray out;
    out.reserve(text.size() + extra);
    for (char c : text) {
        if (const char* e = escapeOf(static_cast<unsigned char>(c)))
            out.append(e);
        else
            out.append(c);
    }
    return out;
}

QByteArray XMLToStr(QByteArrayView text) {
    const qsizetype firstAmp = text.indexOf('&');
    if (firstAmp < 0)
        return text.toByteArray();

    QByteArray out;
    out.reserve(text.size());
    // The bytes before the first "&" are copied in one piece.
    out.append(text.first(firstAmp));
    qsizetype i = firstAmp;
    const qsizetype n = text.size();
    // The next ";" at or after the search start, found once and reused: searching again for
    // every "&#" would make a text full of them quadratic. -1: there is none left.
    qsizetype nextSemi = -2;
    while (i < n) {
        const char c = text[i];
        if (c != '&') {
            out.append(c);
            ++i;
            continue;
        }
        // A decimal reference needs "#" plus at least two more bytes after the "&", as in "&#5;".
        // A shorter "&#;" at the end falls through and keeps its "&".
        if (i + 1 < n && text[i + 1] == '#' && n - i - 1 >= 3) {
            if (nextSemi != -1 && nextSemi < i + 2)
                nextSemi = text.indexOf(';', i + 2);
            const qsizetype semi = nextSemi;
            if (semi >= 0) {
                // Everything between "&#" and the next ";" is read as the number, even when that
                // ";" lies further on.
                const QByteArrayView digits = text.sliced(i + 2, semi - i - 2);
                const int code = numbers::strToInt(QString::fromLatin1(digits));
                // Only the low byte is kept: "&#300;" gives 300 & 0xFF = 44, a comma.
                out.append(char(code & 0xFF));
                i = semi + 1;
                continue;
            }
        }
        // Each step skips the "&" plus the name and ";": 6 bytes for "&quot;", 5 for "&amp;", 4
        // for "&lt;" and "&gt;".
        if (startsWithAt(text, i + 1, "quot;")) {
            out.append('"');
            i += 6;
        } else if (startsWithAt(text, i + 1, "amp;")) {
            out.append('&');
            i += 5;
        } else if (startsWithAt(text, i + 1, "lt;")) {
            out.append('<');
            i += 4;
        } else if (startsWithAt(text, i + 1, "gt;")) {
            out.append('>');
            i += 4;
        } else {
            // An "&" that begins no known reference is kept and reading goes on with the next
            // byte.
            out.append('&');
            ++i;
        }
    }
    return out;
}

QByteArray XMLAttribute(QByteArrayView name, QByteArrayView escapedValue) {
    QByteArray out;
    // The 4 covers the leading blank, "=" and the two quotes.
    out.reserve(name.size() + escapedValue.size() + 4);
    out += ' ';
    out += name;
    out += "=\"";
    out += escapedValue;
    out += '"';
    return out;
}

QByteArray ValueToXML(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? "1" : "0";
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // 64-bit integers are written too: leaving them out would lose the value.
        return QByteArray::number(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned 64-bit values are read unsigned, so values above the signed maximum keep their
        // digits.
        return QByteArray::number(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return numbers::formatFloat(value.toDouble()).toLatin1();
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy/M/d").toLatin1();
    case QMetaType::QDateTime: {
        // A date with a time of day keeps the time: the short date alone would lose it.
        const QDateTime dt = value.toDateTime();
        // Exactly midnight writes the date alone, like a QDate value.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(u"yyyy/M/d").toLatin1();
        return dt.toString(u"yyyy/M/d H:mm:ss").toLatin1();
    }
    case QMetaType::QByteArray:
        // Byte arrays are escaped as they are; Unicode text is first encoded in code page 936.
        return StrToXML(value.toByteArray());
    case QMetaType::QString:
        return StrToXML(codec::encode936(value.toString()));
    default:
        return {};
    }
}

QByteArray ValueToXML(const bw::ScriptValue& value) {
    // Arrays are rejected before their kind is looked at.
    if (value.isArray())
        return {};
    switch (value.kind()) {
    case ValueKind::Boolean:
        return value.toBool() ? "1" : "0";
    case ValueKind::Smallint:
    case ValueKind::Integer:
    case ValueKind::ShortInt:
    case ValueKind::Byte:
    case ValueKind::Word:
    case ValueKind::LongWord:
    case ValueKind::Int64:
        return QByteArray::number(qlonglong(value.toInt64()));
    case ValueKind::Single:
        // Single values are written with 7 significant digits, unlike doubles.
        return QByteArray::number(value.toDouble(), 'g', 7);
    case ValueKind::Double:
        return numbers::formatFloat(value.toDouble()).toLatin1();
    case ValueKind::Currency:
        // Currency is held scaled by 10000, so a scaled 12345 is written as 1.2345.
        return numbers::formatFloat(double(value.toCurrencyScaled()) / 10000.0).toLatin1();
    case ValueKind::Date: {
        const double days = value.toDouble();
        const auto whole = qint64(std::floor(days));
        const QDate date = QDate(1899, 12, 30).addDays(whole);
        // The fraction of the day becomes milliseconds. For example, 1.5 days gives whole 1 and
        // 43200000 ms, which is 12:00:00 on the day after the base date. Negative values count the
        // time forward from the floored day: -0.25 gives the day before the base at 18:00:00.
        const qint64 ms = qRound64((days - double(whole)) * 86400000.0);
        // A fraction of zero, or one that rounds up to a full day, writes the date alone; the
        // full-day case moves to the next date.
        if (ms <= 0 || ms >= 86400000)
            return ValueToXML(QVariant(ms >= 86400000 ? date.addDays(1) : date));
        return ValueToXML(QVariant(QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)))));
    }
    case ValueKind::String:
        // Byte strings pass as they are; wide strings are encoded in code page 936 first.
        return StrToXML(value.toByteString());
    case ValueKind::OleStr:
        return StrToXML(codec::encode936(value.toWideString()));
    default:
        return {};
    }
}

} // namespace bw::report
