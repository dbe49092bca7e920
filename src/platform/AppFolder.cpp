/*
 * Picks the application's data folder and seeds missing files into it. The folder comes first from
 * an explicit folder, then from a writable executable folder holding a marker file, then from the
 * XDG data home joined with name. Seeding copies the first shipped candidate that exists into the
 * folder, but never over an existing entry. To do this it writes a hidden temporary beside the
 * target, syncs it, and gives it the target's name only if that name is still free. A failure is
 * thrown as FileError, while losing a race to another process simply returns false.
 */
#include "platform/AppFolder.h"

#include "core/Error.h"
#include "core/FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw::platform {
namespace {

AppFolderChoice useFolder(const QString& folder) {
    AppFolderChoice choice;
    QDir dir(folder);
    const bool existed = dir.exists();
    // A path that exists but is a file fails the isDir check below. created is set only when
    // mkpath made the folder now.
    if (!existed && !QDir().mkpath(folder)) {
        choice.error = QStringLiteral("无法创建文件夹“%1”。").arg(QDir::toNativeSeparators(folder));
        return choice;
    }
    if (!QFileInfo(folder).isDir()) {
        choice.error = QStringLiteral("“%1”不是文件夹。").arg(QDir::toNativeSeparators(folder));
        return choice;
    }
    choice.path = QFileInfo(folder).absoluteFilePath();
    choice.created = !existed;
    return choice;
}

QString cannotCopy(const QString& target, int error) {
    return QStringLiteral("无法写入文件“%1”：%2")
        .arg(QDir::toNativeSeparators(target), qt_error_string(error));
}

bool entryExists(const QByteArray& path) {
    struct stat info;
    return ::lstat(path.constData(), &info) == 0; // a dangling link counts: it is kept too
}

// A new file beside target under a name of its own, created with the usual permissions (the
// process's umask applies, unlike mkstemp's 0600). Returns the descriptor, -1 with errno set.
int createTemporaryBeside(const QByteArray& target, QByteArray& temporary) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).path());
    const QByteArray base = QFile::encodeName(QFileInfo(QFile::decodeName(target)).fileName());
    // O_EXCL refuses an existing name, so only a name clash leads to another random name. Any
    // other error returns at once. After 100 clashes the result is -1 with errno EEXIST from the
    // last open.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "/." + base + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(fd, data, size_t(left));
        // Interrupted writes are retried, and partial writes advance through the buffer. A write
        // of zero bytes is reported as ENOSPC, so that the caller gets a meaningful errno.
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = ENOSPC;
            return false;
        }
        data += done;
        left -= done;
    }
    return true;
}

// Gives temporary the name target unless target exists; false (errno EEXIST) when it does.
bool nameWithoutReplacing(const QByteArray& temporary, const QByteArray& target) {
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(),
                    RENAME_NOREPLACE) == 0)
        return true;
    // renameat2 fails with one of these codes where the no-replace flag is unsupported. Any other
    // errno, EEXIST included, goes back to the caller.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A file system without the no-replace rename: a hard link fails as well on an existing name.
    if (::link(temporary.constData(), target.constData()) != 0)
        return false;
    ::unlink(temporary.constData());
    return true;
}

// Copies source to target unless target exists; false when it does.
bool copyFileIfMissing(const QString& source, const QString& target) {
    const QByteArray targetPath = QFile::encodeName(target);
    if (entryExists(targetPath))
        return false;
    QByteArray bytes;
    // The source is read in full before anything is created, so a failing read leaves no temporary
    // behind.
    ReadFile(source, [&bytes](QIODevice& file) { bytes = ReadRest(file); });

    QByteArray temporary;
    const int fd = createTemporaryBeside(targetPath, temporary);
    if (fd < 0)
        throw FileError(cannotCopy(target, errno));
    bool named = false;
    // The guard removes the temporary on every exit before it is named, including each throw
    // below.
    const auto cleanUp = qScopeGuard([&] {
        if (!named)
            ::unlink(temporary.constData());
    });
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved because close may overwrite it. A close error is reported only when the write
    // itself succeeded.
    const int writeError = errno;
    if (::close(fd) != 0 && written)
        throw FileError(cannotCopy(target, errno));
    if (!written)
        throw FileError(cannotCopy(target, writeError));
    // fsync ran before this, so the name only ever appears on complete content.
    if (nameWithoutReplacing(temporary, targetPath)) {
        named = true;
        return true;
    }
    if (errno == EEXIST)
        return false; // another start made it meanwhile
    throw FileError(cannotCopy(target, errno));
}

} // namespace

SeedResult seedAppFolderFile(const QString& folder, const QString& name,
                             const QStringList& shippedCandidates) {
    const QString target = QDir(folder).filePath(name);
    if (entryExists(QFile::encodeName(target)))
        return SeedResult::AlreadyThere;
    // Only the first candidate that is a regular file is used. A lost race returns AlreadyThere
    // without trying later candidates.
    for (const QString& candidate : shippedCandidates) {
        if (!QFileInfo(candidate).isFile())
            continue;
        return copyFileIfMissing(candidate, target) ? SeedResult::Copied : SeedResult::AlreadyThere;
    }
    return SeedResult::NoSource;
}

AppFolderChoice resolveAppFolder(const QString& explicitFolder, const QString& executableFolder,
                                 const QStringList& markerFiles, const QString& name) {
    // An explicit folder is used even when it cannot be made, and its error is returned without
    // falling back.
    if (!explicitFolder.isEmpty())
        return useFolder(explicitFolder);

    if (!executableFolder.isEmpty()) {
        const QDir exeDir(executableFolder);
        const QFileInfo info(executableFolder);
        bool hasMarker = false;
        // One marker is enough. Without a marker, or if the folder is not writable, the search
        // goes on to the data home.
        for (const QString& marker : markerFiles)
            hasMarker = hasMarker || exeDir.exists(marker);
        if (hasMarker && info.isWritable())
            return useFolder(executableFolder);
    }

    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG base directory rules treat a relative XDG_DATA_HOME as unset, so the default under
    // the home folder is used.
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return useFolder(QDir(dataHome).filePath(name));
}

} // namespace bw::platform
