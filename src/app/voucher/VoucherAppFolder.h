#pragma once

#include <QString>
#include <QStringList>

namespace bw::voucher {

// The app folder of a run, with the start's problems.
struct VoucherAppFolder {
    QString path;      // empty when no folder could be had
    QString error;     // why, when path is empty
    QString seedError; // the shipped template could not be copied into the folder (it works on
                       // without it; the preview then names the missing template)
};

// The app folder for this run: --dir, else the executable's folder when it holds the tool's
// files, else the per-user data folder. A folder without A416.bwt gets a copy of the shipped
// template (see shippedVoucherTemplates), never over a file that is there.
VoucherAppFolder openVoucherAppFolder(const QString& explicitFolder);

// Where the voucher template the program ships is looked for, in order: beside the program (a
// build folder), then the installed data folder (share/voucher, found from the program's
// folder, and where this build installs it).
QStringList shippedVoucherTemplates();

} // namespace bw::voucher
