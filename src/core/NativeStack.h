#pragma once

#include <cstdint>

namespace bw {

// Recursive walks over input (grammar rules, nested script calls) check the native stack left
// on their thread, so that input nested too deeply ends in their own error before the stack runs
// out, whatever the frame sizes of the build and the stack the thread was given. The check is
// inline and cheap (one thread-local load and one comparison): it runs on every script call.

namespace detail {
// Frames below this address on this thread's stack (stacks grow down on every platform we build
// for) have less left than one more recursive step may need. The highest address until the
// thread's first check has found the real limit.
inline thread_local std::uintptr_t nativeStackLimit = UINTPTR_MAX;
// The answer for a caller found below the limit; on the thread's first check, finds the limit
// first (0 when the thread library cannot tell, so that the stack never counts as low). It looks
// at its own frame, a few bytes below its caller's, so that the inline check keeps no address
// for it.
bool nativeStackLowHere();

// Where the caller's frame is. Read from the register where we can: a local's address would
// make the compiler give it a stack slot.
[[gnu::always_inline]] inline std::uintptr_t stackPointer() {
#if defined(__x86_64__)
    std::uintptr_t sp;
    asm("mov %%rsp, %0" : "=r"(sp));
    return sp;
#else
    char marker; // only its address is used
    return reinterpret_cast<std::uintptr_t>(&marker);
#endif
}
} // namespace detail

// Whether less stack is left below the caller than one more recursive step may need: 256 KB,
// four times that in a build with AddressSanitizer, whose frames are several times larger.
inline bool NativeStackLow() {
    if (detail::stackPointer() >= detail::nativeStackLimit) [[likely]]
        return false;
    return detail::nativeStackLowHere();
}

} // namespace bw
