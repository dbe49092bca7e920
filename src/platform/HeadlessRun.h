#pragma once

namespace bw::platform {

// Prepares a command-line run that draws (pages into images, files and print jobs) but never
// shows a window; call it before the application object is made. Without a platform chosen
// by the user it needs no display, and Qt's private runtime folder is provided when the
// session gives none, so Qt's warnings do not mix into the tool's own error output.
void PrepareHeadlessRun();

// Whether the session has a display a window could show on: a platform chosen by the user other
// than the window-less ones, or an X11 or Wayland display.
bool HasDisplay();

} // namespace bw::platform
