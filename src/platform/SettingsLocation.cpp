#include "platform/SettingsLocation.h"

#include <QDir>
#include <QStandardPaths>

namespace bw::platform {

QString SettingsFilePath(const QString& storeName) {
    static const QString registryPrefix = QStringLiteral("\\Software\\");
    if (!storeName.startsWith(registryPrefix, Qt::CaseInsensitive))
        return storeName;
    QString key = storeName.mid(registryPrefix.size());
    key.replace(u'\\', u'/');
    while (key.endsWith(u'/'))
        key.chop(1);
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(key + QStringLiteral(".ini"));
}

} // namespace bw::platform
