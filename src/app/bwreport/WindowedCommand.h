#pragma once

#include <QString>

namespace bw::cli {

// The set-up of the commands that open windows (design, preview): the pinned fonts, the window
// system's dialogs for the library and for report scripts, the report engine and the designer.
// False, with displayMissing printed, when the program runs without a display.
bool startWindowedCommand(const QString& displayMissing);

} // namespace bw::cli
