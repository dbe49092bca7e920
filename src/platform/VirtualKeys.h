#pragma once

namespace bw::platform {

// The platform's virtual key code of a Qt key, as scripts and key events of report windows use
// them (13 Enter, 27 Escape, 37–40 the arrows, 112 on the function keys; letters and digits are
// their upper-case character codes); 0 for a key without one.
int VirtualKeyOf(int qtKey);

} // namespace bw::platform
