#pragma once

#include <QString>
#include <QStringList>

namespace bw::platform {

// Where the voucher tool keeps its files (settings, goods list, database, template).
struct AppFolderChoice {
    QString path;         // absolute, empty when none could be had
    QString error;        // why, when path is empty
    bool created = false; // the folder was made on this start
};

// Resolves the app folder: an explicit folder when given (created when missing); else the
// executable's folder when it holds one of the marker files and is writable; else
// $XDG_DATA_HOME/<name> (~/.local/share/<name> when unset), created on first use.
AppFolderChoice resolveAppFolder(const QString& explicitFolder, const QString& executableFolder,
                                 const QStringList& markerFiles, const QString& name);

} // namespace bw::platform
