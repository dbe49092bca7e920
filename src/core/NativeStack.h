#pragma once

#include <cstddef>

namespace bw {

// Recursive walks over input (grammar rules, nested script calls) check the native stack left
// on their thread, so that input nested too deeply ends in their own error before the stack runs
// out, whatever the frame sizes of the build and the stack the thread was given.

// Bytes of native stack left below the caller on this thread; a very large number when the
// thread's stack cannot be found.
std::ptrdiff_t NativeStackLeft();

// Whether less stack is left than one more recursive step may need: 256 KB, four times that in a
// build with AddressSanitizer, whose frames are several times larger.
bool NativeStackLow();

} // namespace bw
