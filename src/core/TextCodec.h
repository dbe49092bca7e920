#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Conversions between Unicode and the 8-bit code pages of the system. Code page 936 text is
// decoded as GB18030 (a superset of GBK) and encoded as GB18030, so characters outside GBK
// survive a round trip. Invalid input bytes become U+FFFD; nothing is silently dropped.
namespace bw::codec {

QString decode936(QByteArrayView bytes);
QByteArray encode936(QStringView text);

// Any code page by its Windows number (936, 1250, 1251, 1252, 874, ...). Unknown numbers fall back
// to code page 936, the system's code page.
QString decodeCodePage(int codePage, QByteArrayView bytes);
QByteArray encodeCodePage(int codePage, QStringView text);

// The iconv name used for a Windows code page number, or an empty name when there is none.
QByteArray iconvName(int codePage);

bool isValidUtf8(QByteArrayView bytes);

// Encodings a text file may arrive in. The ones with a byte-order mark are written back with it.
enum class FileEncoding { Utf8, Utf8Bom, Gb18030, Utf16LeBom, Utf16BeBom };

// Decodes file contents: a UTF-8 or UTF-16 (either byte order) byte-order mark names the
// encoding; without one, valid UTF-8 means UTF-8 and anything else is GB18030 (which reads GBK
// files of the Windows tool).
QString decodeFile(QByteArrayView bytes, FileEncoding* detected = nullptr);
// The whole file: byte-order mark (if the encoding has one) and body.
QByteArray encodeFile(QStringView text, FileEncoding encoding);

// The byte-order mark that starts a file in this encoding; empty when it has none.
QByteArrayView byteOrderMark(FileEncoding encoding);
// Text in the encoding's body form, without the byte-order mark: for pieces of a file.
QByteArray encodeFileBody(QStringView text, FileEncoding encoding);

} // namespace bw::codec
