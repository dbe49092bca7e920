/*
 * Maps file names stored in templates onto this file system: drive paths shrink to their file name
 * and are searched in the given folders, absolute and "//" paths are used as they are, and
 * relative ones are tried against each folder in order.
 */
#include "report/model/TemplatePaths.h"

#include <QDir>
#include <QFileInfo>

namespace bw::report::template_paths {

bool HasDriveLetter(const QString& path) {
    // Needs more than two characters, so "C:" alone is no drive path.
    return path.size() > 2 && path.at(1) == u':' && path.at(0).isLetter();
}

QString WithSlashes(QString name) {
    return name.replace(u'\\', u'/');
}

QString FindFile(const QString& name, const QStringList& folders) {
    QString path = WithSlashes(name);
    if (HasDriveLetter(path))
        path = QFileInfo(path).fileName();
    else if (QDir::isAbsolutePath(path) || path.startsWith(QLatin1String("//")))
        return QFileInfo(path).isFile() ? path : QString();
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(path);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

QString StoredName(const QString& name, const QString& fileName) {
    if (HasDriveLetter(name))
        return QFileInfo(WithSlashes(name)).fileName();
    if (QDir::isAbsolutePath(name))
        return QFileInfo(fileName).absoluteDir().relativeFilePath(name);
    return name;
}

} // namespace bw::report::template_paths
