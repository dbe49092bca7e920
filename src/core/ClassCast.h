#pragma once

#include "core/Persistent.h"
#include "core/PropertyRegistry.h"

#include <type_traits>

namespace bw {

// A downcast of a registered object through its class information: the object as T when its
// class is T or derives from it, else null. It walks the few registered parents of the object's
// class, where dynamic_cast compares mangled type names at each step of the C++ hierarchy; in
// loops over every object of every band that difference is a good part of the run. T must
// declare class information of its own (BW_DECLARE_CLASS), else the answer is that of its
// nearest registered base: debug builds check each answer against dynamic_cast.
template <class T, class From> T* ClassCast(From* object) {
    using Target = std::remove_const_t<T>;
    static_assert(std::is_base_of_v<Persistent, std::remove_const_t<From>>);
    static_assert(std::is_base_of_v<std::remove_const_t<From>, Target>);
    T* result = object && object->classInfo()->InheritsFrom(&Target::staticClassInfo())
                    ? static_cast<T*>(object)
                    : nullptr;
    Q_ASSERT(result == dynamic_cast<T*>(object));
    return result;
}

} // namespace bw
