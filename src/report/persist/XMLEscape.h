#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

namespace bw {
class ScriptValue;
}

// Escaping of attribute values in the library's XML files. Values are byte text: the bytes are
// escaped and unescaped as they are, whatever encoding they carry.
namespace bw::report {

// Escapes LF, CR, the double quote, "&", "<" and ">" as decimal character references
// ("&#10;", "&#13;", "&#34;", "&#38;", "&#60;", "&#62;"). Every other byte passes unchanged.
// Every "&" is escaped, so any text reads back exactly as it was written.
QByteArray StrToXML(QByteArrayView text);

// Reverses StrToXML and also reads the named references "&quot;", "&amp;", "&lt;" and "&gt;".
// A decimal reference becomes the byte of its low 8 bits; any other "&" stays as it is.
// Throws ConvertError when the text between "&#" and ";" is not an integer.
QByteArray XMLToStr(QByteArrayView text);

// One attribute as the library's XML elements carry it: a blank, the name, "=" and the value
// between double quotes. The value must be escaped already (StrToXML, ValueToXML).
QByteArray XMLAttribute(QByteArrayView name, QByteArrayView escapedValue);

// A value as attribute text: integers in decimal, floating-point values with up to 15
// significant digits, dates as "yyyy/M/d" (with " H:mm:ss" when there is a time of day),
// booleans as "1" or "0", texts escaped (Unicode text is stored in code page 936); anything else
// gives the empty text.
QByteArray ValueToXML(const QVariant& value);
// The same for a script value: whole numbers of every width (64-bit too, so nothing is lost),
// single, double and currency values, dates (days since 1899-12-30), Booleans, byte strings as
// they are and wide strings in code page 936; empty, null, objects, errors and arrays give the
// empty text.
QByteArray ValueToXML(const bw::ScriptValue& value);

} // namespace bw::report
