#pragma once

#include "core/Persistent.h"

#include <functional>
#include <utility>

namespace bw {

// A non-owning reference to a Persistent object that clears itself when the object is freed.
//
// The references to one object form an intrusive list on the object, so clearing costs nothing
// until the object dies and a reference needs no allocation. An optional callback runs after the
// reference was cleared by the object's destruction (not by reset or assignment): owners of lists
// of references use it to drop the dead entry, as the report drops a freed data source.
//
// Not thread-safe, like the objects themselves.
class RefBase {
public:
    using Cleared = std::function<void()>;

    RefBase() = default;
    explicit RefBase(Persistent* target) { link(target); }
    RefBase(const RefBase& other) : onCleared_(other.onCleared_) { link(other.target_); }
    RefBase& operator=(const RefBase& other) {
        if (this != &other) {
            link(other.target_);
            onCleared_ = other.onCleared_;
        }
        return *this;
    }
    ~RefBase() { unlink(); }

    Persistent* get() const { return target_; }
    void reset(Persistent* target = nullptr) { link(target); }
    void onCleared(Cleared callback) { onCleared_ = std::move(callback); }

private:
    friend class Persistent;
    void link(Persistent* target);
    void unlink();

    Persistent* target_ = nullptr;
    RefBase* prev_ = nullptr;
    RefBase* next_ = nullptr;
    Cleared onCleared_;
};

// The typed reference: Ref<TbwkComponent> child; child = band; if (child) ...
template <class T> class Ref : public RefBase {
public:
    Ref() = default;
    Ref(T* target) : RefBase(target) {} // NOLINT: assigning a pointer is the natural use
    Ref& operator=(T* target) {
        reset(target);
        return *this;
    }

    T* get() const { return static_cast<T*>(RefBase::get()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); } // NOLINT: reads like the pointer it replaces
    explicit operator bool() const { return get() != nullptr; }
};

inline void RefBase::link(Persistent* target) {
    if (target == target_)
        return;
    unlink();
    target_ = target;
    if (!target)
        return;
    next_ = target->refs_;
    if (next_)
        next_->prev_ = this;
    target->refs_ = this;
}

inline void RefBase::unlink() {
    if (!target_)
        return;
    if (prev_)
        prev_->next_ = next_;
    else
        target_->refs_ = next_;
    if (next_)
        next_->prev_ = prev_;
    prev_ = next_ = nullptr;
    target_ = nullptr;
}

} // namespace bw
