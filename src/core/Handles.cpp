/*
 * Hands out handles from a counter that only climbs and records each one in a hash of live
 * objects; release removes the entry. Every method locks the one mutex.
 */
#include "core/Handles.h"

#include "core/Error.h"
#include "core/Persistent.h"

namespace bw {

HandleTable& HandleTable::instance() {
    static HandleTable table;
    return table;
}

uint32_t HandleTable::handleOf(const Persistent* object) {
    QMutexLocker lock(&mutex_);
    if (next_ == 0) // wrapped around: 4 billion objects were made; never reuse a number
        throw Exception(QStringLiteral("Out of object handles"));
    const uint32_t handle = next_++;
    live_.insert(handle, const_cast<Persistent*>(object));
    return handle;
}

Persistent* HandleTable::find(uint32_t handle) const {
    QMutexLocker lock(&mutex_);
    return live_.value(handle, nullptr);
}

bool HandleTable::isDead(uint32_t handle) const {
    QMutexLocker lock(&mutex_);
    // 0 is never given out, and numbers at or above next_ were never given out, so only a number
    // in between that is missing from live_ counts as dead.
    return handle != 0 && handle < next_ && !live_.contains(handle);
}

void HandleTable::release(uint32_t handle) {
    QMutexLocker lock(&mutex_);
    live_.remove(handle);
}

} // namespace bw
