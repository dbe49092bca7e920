/*
 * Walks a zip package's central directory, finds each part's local header, and takes the part's
 * data as it is stored (method 0) or inflates it (method 8). Each XML or .rels part must then end
 * with its root element's end tag. The first problem found is returned as text naming the part,
 * and an empty text means every listed part passed. The offsets read are those of the zip format's
 * end record, central directory headers and local headers, all little-endian.
 */
#include "report/output/XLSXPackageCheck.h"

#include <QRegularExpression>
#include <QtEndian>
#include <zlib.h>

namespace bw::report {

namespace {

// Reads two little-endian bytes at the offset; the caller keeps at + 2 within the array.
quint16 u16(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// Reads four little-endian bytes at the offset; the caller keeps at + 4 within the array.
quint32 u32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// A raw deflate stream inflated to exactly size bytes; empty optional when it does not.
bool inflateTo(const QByteArray& compressed, qsizetype size, QByteArray& out) {
    // The output is sized up front, so inflate writes straight into it and can never produce more
    // than size bytes.
    out.resize(size);
    z_stream stream{};
    // Negative window bits select a raw deflate stream without zlib header or checksum, as zip
    // parts store it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(size);
    const int result = inflate(&stream, Z_FINISH);
    // Success needs both the stream's end marker and exactly size bytes; a cut stream stops short
    // of Z_STREAM_END, and a stream that needs more room than size leaves Z_STREAM_END unreached
    // too.
    const bool whole = result == Z_STREAM_END && stream.total_out == uLong(size);
    inflateEnd(&stream);
    return whole;
}

// Whether an XML part ends with the end tag of its root element.
bool xmlComplete(const QByteArray& xml) {
    static const QRegularExpression root(QStringLiteral("<([A-Za-z_][\\w:.-]*)"));
    qsizetype start = 0;
    // Skips the XML declaration, processing instructions, comments and doctype (anything starting
    // "<?" or "<!") to reach the root element's start tag.
    while (start < xml.size()) {
        const qsizetype open = xml.indexOf('<', start);
        if (open < 0 || open + 1 >= xml.size())
            return false;
        if (xml[open + 1] != '?' && xml[open + 1] != '!')
            break;
        // indexOf returns -1 when no '>' follows, which makes start 0 and ends the check as
        // incomplete.
        start = xml.indexOf('>', open) + 1;
        if (start <= 0)
            return false;
    }
    // Only the next 300 bytes are decoded, enough to hold the root's start tag name.
    const QRegularExpressionMatch m = root.match(QString::fromUtf8(xml.mid(start, 300)));
    if (!m.hasMatch())
        return false;
    const QByteArray name = m.captured(1).toUtf8();
    const QByteArray trimmed = xml.trimmed();
    // Example: a part starting "<?xml ...?><worksheet ..." passes when its trimmed text ends with
    // "</worksheet>"; trailing blanks and newlines are ignored.
    return trimmed.endsWith("</" + name + ">") || trimmed.endsWith("/>");
}

} // namespace

QString CheckSpreadsheetPackage(const QByteArray& package) {
    // The end of the central directory: the last 22 bytes, or further back with a comment.
    const qsizetype end = package.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // The end record is 22 bytes without a comment; searching from the back finds the last
    // signature, so one followed by too few bytes counts as no directory.
    if (end < 0 || end + 22 > package.size())
        return QStringLiteral("the package has no directory");
    // Offset 10 of the end record holds the total entry count and offset 16 the directory's start.
    const int entries = u16(package, end + 10);
    qsizetype at = u32(package, end + 16);
    if (entries == 0)
        return QStringLiteral("the package is empty");
    for (int i = 0; i < entries; ++i) {
        // Each central directory header is at least 46 bytes and starts with the signature
        // "PK\1\2".
        if (at < 0 || at + 46 > package.size() || u32(package, at) != 0x02014b50)
            return QStringLiteral("the package's directory is cut");
        const int method = u16(package, at + 10);
        const qsizetype compressed = u32(package, at + 20);
        const qsizetype size = u32(package, at + 24);
        const int nameLength = u16(package, at + 28);
        const int extraLength = u16(package, at + 30), commentLength = u16(package, at + 32);
        const qsizetype local = u32(package, at + 42);
        const QString name = QString::fromUtf8(package.mid(at + 46, nameLength));
        // Advances to the next header before the checks below, which only use values already read
        // from this one.
        at += 46 + nameLength + extraLength + commentLength;
        // The local header is 30 fixed bytes with signature "PK\3\4"; its own name and extra
        // lengths (offsets 26 and 28) may differ from the directory's, so the data offset is taken
        // from it.
        if (local + 30 > package.size() || u32(package, local) != 0x04034b50)
            return QStringLiteral("the part %1 is missing").arg(name);
        const qsizetype data = local + 30 + u16(package, local + 26) + u16(package, local + 28);
        if (data + compressed > package.size())
            return QStringLiteral("the part %1 is cut").arg(name);
        QByteArray content;
        // Method 0 is stored data; any method other than 0 or 8 is reported as not unpacking.
        if (method == 0)
            content = package.mid(data, compressed);
        else if (method != 8 || !inflateTo(package.mid(data, compressed), size, content))
            return QStringLiteral("the part %1 does not unpack").arg(name);
        // Only parts named .xml or .rels are checked for completeness; other parts, such as
        // pictures, only need to unpack.
        if ((name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels"))) &&
            !xmlComplete(content))
            return QStringLiteral("the part %1 is incomplete").arg(name);
    }
    return {};
}

} // namespace bw::report
