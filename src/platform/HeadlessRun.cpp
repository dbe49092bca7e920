/*
 * Both functions read the same environment variables. PrepareHeadlessRun only fills in the ones
 * the user left empty, so once it has run, HasDisplay reports false unless the user chose a
 * platform other than offscreen or minimal.
 */
#include "platform/HeadlessRun.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <unistd.h>

namespace bw::platform {

void PrepareHeadlessRun() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // The folder is made per user id and limited to its owner.
        const QString folder =
            QDir::tempPath() + QStringLiteral("/runtime-") + QString::number(uint(getuid()));
        if (QDir().mkpath(folder))
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", folder.toLocal8Bit());
    }
}

bool HasDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return !platform.startsWith("offscreen") && !platform.startsWith("minimal");
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace bw::platform
