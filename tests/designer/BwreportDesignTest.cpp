// bwreport design: the designer as a program of its own.
#include "support/ToolRun.h"

#include <gtest/gtest.h>

namespace {

using bw::test::bwreportPath;
using bw::test::runTool;

TEST(BwreportDesign, HelpAndARunWithoutADisplay) {
    ASSERT_FALSE(bwreportPath().isEmpty());
    const auto help = runTool(bwreportPath(), {"design", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: bwreport design [FILE]")) << help.out.toStdString();
    // The designer needs a window system: without one it says so instead of aborting.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    const auto headless = runTool(bwreportPath(), {"design"}, environment);
    EXPECT_EQ(headless.exitCode, 1);
    EXPECT_EQ(headless.err.trimmed(), "The designer needs a display.");
}

TEST(BwreportDesign, ADatabaseWithoutADataSourceSaysHowToNameOne) {
    const auto run = runTool(bwreportPath(), {"design", "--db", "goods.db"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("--dataset NAME=SQL")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("--dataset Goods=\"SELECT * FROM goods\""))
        << run.err.toStdString();
}

} // namespace
