#pragma once

#include <QList>

namespace bw::report {
class TbwkComponent;
class TbwkPage;
} // namespace bw::report

namespace bw::designer {

// Whether stacking puts the page's views back into the bands by position, or leaves them all
// on the page (a band dragged alone with Alt).
enum class TbwkReparent { Detach, ByPosition };

// Where the bands of a page go when they are stacked.
struct TbwkBandStacking {
    double CaptionHeight = 0;   // the strip above each band (0 without captions)
    double GridY = 1;           // band tops are whole multiples of it
    double BandGap = 0;         // extra pixels between bands
    double SectionGap = 40;     // between the top, middle and bottom sections
    bool FreePlacement = false; // bands keep their tops
    double PageWidth = 0;       // inside the margins, in page units
};

// Orders the page's bands (page header, title, column header, the rest by their tops, column
// footer, summary, page footer; each band's chain of child bands right after it), stacks them
// one below the other unless placement is free, holds horizontal bands at left 0 and at the
// page's or column's width, and moves each view into the band its top lies in (ByPosition) or
// onto the page (Detach), keeping its place on the page. Equal tops keep their order. Views
// already in the right band keep their place among its children.
//
// Returns the page's objects flattened for the workspace: the bands in stacked order first, then
// every other object in tree order.
QList<bw::report::TbwkComponent*>
StackBands(bw::report::TbwkPage& page, const TbwkBandStacking& stacking, TbwkReparent reparent);

} // namespace bw::designer
