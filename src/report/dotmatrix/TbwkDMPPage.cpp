#include "report/dotmatrix/TbwkDMPPage.h"

#include "report/dotmatrix/DotMatrixCells.h"
#include "report/model/ReportConstants.h"

#include <algorithm>
#include <cmath>

namespace bw::report {

namespace {

// Millimetres of n cells of size cell pixels; at least one cell.
double cellsInMillimetres(double cells, double cell) {
    return std::max(1.0, cells) * cell / bw01cm;
}

} // namespace

const ClassInfo& TbwkDMPPage::staticClassInfo() {
    using P = TbwkDMPPage;
    static const ClassInfo info = [] {
        ClassBuilder<P> b("TbwkDMPPage", &TbwkReportPage::staticClassInfo());
        b.creatable<bw::Component>().addFlags(kClassDotMatrixPage);
        // Derived from FontStyle, never stored on its own.
        b.subObject("Font", &TbwkComponent::Font, &TbwkFont::staticClassInfo()).notStored();
        PublishDMPFontStyle(b, &P::FontStyle, &P::SetFontStyle);
        return b.build();
    }();
    return info;
}

TbwkDMPPage::TbwkDMPPage(bw::Component* AOwner) : TbwkReportPage(AOwner) {
    SetParentFont(false);
    applyCellFont();
}

void TbwkDMPPage::applyCellFont() {
    ApplyCellFont(*Font(), fontStyle_);
}

void TbwkDMPPage::SetFontStyle(int styles) {
    fontStyle_ = styles & kDMPFontStyleMask;
    applyCellFont();
    for (TbwkComponent* object : AllObjects())
        if (object->ParentFont())
            object->SetParentFont(true);
}

void TbwkDMPPage::SetParentFont(bool) {
    TbwkReportPage::SetParentFont(false);
}

void TbwkDMPPage::Loaded() {
    TbwkReportPage::Loaded();
    applyCellFont();
}

void TbwkDMPPage::roundPaperToCells() {
    SetSizeAndDimensions(
        PaperSize(), cellsInMillimetres(std::nearbyint(PaperWidth() * bw01cm / bw1CharX), bw1CharX),
        cellsInMillimetres(std::nearbyint(PaperHeight() * bw01cm / bw1CharY), bw1CharY));
}

void TbwkDMPPage::SetDefaults() {
    TbwkReportPage::SetDefaults();
    LeftMargin = RightMargin = bw1CharX / bw01cm;
    TopMargin = BottomMargin = bw1CharY / bw01cm;
    SetSizeAndDimensions(
        PaperSize(), cellsInMillimetres(std::trunc(PaperWidth() * bw01cm / bw1CharX), bw1CharX),
        cellsInMillimetres(std::trunc(PaperHeight() * bw01cm / bw1CharY), bw1CharY));
}

void TbwkDMPPage::SetPaperSize(int code) {
    // A template stores the paper code after the sizes: while loading, the code must not put
    // the paper table's size (rounded up to whole cells) in place of the size it was saved with.
    if (IsLoading())
        SetSizeAndDimensions(code, PaperWidth(), PaperHeight());
    else
        TbwkReportPage::SetPaperSize(code);
    roundPaperToCells();
}

void TbwkDMPPage::SetPaperWidth(double width) {
    TbwkReportPage::SetPaperWidth(width);
    roundPaperToCells();
}

void TbwkDMPPage::SetPaperHeight(double height) {
    TbwkReportPage::SetPaperHeight(height);
    roundPaperToCells();
}

} // namespace bw::report
