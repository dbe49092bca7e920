#pragma once

#include <QString>

namespace bw::platform {

// The INI file behind a settings store name. A name beginning with "\Software\" (a per-user
// registry key on the system the settings were designed for) maps to an INI file under the
// user's configuration folder, "\Software\X\Y" to $XDG_CONFIG_HOME/X/Y.ini, whose sections are
// the key's subkeys; any other name is the INI file of that name.
QString SettingsFilePath(const QString& storeName);
// The machine-wide counterpart of a "\Software\" store: the same file below the system's
// configuration folder (the first of $XDG_CONFIG_DIRS, /etc/xdg by default); other names are
// returned unchanged.
QString SystemSettingsFilePath(const QString& storeName);

} // namespace bw::platform
