#include "core/NativeStack.h"

#include <pthread.h>

namespace bw::detail {

std::uintptr_t findNativeStackFloor() {
    std::uintptr_t floor = 1;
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

} // namespace bw::detail
