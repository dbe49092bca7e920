#pragma once

#include <QFont>
#include <QString>

namespace bw::platform {

// Maps the font names that templates and windows use to the pinned fonts installed with the
// program (Arial → Liberation Sans, 宋体 → AR PL UMing, ...), so that layout never depends on
// what a machine happens to have. Call once after the application object exists.
void installFontSubstitutions();

// The installed family that stands for a font name (the name itself when it has no mapping).
QString substituteFamily(const QString& family);

// A font of the given family (substituted) whose characters are |height| pixels high.
QFont fontFromHeight(const QString& family, int height);

} // namespace bw::platform
