#pragma once

#include <QByteArray>
#include <QString>

namespace bw::report {

// Checks a finished spreadsheet package (a zip of XML parts): every part inflates to its
// recorded size and every XML part ends with its root element's end tag. The spreadsheet
// library fills its parts through temporary files without checking those writes, so a disk
// that fills up meanwhile yields a package of cut parts that it reports as written; this
// check turns that into an error. Returns an empty text when the package is whole, else what
// is wrong.
QString CheckSpreadsheetPackage(const QByteArray& package);

} // namespace bw::report
