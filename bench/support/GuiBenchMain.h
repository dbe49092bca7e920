#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>
#include <functional>

namespace bw::bench {

// Runs the benchmarks of a program that shows widgets: a QApplication on the offscreen platform
// (unless another one is set) lives while they run; beforeQuit frees what the benchmarks kept
// while it still does.
inline void runWidgetBenchmarks(int argc, char** argv,
                                const std::function<void()>& beforeQuit = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeQuit)
        beforeQuit();
}

} // namespace bw::bench
