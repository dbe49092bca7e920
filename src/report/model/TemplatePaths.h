#pragma once

#include <QString>
#include <QStringList>

// File names that templates carry (ParentReport and the like). Templates made on Windows name
// files with drive letters and "\" between folders; on this system only the file name of such
// a path means anything, looked up beside the template.
namespace bw::report::template_paths {

// "C:\..." or "c:/...": a path that names a drive.
bool HasDriveLetter(const QString& path);
// The name with "\" turned into "/".
QString WithSlashes(QString name);
// The file a template names, looked up as stored: an absolute path as it is (when it is a
// file), a drive path by its file name in folders, a relative one against each of folders in
// turn. Empty when there is none.
QString FindFile(const QString& name, const QStringList& folders);
// The form of name to store in a template saved as fileName: a drive path becomes its file
// name, an absolute path becomes relative to the template's folder; others stay.
QString StoredName(const QString& name, const QString& fileName);

} // namespace bw::report::template_paths
