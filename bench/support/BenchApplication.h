#pragma once

#include <QCoreApplication>

namespace bw::bench {

// Qt's database drivers need an application object; the benchmark main does not make one.
inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

} // namespace bw::bench
