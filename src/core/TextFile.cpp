/*
 * Reads whole files as bytes, splits their decoded text into lines while recording the first line
 * end and the encoding, and writes bytes back through SaveFileAtomically.
 */
#include "core/TextFile.h"

#include "core/Error.h"
#include "core/FileIO.h"

#include <QFile>
#include <QFileInfo>

namespace bw::textfile {

Contents parse(const QByteArray& bytes) {
    Contents c;
    const QString text = codec::decodeFile(bytes, &c.encoding);
    qsizetype start = 0;
    bool lineEndSeen = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (ch != u'\r' && ch != u'\n')
            continue;
        // The text before each CR or LF is taken first, and a CR LF pair then counts as one line
        // end, so "a\r\nb\n" gives "a" and "b" with lineEnd "\r\n".
        c.lines.append(text.mid(start, i - start));
        const bool crlf = ch == u'\r' && i + 1 < n && text[i + 1] == u'\n';
        if (!lineEndSeen) {
            c.lineEnd = crlf ? "\r\n" : (ch == u'\r' ? "\r" : "\n");
            lineEndSeen = true;
        }
        if (crlf)
            ++i;
        start = i + 1;
    }
    // Text after the last line end forms a final line; empty text gives no lines at all.
    if (start < n)
        c.lines.append(text.mid(start));
    // True only when the text ends right after a line end: "a\n" gives true, "a" gives false.
    c.endsWithLineEnd = lineEndSeen && start == n;
    return c;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // Checked apart from open so that a missing file gets its own message.
    if (!QFileInfo(path).exists())
        throw FileError(QStringLiteral("File not found: %1").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll reports a failure only through error(), so the check comes after it.
    if (file.error() != QFileDevice::NoError)
        throw FileError(
            QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    return bytes;
}

void writeAll(const QString& path, const QByteArray& bytes) {
    SaveFileAtomically(path, [&bytes](QIODevice& file) { file.write(bytes); });
}

} // namespace bw::textfile
