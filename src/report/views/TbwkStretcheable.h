#pragma once

#include "report/views/TbwkView.h"

namespace bw::report {

enum TbwkStretchMode : int { smDontStretch, smActualHeight, smMaxHeight };

// A view whose height can follow its contents: the engine asks CalcHeight while stretching a
// band and walks NextPart while splitting one. Text objects give these their meaning; here the
// height is the design height and there is no second part.
class TbwkStretcheable : public TbwkView {
    BW_DECLARE_CLASS

public:
    using TbwkView::TbwkView;

    TbwkStretchMode StretchMode = smDontStretch;

    virtual double CalcHeight() { return Height(); }
    // The height of the next part of a split object; 0 when nothing is left.
    virtual double NextPart() { return 0; }
    virtual void StartParts() {}

    template <class T> static void PublishStretchMode(ClassBuilder<T>& b) {
        b.enumeration("StretchMode", "TbwkStretchMode",
                      {"smDontStretch", "smActualHeight", "smMaxHeight"},
                      &TbwkStretcheable::StretchMode, &TbwkStretcheable::StretchMode)
            .defaultValue(smDontStretch);
    }
};

} // namespace bw::report
