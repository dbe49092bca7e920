#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

// Reading and writing the report's own files (templates, variable lists, styles). Saves are
// atomic: the data goes to a temporary file that replaces the old one only when everything was
// written, so a failed save leaves the old file intact.
namespace bw::report {

// Throws bw::FileError naming the file when it cannot be created or written; write's own
// exceptions propagate and leave the old file.
void SaveFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& write);

// Opens a file for reading and hands it to read; throws bw::FileError when it cannot be opened.
void ReadFile(const QString& fileName, const std::function<void(QIODevice&)>& read);

} // namespace bw::report
