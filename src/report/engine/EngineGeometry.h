#pragma once

#include "core/Numbers.h"
#include "report/model/TbwkComponent.h"

// Where objects stand against each other while the engine places and splits them. Two edges
// closer than the length tolerance touch, they do not overlap.
namespace bw::report::engine {

struct Span {
    double left, top, right, bottom;
};

// On the page (the absolute position).
inline Span spanOf(const TbwkComponent& object) {
    return {object.AbsLeft(), object.AbsTop(), object.AbsLeft() + object.Width(),
            object.AbsTop() + object.Height()};
}

// In the object's own parent.
inline Span localSpanOf(const TbwkComponent& object) {
    return {object.Left(), object.Top(), object.Left() + object.Width(),
            object.Top() + object.Height()};
}

inline bool overlapsHorizontally(const Span& a, const Span& b) {
    return b.left < a.right - numbers::lengthTolerance &&
           b.right > a.left + numbers::lengthTolerance;
}

inline bool overlapsVertically(const Span& a, const Span& b) {
    return b.top < a.bottom - numbers::lengthTolerance &&
           b.bottom > a.top + numbers::lengthTolerance;
}

// Whether inner lies horizontally within outer.
inline bool liesHorizontallyWithin(const Span& inner, const Span& outer) {
    return inner.left >= outer.left - numbers::lengthTolerance &&
           inner.right <= outer.right + numbers::lengthTolerance;
}

} // namespace bw::report::engine
