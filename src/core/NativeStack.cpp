/*
 * Finds the lowest address of the thread's stack once per thread, through its pthread attributes,
 * and caches a limit a reserve above it. The inline check in the header calls here only when the
 * caller's frame is below the cached limit. That limit starts at the highest address, so the
 * thread's first check always comes here.
 */
#include "core/NativeStack.h"

#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__)
#define BW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BW_ADDRESS_SANITIZER 1
#endif
#endif

namespace bw::detail {

namespace {
#ifdef BW_ADDRESS_SANITIZER
// AddressSanitizer frames are several times larger, so the reserve is four times the plain one.
constexpr std::uintptr_t stepReserve = 1024 * 1024;
#else
constexpr std::uintptr_t stepReserve = 256 * 1024;
#endif

// The lowest address of this thread's stack, or 0 when the thread library cannot tell.
std::uintptr_t findNativeStackFloor() {
    std::uintptr_t floor = 0;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* address = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attributes, &address, &size) == 0 && address)
            floor = reinterpret_cast<std::uintptr_t>(address);
        pthread_attr_destroy(&attributes);
    }
    return floor;
}
} // namespace

bool nativeStackLowHere() {
    const std::uintptr_t frame = stackPointer();
    // UINTPTR_MAX means the limit has not been looked up yet on this thread.
    if (nativeStackLimit == UINTPTR_MAX) {
        const std::uintptr_t floor = findNativeStackFloor();
        // A limit of 0 has no frame below it, so the inline check returns false at once from then
        // on.
        nativeStackLimit = floor ? floor + stepReserve : 0;
    }
    return frame < nativeStackLimit;
}

} // namespace bw::detail
