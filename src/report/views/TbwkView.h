#pragma once

#include "report/model/TbwkFrame.h"
#include "report/model/TbwkReportComponent.h"

namespace bw::report {

enum TbwkShiftMode : int { smDontShift, smAlways, smWhenOverlapped };

// Base of the visible report objects placed on bands and pages: alignment in the parent,
// printability, how the engine shifts it when objects above grow, its fill colour and frame,
// hyperlink and tag texts, and a preview hint. Each subclass publishes the fill, frame and
// link properties it shows.
class TbwkView : public TbwkReportComponent {
    BW_DECLARE_CLASS

public:
    explicit TbwkView(bw::Component* AOwner = nullptr);

    TbwkAlign Align = baNone;
    int BrushStyle = 0;
    int Color = 0x1FFFFFFF;
    int Cursor = 0;
    QString DataField;
    bool Printable = true;
    TbwkShiftMode ShiftMode = smAlways;
    QString TagStr, URL, Hint;
    bool ShowHint = false;
    TbwkFrame& Frame() { return frame_; }
    const TbwkFrame& Frame() const { return frame_; }

    TbwkAlign GetAlign() const override { return Align; }

private:
    TbwkFrame frame_;
};

} // namespace bw::report
