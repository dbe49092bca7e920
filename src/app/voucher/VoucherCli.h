#pragma once

#include <QStringList>

namespace bw::voucher {

// True when the arguments ask for a command-line run (a command or --help/--version) rather than
// the window.
bool isCommandLineRun(const QStringList& arguments);

// Runs `voucher [--dir DIR] count | clear | create [--prefix P] [--start S] [--qty Q]`.
// Returns the exit status: 0 done, 1 failed with a message, 2 wrong usage.
int runCommandLine(const QStringList& arguments);

} // namespace bw::voucher
