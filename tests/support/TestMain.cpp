// Test entry point: a QApplication on the offscreen platform, so widget tests run without a
// display, then every GoogleTest test of the executable (ctest runs one at a time through
// --gtest_filter).
#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

int main(int argc, char** argv) {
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
