#pragma once

// The standard script modules that need Qt's GUI: graphics, forms and controls, dialogs and rich
// text.
namespace bw::script {

// Fills the module registry's graphics and dialogs slots, and the forms-and-controls and
// rich-text slots when the program has a widget application (a run without a display registers
// the non-visual families only). Programs call it at start-up, after making the application
// object.
void RegisterGuiScriptModules();

} // namespace bw::script
