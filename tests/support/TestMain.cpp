// Test entry point: a QApplication on the offscreen platform, so widget tests run without a
// display, then every GoogleTest test of the executable (ctest runs one at a time through
// --gtest_filter).
#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Some tests run scripts and templates nested as deep as a user may write them, and the
// sanitizers' stack frames are several times a normal build's. The main thread's stack is sized
// from the limit the program starts with, so an executable started with less raises its own
// limit and starts itself again. (The guards against deeper nesting are tested on threads with
// small stacks of their own.)
void startWithStackRoom(char** argv) {
    constexpr rlim_t wanted = 64 * 1024 * 1024;
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur >= wanted)
        return;
    const rlim_t raised =
        limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    if (raised <= limit.rlim_cur)
        return;
    limit.rlim_cur = raised;
    if (setrlimit(RLIMIT_STACK, &limit) == 0)
        execv("/proc/self/exe", argv); // returns only on failure: run with the stack there is
}

} // namespace

int main(int argc, char** argv) {
    startWithStackRoom(argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Listing the tests (ctest does so before every run) needs no application: it stays quick
    // and starts no platform plugin.
    const bool listing = std::any_of(argv + 1, argv + argc, [](const char* argument) {
        return std::strcmp(argument, "--gtest_list_tests") == 0;
    });
    std::optional<QApplication> app;
    if (!listing)
        app.emplace(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
