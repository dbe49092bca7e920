/*
 * Converts between a password and its stored form by moving each code page 936 byte down by kShift
 * to store and up by kShift to read. Because moved bytes may be no valid text, the raw attribute
 * value is also found directly in the document bytes, so Patch can overwrite it after writing and
 * Decode can read it for legacy documents.
 */
#include "report/model/TemplatePassword.h"

#include "core/TextCodec.h"
#include "report/persist/XMLEscape.h"
#include "report/persist/XMLItem.h"

namespace bw::report::template_password {

namespace {

constexpr int kShift = 10;

QByteArray shiftedBytes(QByteArray bytes, int delta) {
    for (char& c : bytes)
        c = char(uchar(c) + delta);
    return bytes;
}

QByteArray storedBytes(const QString& password) {
    return shiftedBytes(bw::codec::encode936(password), -kShift);
}

// The value of the root element's ReportOptions.Password attribute in a template document:
// [start, end) of the raw (escaped) bytes, and whether the document stores code page 936 text.
struct PasswordAttribute {
    qsizetype start = -1, end = -1;
    bool legacy = false;
};

PasswordAttribute findPasswordAttribute(const QByteArray& document) {
    static const QByteArray name = "ReportOptions.Password";
    PasswordAttribute found;
    if (!document.startsWith("<?xml"))
        return found;
    const qsizetype headerEnd = document.indexOf("?>");
    if (headerEnd < 0)
        return found;
    const QByteArray header = document.left(headerEnd);
    const qsizetype v = header.indexOf("version=");
    // Legacy means version 1.0 with no standalone declaration; offset 9 skips "version=" and its
    // opening quote.
    found.legacy = v >= 0 && header.mid(v + 9, 3) == "1.0" && !header.contains("standalone=");
    const qsizetype root = document.indexOf('<', headerEnd + 2);
    const qsizetype tagEnd = root < 0 ? -1 : document.indexOf('>', root);
    if (tagEnd < 0)
        return found;
    const qsizetype at =
        findXMLAttribute(QByteArrayView(document.constData() + root, tagEnd - root), name);
    if (at < 0)
        return found;
    // The value starts two bytes after the name, past the = and the opening quote; a closing quote
    // beyond the root tag's end is rejected.
    const qsizetype start = root + at + name.size() + 2;
    const qsizetype end = document.indexOf('"', start);
    if (end < 0 || end > tagEnd)
        return found;
    found.start = start;
    found.end = end;
    return found;
}

} // namespace

QString Encode(const QString& password) {
    return bw::codec::decode936(storedBytes(password));
}

bool EncodesAsText(const QString& password) {
    const QByteArray stored = storedBytes(password);
    return bw::codec::encode936(bw::codec::decode936(stored)) == stored;
}

void Patch(QByteArray& document, const QString& password) {
    const PasswordAttribute raw = findPasswordAttribute(document);
    if (raw.start >= 0)
        document.replace(raw.start, raw.end - raw.start, StrToXML(storedBytes(password)));
}

QString Decode(const QString& storedText, const QByteArray& document) {
    const PasswordAttribute raw = findPasswordAttribute(document);
    // Legacy documents take the raw bytes from the document, unescaped, instead of storedText,
    // whose text form may not round-trip.
    if (raw.start >= 0 && raw.legacy)
        return bw::codec::decode936(shiftedBytes(
            XMLToStr(QByteArrayView(document).sliced(raw.start, raw.end - raw.start)), kShift));
    return bw::codec::decode936(shiftedBytes(bw::codec::encode936(storedText), kShift));
}

} // namespace bw::report::template_password
