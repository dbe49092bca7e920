/*
 * Registers the dot-matrix line, keeps its position in cell middles and its width in whole cells,
 * and holds its style bits. While the line follows its parent's font on a dot-matrix page, it
 * takes the page's style. Setting a style directly ends that. Prepared pages get FontStyle after
 * the base line's diff.
 */
#include "report/dotmatrix/TbwkDMPLineView.h"

#include "report/dotmatrix/DotMatrixCells.h"
#include "report/dotmatrix/TbwkDMPPage.h"
#include "report/model/DiffList.h"
#include "report/model/ReportConstants.h"
#include "report/persist/Resources.h"

namespace bw::report {

const ClassInfo& TbwkDMPLineView::staticClassInfo() {
    using D = TbwkDMPLineView;
    static const ClassInfo info = [] {
        ClassBuilder<D> b("TbwkDMPLineView", &TbwkCustomLineView::staticClassInfo());
        b.creatable<bw::Component>();
        // FontStyle is stored only when the line has its own style rather than its parent's.
        PublishDMPFontStyle(b, &D::FontStyle, &D::SetFontStyle).storedWhen([](const D& l) {
            return !l.ParentFont();
        });
        TbwkComponent::PublishParentFont(b);
        return b.build();
    }();
    return info;
}

TbwkDMPLineView::TbwkDMPLineView(bw::Component* AOwner) : TbwkCustomLineView(AOwner) {
    if (ParentFont())
        SetParentFont(true); // the base took the parent's font before this class existed
}

void TbwkDMPLineView::SetFontStyle(int styles) {
    fontStyle_ = styles & kDMPFontStyleMask;
    TbwkCustomLineView::SetParentFont(false);
}

void TbwkDMPLineView::SetParentFont(bool value) {
    TbwkCustomLineView::SetParentFont(value);
    if (!value)
        return;
    // On a page of any other class the line keeps its own style.
    if (const auto* page = dynamic_cast<const TbwkDMPPage*>(Page()))
        fontStyle_ = page->FontStyle();
}

void TbwkDMPLineView::SetLeft(double value) {
    double left;
    // Example with a cell of width c: 2.3c becomes 2.5c, the middle of the cell it starts in.
    // Right-aligned, 2.3c rounds to 2c and becomes 1.5c. A negative -2.3c becomes -2.5c.
    if (value < 0)
        left = TruncToCells(value, bw1CharX) - bw1CharX / 2;
    else if (Align == baRight)
        left = RoundToCells(value, bw1CharX) - bw1CharX / 2;
    else
        left = TruncToCells(value, bw1CharX) + bw1CharX / 2;
    TbwkCustomLineView::SetLeft(left);
}

void TbwkDMPLineView::SetTop(double value) {
    TbwkCustomLineView::SetTop(TruncToCells(value, bw1CharY) + bw1CharY / 2);
}

void TbwkDMPLineView::SetWidth(double value) {
    // A full-width line is cut down to whole cells; any other line is rounded.
    TbwkCustomLineView::SetWidth(Align == baWidth ? TruncToCells(value, bw1CharX)
                                                  : RoundToCells(value, bw1CharX));
}

QByteArray TbwkDMPLineView::GetDiff(const TbwkComponent* reference) {
    TbwkDiffList diff(reference != nullptr);
    diff.Integer("FontStyle", fontStyle_ & kDMPFontStyleMask, 0, TbwkDiffAgainst::GivenValue);
    return TbwkCustomLineView::GetDiff(reference) + diff.Attributes();
}

QString TbwkDMPLineView::GetDescription() const {
    return Resources().Get(QStringLiteral("obDMPLine"));
}

} // namespace bw::report
