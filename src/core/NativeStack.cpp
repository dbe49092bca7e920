#include "core/NativeStack.h"

#include <limits>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__)
#define BW_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BW_ADDRESS_SANITIZER 1
#endif
#endif

namespace bw {

namespace {

// The lowest address of this thread's stack (stacks grow down on every platform we build for),
// or null when the thread library cannot tell.
const char* stackLimit() {
    thread_local const char* const limit = [] {
        const char* low = nullptr;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            void* address = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attributes, &address, &size) == 0)
                low = static_cast<const char*>(address);
            pthread_attr_destroy(&attributes);
        }
        return low;
    }();
    return limit;
}

#ifdef BW_ADDRESS_SANITIZER
constexpr std::ptrdiff_t stepReserve = 1024 * 1024;
#else
constexpr std::ptrdiff_t stepReserve = 256 * 1024;
#endif

} // namespace

std::ptrdiff_t NativeStackLeft() {
    const char here = 0;
    const char* const limit = stackLimit();
    if (!limit || &here < limit)
        return std::numeric_limits<std::ptrdiff_t>::max();
    return &here - limit;
}

bool NativeStackLow() {
    return NativeStackLeft() < stepReserve;
}

} // namespace bw
