#pragma once

namespace bw::cli {

// Fills the module registry's graphics, forms-and-controls, report-classes, dialogs and
// rich-text slots with stand-ins: modules that register, in the same order and slots, an item
// of the same name, kind and type for every item bwreport-gui's modules register, and nothing
// behind them. A program compiled with them resolves, declares and fails on names exactly as
// with the real modules until it uses one of those items; the script run command then hands the
// program to bwreport-gui.
void RegisterGuiModuleStandIns();

} // namespace bw::cli
