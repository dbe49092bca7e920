#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace bw::platform {

bool InstallQtTranslations(const QLocale& locale) {
    auto* app = QCoreApplication::instance();
    Q_ASSERT(app);
    // The translator lives as long as the application: it is the application's child.
    auto* translator = new QTranslator(app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace bw::platform
