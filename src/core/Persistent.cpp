#include "core/Persistent.h"

#include "core/Handles.h"
#include "core/PropertyRegistry.h"
#include "core/Ref.h"

namespace bw {

Persistent::~Persistent() {
    releaseReferences();
    if (handle_)
        HandleTable::instance().release(handle_);
}

void Persistent::releaseReferences() {
    // Take the references off one at a time: a callback may free other references to this
    // object (an owner dropping a whole entry), which then unlink themselves normally.
    while (refs_) {
        RefBase* ref = refs_;
        ref->unlink();
        if (ref->onCleared_) {
            // The callback may destroy the reference itself; run a copy.
            RefBase::Cleared callback = ref->onCleared_;
            callback();
        }
    }
}

const ClassInfo& Persistent::staticClassInfo() {
    static const ClassInfo info = ClassBuilder<Persistent>("TPersistent", nullptr).build();
    return info;
}

const ClassInfo* Persistent::classInfo() const {
    return &staticClassInfo();
}

bool Persistent::inheritsFrom(const char* className) const {
    return classInfo()->InheritsFrom(QString::fromLatin1(className));
}

uint32_t Persistent::Handle() const {
    if (!handle_)
        handle_ = HandleTable::instance().handleOf(this);
    return handle_;
}

} // namespace bw
