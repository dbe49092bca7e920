#pragma once

#include <QHash>
#include <QMutex>
#include <cstdint>

namespace bw {

class Persistent;

// The process-wide table of script handles. Scripts see objects as 32-bit handles, never as
// pointers: a handle is non-zero (0 is nil), stable for the object's life, never reused, and
// dead once the object is freed, so a script holding it gets a clean error instead of touching
// freed memory.
//
// Objects ask for their handle through Persistent::Handle(); the destructor of Persistent
// releases it. The table is guarded by a mutex because handles may be looked up from any thread
// that runs a script, even though the objects themselves belong to one thread.
class HandleTable {
public:
    static HandleTable& instance();

    // The object's handle, assigned on the first call.
    uint32_t handleOf(const Persistent* object);
    // The live object of a handle; none for 0, a handle never given out or a dead one.
    Persistent* find(uint32_t handle) const;
    // Whether the handle was given out and its object is freed.
    bool isDead(uint32_t handle) const;

private:
    friend class Persistent;
    void release(uint32_t handle);

    mutable QMutex mutex_;
    QHash<uint32_t, Persistent*> live_;
    uint32_t next_ = 1;
};

} // namespace bw
