#pragma once

#include <QFlags>

namespace bw::report {

// What the template document of an object holds besides the object itself with its
// non-default properties.
enum class TbwkSaveOption {
    Children = 0x1,      // the whole subtree
    DefaultValues = 0x2, // every property, also those at their declared default
    // Every object as an element of its class, also objects that came from an ancestor template
    // (which are otherwise written as "inherited" elements): a copy that loads without the
    // ancestor.
    ClassNames = 0x4,
};
Q_DECLARE_FLAGS(TbwkSaveOptions, TbwkSaveOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TbwkSaveOptions)

} // namespace bw::report
