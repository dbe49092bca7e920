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

// What seedAppFolderFile did.
enum class SeedResult {
    Copied,       // the folder has the shipped file now
    AlreadyThere, // the folder had a file of that name (or something else under it): kept
    NoSource,     // none of the shipped candidates exists
};

// Gives the app folder its own copy of a file the program ships, so that the user works on the
// folder's copy: the first existing file of shippedCandidates becomes folder/name, unless
// folder/name exists. The copy is written under a temporary name beside it and takes the name
// in one step that never replaces a file, so the folder never holds a half-written file and a
// file made meanwhile by another start stays as it is. Throws FileError naming the file, with
// the reason, when the copy cannot be made (an unwritable folder, a full disk); nothing is left
// behind then.
SeedResult seedAppFolderFile(const QString& folder, const QString& name,
                             const QStringList& shippedCandidates);

} // namespace bw::platform
