#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define BW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BW_ADDRESS_SANITIZER 1
#endif
#endif

namespace bw {

// Recursive walks over input (grammar rules, nested script calls) check the native stack left
// on their thread, so that input nested too deeply ends in their own error before the stack runs
// out, whatever the frame sizes of the build and the stack the thread was given. The check is
// inline and cheap: it runs on every script call.

namespace detail {
// The lowest address of this thread's stack (stacks grow down on every platform we build for),
// found on the thread's first check; 0 before.
inline thread_local std::uintptr_t nativeStackFloor = 0;
// Finds it; 1 when the thread library cannot tell, so that the stack never counts as low.
std::uintptr_t findNativeStackFloor();
} // namespace detail

// Bytes of native stack left below the caller on this thread.
inline std::ptrdiff_t NativeStackLeft() {
    const char marker = 0;
    const auto here = reinterpret_cast<std::uintptr_t>(&marker);
    std::uintptr_t floor = detail::nativeStackFloor;
    if (!floor)
        floor = detail::nativeStackFloor = detail::findNativeStackFloor();
    return here > floor ? std::ptrdiff_t(here - floor) : 0;
}

// Whether less stack is left than one more recursive step may need: 256 KB, four times that in a
// build with AddressSanitizer, whose frames are several times larger.
inline bool NativeStackLow() {
#ifdef BW_ADDRESS_SANITIZER
    constexpr std::ptrdiff_t stepReserve = 1024 * 1024;
#else
    constexpr std::ptrdiff_t stepReserve = 256 * 1024;
#endif
    return NativeStackLeft() < stepReserve;
}

} // namespace bw
