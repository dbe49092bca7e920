/*
 * Maps a settings store name to the INI file that holds it. A name that starts with "\Software\"
 * becomes a relative path below either the user's configuration folder or the system's first
 * configuration folder. Any other name passes through unchanged.
 */
#include "platform/SettingsLocation.h"

#include <QDir>
#include <QStandardPaths>

namespace bw::platform {

namespace {

// The file of a "\Software\" store below base; other names unchanged.
QString storeFile(const QString& storeName, const QString& base) {
    static const QString registryPrefix = QStringLiteral("\\Software\\");
    // The prefix match ignores letter case, so "\software\" maps as well.
    if (!storeName.startsWith(registryPrefix, Qt::CaseInsensitive))
        return storeName;
    QString key = storeName.mid(registryPrefix.size());
    key.replace(u'\\', u'/');
    // For example, "\Software\X\Y\" becomes "X/Y" after the separator swap and the trimming, which
    // gives base/X/Y.ini.
    while (key.endsWith(u'/'))
        key.chop(1);
    return QDir(base).filePath(key + QStringLiteral(".ini"));
}

} // namespace

QString SettingsFilePath(const QString& storeName) {
    return storeFile(storeName,
                     QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString SystemSettingsFilePath(const QString& storeName) {
    const QStringList dirs =
        qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    return storeFile(storeName, dirs.isEmpty() ? QStringLiteral("/etc/xdg") : dirs.first());
}

} // namespace bw::platform
