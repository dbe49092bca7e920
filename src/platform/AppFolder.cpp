#include "platform/AppFolder.h"

#include <QDir>
#include <QFileInfo>

namespace bw::platform {
namespace {

AppFolderChoice useFolder(const QString& folder) {
    AppFolderChoice choice;
    QDir dir(folder);
    const bool existed = dir.exists();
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

} // namespace

AppFolderChoice resolveAppFolder(const QString& explicitFolder, const QString& executableFolder,
                                 const QStringList& markerFiles, const QString& name) {
    if (!explicitFolder.isEmpty())
        return useFolder(explicitFolder);

    if (!executableFolder.isEmpty()) {
        const QDir exeDir(executableFolder);
        const QFileInfo info(executableFolder);
        bool hasMarker = false;
        for (const QString& marker : markerFiles)
            hasMarker = hasMarker || exeDir.exists(marker);
        if (hasMarker && info.isWritable())
            return useFolder(executableFolder);
    }

    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return useFolder(QDir(dataHome).filePath(name));
}

} // namespace bw::platform
