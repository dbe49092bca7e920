/*
 * Lays out a designer page's bands. They are ordered top to bottom, stacked on a grid with gaps
 * between sections, and pinned to the left at page or column width; views then move into the band
 * they overlap. orderBands sorts bands by kind and position, placing each parent band before its
 * chain of child bands, with a top, middle or bottom section. StackBands returns the bands in
 * stacked order, then the page's other objects.
 */
#include "designer/workspace/BandStacking.h"

#include "core/Numbers.h"
#include "report/model/ReportClassFlags.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkPage.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace bw::designer {

using namespace bw::report;
using bw::numbers::bw01cm;
using bw::numbers::roundTo8Decimals;

namespace {

enum class Section { Top, Middle, Bottom };

template <class T> bool is(const TbwkComponent* c) {
    return dynamic_cast<const T*>(c) != nullptr;
}

// Fixed keys put header kinds first and footer kinds last, while other bands sort by their
// absolute Top. With TitleBeforeHeader the title gets 0 and the page header 0.01; otherwise it is
// the reverse.
double sortKey(const TbwkBand* band, bool titleBeforeHeader) {
    if (is<TbwkPageHeader>(band))
        return titleBeforeHeader ? 0.01 : 0;
    if (is<TbwkReportTitle>(band))
        return titleBeforeHeader ? 0 : 0.01;
    if (is<TbwkColumnHeader>(band))
        return 0.02;
    if (is<TbwkColumnFooter>(band))
        return 99999;
    if (is<TbwkReportSummary>(band))
        return 100000;
    if (is<TbwkPageFooter>(band))
        return 100001;
    return std::fabs(band->Top());
}

Section ownSection(const TbwkBand* band) {
    if (is<TbwkPageHeader>(band) || is<TbwkReportTitle>(band) || is<TbwkColumnHeader>(band))
        return Section::Top;
    if (is<TbwkPageFooter>(band) || is<TbwkReportSummary>(band) || is<TbwkColumnFooter>(band))
        return Section::Bottom;
    return Section::Middle;
}

// Bands that take the column width on a page with several columns.
bool followsColumns(const TbwkBand* band) {
    return is<TbwkHeader>(band) || is<TbwkFooter>(band) || is<TbwkDataBand>(band) ||
           is<TbwkGroupHeader>(band) || is<TbwkGroupFooter>(band) || is<TbwkChild>(band) ||
           is<TbwkColumnHeader>(band) || is<TbwkColumnFooter>(band);
}

// Calls the setter only when sameLength says the values differ, so unchanged lengths are not
// rewritten.
void setIfChanged(double current, double wanted, void (TbwkComponent::*set)(double),
                  TbwkComponent* object) {
    if (!bw::numbers::sameLength(current, wanted))
        (object->*set)(wanted);
}

// The bands in stacked order, each with the section it belongs to.
struct OrderedBand {
    TbwkBand* band;
    Section section;
};

QList<OrderedBand> orderBands(const TbwkPage& page) {
    const auto* reportPage = dynamic_cast<const TbwkReportPage*>(&page);
    const bool titleFirst = !reportPage || reportPage->TitleBeforeHeader;
    QList<TbwkBand*> bands;
    QSet<const TbwkBand*> children;
    for (TbwkComponent* c : page.Objects()) {
        if (auto* band = dynamic_cast<TbwkBand*>(c)) {
            bands.append(band);
            if (band->Child())
                children.insert(band->Child());
        }
    }
    // Keys are compared at the two decimals they were always compared at; equal keys keep
    // their order.
    const auto key = [&](const TbwkBand* b) { return std::round(sortKey(b, titleFirst) * 100); };
    // Example with the title first: title key 0, page header 1, column header 2, a data band at
    // Top 1.5 gets 150, and the page footer gets 10000100.
    std::stable_sort(bands.begin(), bands.end(),
                     [&](const TbwkBand* a, const TbwkBand* b) { return key(a) < key(b); });

    QList<OrderedBand> ordered;
    QSet<const TbwkBand*> placed;
    const auto place = [&](TbwkBand* band, Section section) {
        // A chain that ends on a band placed already (or elsewhere on another page) stops.
        for (; band && !placed.contains(band) && band->Parent() == &page; band = band->Child()) {
            placed.insert(band);
            ordered.append({band, section});
        }
    };
    // Chain heads come first, so each child band follows its parent and takes the parent's
    // section.
    for (TbwkBand* band : bands) {
        if (!children.contains(band))
            place(band, ownSection(band));
    }
    // Child bands whose parent band is not on the page stand on their own.
    for (TbwkBand* band : bands)
        place(band, ownSection(band));
    return ordered;
}

// The first band starts at CaptionHeight; each later one starts below the previous band's bottom
// plus caption and gap, snapped to GridY with half-even rounding. Example: Top 20, Height 40,
// caption 20, gap 4 and grid 8 give 84 / 8 = 10.5, rounded to 10, so Top 80.
void stackTops(const QList<OrderedBand>& ordered, const TbwkBandStacking& s) {
    const OrderedBand* previous = nullptr;
    for (const OrderedBand& item : ordered) {
        // Vertical bands are skipped and never become previous, so the next band stacks under the
        // last horizontal one.
        if (item.band->Vertical)
            continue;
        double top = s.CaptionHeight;
        if (previous) {
            const TbwkBand* p = previous->band;
            top = (p->Top() + p->Height() + s.CaptionHeight + s.BandGap) / s.GridY;
            top = double(bw::numbers::roundHalfEven(top)) * s.GridY;
            // SectionGap is added when leaving the top section or entering the bottom section.
            if ((previous->section == Section::Top && item.section != Section::Top) ||
                (item.section == Section::Bottom && previous->section != Section::Bottom))
                top += s.SectionGap;
        }
        setIfChanged(item.band->Top(), roundTo8Decimals(top), &TbwkComponent::SetTop, item.band);
        previous = &item;
    }
}

// Vertical bands keep their Left and Width and only get Top 0. Other bands move to Left 0 and take
// the column width on multi-column report pages, else pageWidth; a width of zero or less leaves
// the band's width alone.
void holdBands(const QList<OrderedBand>& ordered, const TbwkPage& page, double pageWidth) {
    const auto* reportPage = dynamic_cast<const TbwkReportPage*>(&page);
    const bool columns = reportPage && reportPage->Columns() > 1;
    for (const OrderedBand& item : ordered) {
        TbwkBand* band = item.band;
        if (band->Vertical) {
            setIfChanged(band->Top(), 0, &TbwkComponent::SetTop, band);
            continue;
        }
        setIfChanged(band->Left(), 0, &TbwkComponent::SetLeft, band);
        const double width = columns && followsColumns(band)
                                 ? roundTo8Decimals(reportPage->ColumnWidth * bw01cm)
                                 : pageWidth;
        if (width > 0)
            setIfChanged(band->Width(), width, &TbwkComponent::SetWidth, band);
    }
}

// Moves object to parent keeping its place on the page.
void moveTo(TbwkComponent* object, TbwkComponent* parent) {
    // AbsLeft and AbsTop are read before SetParent so the old absolute place can be rebuilt
    // relative to the new parent; a page counts as origin 0.
    if (object->Parent() == parent)
        return;
    const double left = object->AbsLeft(), top = object->AbsTop();
    const bool onPage = parent->classInfo()->Flags & kClassPage;
    const double parentLeft = onPage ? 0 : parent->AbsLeft();
    const double parentTop = onPage ? 0 : parent->AbsTop();
    object->SetParent(parent);
    object->SetLeft(roundTo8Decimals(left - parentLeft));
    object->SetTop(roundTo8Decimals(top - parentTop));
}

void reparentViews(TbwkPage& page, const QList<OrderedBand>& ordered, TbwkReparent reparent) {
    QList<TbwkComponent*> loose;
    for (TbwkComponent* c : page.Objects()) {
        // Collects the views held by bands and the views lying directly on the page; all of them
        // are reassigned below.
        if (is<TbwkBand>(c)) {
            for (TbwkComponent* child : c->Objects())
                loose.append(child);
        } else if (c->classInfo()->Flags & kClassView) {
            loose.append(c);
        }
    }
    for (TbwkComponent* object : loose) {
        TbwkComponent* target = &page;
        // ByPosition picks the first stacked horizontal band whose vertical span holds the view's
        // top, within lengthTolerance. Views outside every band, and all views in any other mode,
        // go onto the page.
        if (reparent == TbwkReparent::ByPosition) {
            const double top = object->AbsTop();
            for (const OrderedBand& item : ordered) {
                const TbwkBand* band = item.band;
                if (!band->Vertical && top >= band->Top() - bw::numbers::lengthTolerance &&
                    top <= band->Top() + band->Height() + bw::numbers::lengthTolerance) {
                    target = item.band;
                    break;
                }
            }
        }
        moveTo(object, target);
    }
}

} // namespace

QList<TbwkComponent*> StackBands(TbwkPage& page, const TbwkBandStacking& stacking,
                                 TbwkReparent reparent) {
    const QList<OrderedBand> ordered = orderBands(page);
    // Tops are restacked only when free placement is off and GridY is positive, which also keeps
    // the division in stackTops away from zero.
    if (!stacking.FreePlacement && stacking.GridY > 0)
        stackTops(ordered, stacking);
    holdBands(ordered, page, stacking.PageWidth);
    // Dialog pages and the data page have no bands to put objects into.
    if (!(page.classInfo()->Flags & (kClassDialogPage | kClassDataPage)))
        reparentViews(page, ordered, reparent);

    QList<TbwkComponent*> objects;
    for (const OrderedBand& item : ordered)
        objects.append(item.band);
    for (TbwkComponent* c : page.AllObjects()) {
        if (!is<TbwkBand>(c))
            objects.append(c);
    }
    return objects;
}

} // namespace bw::designer
