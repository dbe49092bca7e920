#pragma once

#include <QLocale>

namespace bw::platform {

// Loads Qt's own translations (its dialogs, buttons and file filters) for a locale, from the
// folder Qt keeps them in, into the running application: the file dialogs then speak the
// user's language like the rest of the program. Call once after the application object
// exists. Returns whether a translation was found (none when the translation package is not
// installed; Qt's English texts stay then).
bool InstallQtTranslations(const QLocale& locale = QLocale::system());

} // namespace bw::platform
