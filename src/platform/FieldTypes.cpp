/*
 * Turns a declared column type into a FieldDef (type, size, precision and display width), converts
 * raw values into the variant type each field type holds, and formats values as display text.
 * fieldDefFromDeclaration sets the display width last through defaultDisplayWidth, and
 * valueForField falls back to parseDateTime for date and date-time text.
 */
#include "core/Numbers.h"
#include "platform/Dataset.h"

#include <QDateTime>
#include <QRegularExpression>

namespace bw::platform {

// The pattern takes a type word with an optional "(n)" or "(n, m)"; a declaration it rejects
// returns with only the name and declared type set, every other field at its default.
FieldDef fieldDefFromDeclaration(const QString& name, const QString& declaredType) {
    FieldDef def;
    def.name = name;
    def.declaredType = declaredType;
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*([A-Za-z_][A-Za-z0-9_ ]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(declaredType);
    if (!m.hasMatch())
        return def;
    const QString base = m.captured(1).toUpper();
    // A missing number captures empty and toInt gives 0, so a bare "TEXT" gets size 0 and then
    // display width 20.
    const int first = m.captured(2).toInt();
    const int second = m.captured(3).toInt();
    // Tests are substring matches on the upper-cased word, so "VARCHAR" hits CHAR and "DECIMAL"
    // hits DEC; the == tests need the whole word.
    auto has = [&](const char* word) { return base.contains(QLatin1String(word)); };

    // Order matters: "BIGINT" before "INT", "DATETIME" before "DATE" and "TIME".
    if (has("BOOL") || base == u"BIT") {
        def.type = FieldType::Boolean;
    } else if (has("BIGINT") || base == u"INT8" || base == u"LONG") {
        def.type = FieldType::LargeInt;
    } else if (has("SMALLINT") || has("TINYINT") || base == u"INT2") {
        def.type = FieldType::SmallInt;
    } else if (has("INT")) {
        def.type = FieldType::Integer;
    } else if (has("CLOB") || has("MEMO") || has("LONGTEXT") || has("MEDIUMTEXT")) {
        def.type = FieldType::Memo;
    } else if (has("CHAR") || has("TEXT") || has("STRING")) {
        def.type = FieldType::String;
        def.size = first;
    } else if (has("BLOB") || has("BINARY") || has("BYTEA") || has("IMAGE")) {
        def.type = FieldType::Blob;
    } else if (has("MONEY") || has("CURRENCY")) {
        def.type = FieldType::Currency;
    } else if (has("DEC") || has("NUMERIC")) {
        // "NUMERIC(10,2)" gives precision 10, size 2 and display width 12.
        def.type = FieldType::Bcd;
        def.precision = first;
        def.size = second;
    } else if (has("REAL") || has("FLOA") || has("DOUB")) {
        def.type = FieldType::Float;
    } else if (has("DATETIME") || has("TIMESTAMP")) {
        def.type = FieldType::DateTime;
    } else if (has("DATE")) {
        def.type = FieldType::Date;
    } else if (has("TIME")) {
        def.type = FieldType::Time;
    }
    // A word matching no branch keeps the FieldDef's default type and gets that type's default
    // width.
    def.displayWidth = defaultDisplayWidth(def);
    return def;
}

int defaultDisplayWidth(const FieldDef& def) {
    switch (def.type) {
    case FieldType::String:
        return def.size > 0 ? def.size : 20;
    case FieldType::SmallInt:
        return 6;
    case FieldType::Integer:
        return 11;
    case FieldType::LargeInt:
        return 15;
    case FieldType::Bcd:
        return def.precision > 0 ? def.precision + 2 : 10;
    case FieldType::Boolean:
        return 5;
    case FieldType::DateTime:
        return 20;
    default:
        return 10;
    }
}

namespace {

// Tries ISO with milliseconds, then space-separated forms down to minutes, and last a bare ISO
// date taken at midnight; the result stays invalid when none fits.
QDateTime parseDateTime(const QString& text) {
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

} // namespace

// Null values, and any value that no case can convert, come back unchanged.
QVariant valueForField(FieldType type, const QVariant& raw) {
    if (raw.isNull())
        return raw;
    const int id = raw.typeId();
    const bool isText = id == QMetaType::QString;
    switch (type) {
    case FieldType::Date:
        if (isText) {
            QDate d = QDate::fromString(raw.toString(), Qt::ISODate);
            // Text that also carries a time, such as "yyyy-MM-dd HH:mm", keeps only its date part.
            if (!d.isValid())
                d = parseDateTime(raw.toString()).date();
            return d.isValid() ? QVariant(d) : raw;
        }
        if (id == QMetaType::QDateTime)
            return raw.toDateTime().date();
        return raw;
    case FieldType::Time:
        if (isText) {
            QTime t = QTime::fromString(raw.toString(), Qt::ISODateWithMs);
            return t.isValid() ? QVariant(t) : raw;
        }
        return raw;
    case FieldType::DateTime:
        if (isText) {
            const QDateTime dt = parseDateTime(raw.toString());
            return dt.isValid() ? QVariant(dt) : raw;
        }
        if (id == QMetaType::QDate)
            return QDateTime(raw.toDate(), QTime(0, 0));
        return raw;
    case FieldType::Bcd:
    case FieldType::Currency:
    case FieldType::Float:
        if (isText) {
            if (auto v = numbers::tryParseFloat(raw.toString()))
                return *v;
        }
        // Integers become double, so Bcd, Currency and Float values all end up as doubles.
        if (id == QMetaType::LongLong || id == QMetaType::Int)
            return raw.toDouble();
        return raw;
    case FieldType::Boolean:
        // Any nonzero number counts as true, so 0.5 gives true.
        if (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::Double)
            return raw.toDouble() != 0;
        if (isText) {
            const QString t = raw.toString().trimmed().toLower();
            // Words are compared after trimming and lower-casing, so " YES " is true; any other
            // text stays a string.
            if (t == u"true" || t == u"t" || t == u"1" || t == u"yes")
                return true;
            if (t == u"false" || t == u"f" || t == u"0" || t == u"no")
                return false;
        }
        return raw;
    case FieldType::SmallInt:
    case FieldType::Integer:
        if (id == QMetaType::LongLong) {
            const qlonglong v = raw.toLongLong();
            // Only values that fit in 32 bits narrow to int; larger ones stay qlonglong.
            if (v >= INT32_MIN && v <= INT32_MAX)
                return static_cast<int>(v);
        }
        return raw;
    case FieldType::LargeInt:
        if (id == QMetaType::Int)
            return raw.toLongLong();
        return raw;
    default:
        return raw;
    }
}

QString displayText(const FieldDef& def, const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    // The format follows the value's own type rather than def.type, except for byte arrays.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return numbers::formatFloat(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy/M/d"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("H:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at midnight shows only its date, so a value widened from a date by
        // valueForField displays as it was read.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy/M/d"));
        return dt.toString(QStringLiteral("yyyy/M/d H:mm:ss"));
    }
    case QMetaType::QByteArray:
        // Byte arrays are read as UTF-8 text only for Memo fields; any other field shows the
        // placeholder.
        return def.type == FieldType::Memo ? QString::fromUtf8(value.toByteArray())
                                           : QStringLiteral("(BLOB)");
    default:
        return value.toString();
    }
}

} // namespace bw::platform
