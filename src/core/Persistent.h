#pragma once

#include <cstdint>

namespace bw {

class ClassInfo;
class PropDataFiler;
class RefBase;

// Base of every object that has published properties: report objects, their sub-objects (fonts,
// options groups) and collection items.
//
// It gives three things the rest of the system relies on:
// - class information (ClassInfo, see PropertyRegistry.h), so the serializer, the script class
//   bridge and the object inspector read one table of properties;
// - destruction notifications: every Ref<T> pointing at the object is cleared when the object
//   is freed, so references between objects never dangle;
// - a script handle (Handles.h), assigned on first request and dead after destruction.
class Persistent {
public:
    Persistent() = default;
    // Clears every Ref to this object (running their callbacks) and kills its handle.
    virtual ~Persistent();
    // Objects have identity: references and handles point at this very object.
    Persistent(const Persistent&) = delete;
    Persistent& operator=(const Persistent&) = delete;

    // The most derived registered class. Every class with published properties overrides it
    // (BW_DECLARE_CLASS in PropertyRegistry.h does that).
    virtual const ClassInfo* classInfo() const;
    static const ClassInfo& staticClassInfo();

    // Whether the object's class is className or derives from it.
    bool inheritsFrom(const char* className) const;

    // Extra properties stored in the encoded "PropData" block of templates (list values,
    // pictures, ...): the object declares them here with filer.defineProperty. Nothing by
    // default.
    virtual void DefineProperties(PropDataFiler& filer) {}

    // The object's script handle, assigned on the first call (see Handles.h).
    uint32_t Handle() const;

protected:
    // Clears every Ref to this object now, running their callbacks. Destructors of classes
    // with owned parts call it first, so nobody reaches a half-destroyed object through a
    // reference; ~Persistent calls it again for everything else.
    void releaseReferences();

private:
    friend class RefBase;
    RefBase* refs_ = nullptr; // intrusive list of the references pointing here
    mutable uint32_t handle_ = 0;
};

} // namespace bw
