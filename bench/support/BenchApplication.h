#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

namespace bw::bench {

// Qt's database drivers need an application object; the benchmark main does not make one.
inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Drawing text (fonts, PDF output) needs a GUI application: one on the offscreen platform,
// unless an application object exists already.
inline void ensureGuiApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

} // namespace bw::bench
