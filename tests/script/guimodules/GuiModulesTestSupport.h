#pragma once

#include "script/ModuleRunSupport.h"
#include "script/guimodules/ScriptModules.h"

#include <gtest/gtest.h>

namespace bw::script::test {

// Registers the GUI modules once for the test executable (it has a widget application).
struct GuiModulesFixture : ::testing::Test {
    static void SetUpTestSuite() { RegisterGuiScriptModules(); }
};

inline void expectModuleCases(const std::vector<ModuleCase>& cases) {
    for (const ModuleCase& c : cases) {
        SCOPED_TRACE(c.dialect.toStdString() + ": " + c.source.toStdString());
        EXPECT_EQ(runWithModules(c.dialect, c.source).toStdString(), c.output.toStdString());
    }
}

} // namespace bw::script::test
