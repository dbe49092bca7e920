#pragma once

#include "core/TextCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Whole-file text reading and atomic writing with the encoding kept.
namespace bw::textfile {

struct Contents {
    QStringList lines; // without line ends
    codec::FileEncoding encoding = codec::FileEncoding::Utf8;
    QByteArray lineEnd = "\n"; // the first line end found
    bool endsWithLineEnd = false;
};

// Splits at CR LF, LF and CR alone (mixed line ends allowed).
Contents parse(const QByteArray& bytes);

// Reads a file; throws FileError with the reason when it is missing or unreadable.
QByteArray readAll(const QString& path);

// Writes atomically: a failed write leaves the old file intact. Throws FileError.
void writeAll(const QString& path, const QByteArray& bytes);

} // namespace bw::textfile
