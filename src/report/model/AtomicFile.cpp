/*
 * Saves and reads files through caller-supplied callbacks. SaveFileAtomically writes through a
 * QSaveFile, which replaces the target only on commit. ReadFile opens a plain QFile for reading.
 * Both report failures as bw::FileError, giving the path in native separators and Qt's error
 * string.
 */
#include "report/model/AtomicFile.h"

#include "core/Error.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace bw::report {

void SaveFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& write) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw bw::FileError(QStringLiteral("Cannot create file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    write(file); // an exception here drops the temporary file
    // Committing is the step that puts the written data in place of the target; if it fails, the
    // target file is left as it was.
    if (!file.commit())
        throw bw::FileError(QStringLiteral("Cannot write file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

void ReadFile(const QString& fileName, const std::function<void(QIODevice&)>& read) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw bw::FileError(QStringLiteral("Cannot open file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    read(file);
}

} // namespace bw::report
