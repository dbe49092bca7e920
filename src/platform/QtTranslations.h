#pragma once

#include <QLocale>

namespace bw::platform {

// Loads Qt's own translations (its dialogs, buttons and file filters) for a locale, from the
// folder Qt keeps them in, into the running application. The default is Chinese whatever the
// system's locale, because every text of the program is Chinese: a file dialog in the system's
// English next to Chinese captions would be the odd one out. Call once after the application
// object exists. Returns whether a translation was found (none when the translation package is
// not installed; Qt's English texts stay then).
bool InstallQtTranslations(const QLocale& locale = QLocale(QLocale::Chinese, QLocale::China));

} // namespace bw::platform
