/*
 * Registers the dot-matrix text object's published properties and keeps it on the cell grid. Every
 * position and size setter, and both measurements, round to whole cells. The font is always the
 * cell font with the style bits. While the object follows its parent's font on a dot-matrix page,
 * it takes the page's style; SetFontStyle ends that. PaintFrame widens the box for the frame
 * alone, and GetDiff appends FontStyle.
 */
#include "report/dotmatrix/TbwkDMPMemoView.h"

#include "report/dotmatrix/DotMatrixCells.h"
#include "report/dotmatrix/TbwkDMPPage.h"
#include "report/model/DiffList.h"
#include "report/model/ReportConstants.h"
#include "report/model/TbwkDataSet.h"
#include "report/persist/Resources.h"
#include "report/views/DeviceGeometry.h"

namespace bw::report {

const ClassInfo& TbwkDMPMemoView::staticClassInfo() {
    using D = TbwkDMPMemoView;
    using M = TbwkCustomMemoView;
    static const ClassInfo info = [] {
        ClassBuilder<D> b("TbwkDMPMemoView", &TbwkCustomMemoView::staticClassInfo());
        b.creatable<bw::Component>();
        b.boolean("AutoWidth", &M::AutoWidth, &M::AutoWidth).defaultValue(0);
        b.boolean("AllowExpressions", &M::AllowExpressions, &M::AllowExpressions).defaultValue(1);
        TbwkView::PublishData(b);
        b.subObject(
            "DisplayFormat", [](const M& m) -> const TbwkFormat& { return m.DisplayFormat(); },
            &TbwkFormat::staticClassInfo());
        b.string("ExpressionDelimiters", &M::ExpressionDelimiters, &M::ExpressionDelimiters)
            .storedWhen([](const D& m) { return m.ExpressionDelimiters != "[,]"; });
        b.reference<TbwkCustomMemoView>("FlowTo", &M::FlowTo, &M::SetFlowTo, "TbwkCustomMemoView");
        PublishDMPFontStyle(b, &D::FontStyle, &D::SetFontStyle).storedWhen([](const D& m) {
            // FontStyle is stored only when the object has its own style.
            return !m.ParentFont();
        });
        TbwkView::PublishFrame(b);
        b.enumeration("HAlign", "TbwkHAlign", {"haLeft", "haRight", "haCenter", "haBlock"},
                      &M::HAlign, &M::HAlign)
            .defaultValue(haLeft);
        b.boolean("HideZeros", &M::HideZeros, &M::HideZeros).defaultValue(0);
        TbwkComponent::PublishParentFont(b);
        b.boolean("RTLReading", &M::RTLReading, &M::RTLReading).defaultValue(0);
        TbwkStretcheable::PublishStretchMode(b);
        b.boolean("SuppressRepeated", &M::SuppressRepeated, &M::SuppressRepeated).defaultValue(0);
        b.boolean("WordWrap", &M::WordWrap, &M::WordWrap).defaultValue(1);
        b.boolean("TruncOutboundText", &D::TruncOutboundText, &D::SetTruncOutboundText)
            .defaultValue(1);
        b.enumeration("VAlign", "TbwkVAlign", {"vaTop", "vaBottom", "vaCenter"}, &M::VAlign,
                      &M::VAlign)
            .defaultValue(vaTop);
        return b.build();
    }();
    return info;
}

TbwkDMPMemoView::TbwkDMPMemoView(bw::Component* AOwner) : TbwkCustomMemoView(AOwner) {
    // The cell font is set before the parent check, so an object that does not take a page's style
    // still has it.
    applyCellFont();
    // The base took its parent's font before this class existed: a text object created on a
    // dot-matrix page takes over the page's style as well.
    if (ParentFont())
        SetParentFont(true);
}

void TbwkDMPMemoView::applyCellFont() {
    ApplyCellFont(*Font(), fontStyle_);
    // Spacing and gaps are reset every time the cell font is applied, not only at construction.
    CharSpacing = 0;
    LineSpacing = 1;
    GapX = 0;
    GapY = 0;
}

void TbwkDMPMemoView::SetFontStyle(int styles) {
    fontStyle_ = styles & kDMPFontStyleMask;
    TbwkCustomMemoView::SetParentFont(false);
    applyCellFont();
}

void TbwkDMPMemoView::SetParentFont(bool value) {
    TbwkCustomMemoView::SetParentFont(value);
    if (!value)
        return;
    // On a page of any other class the object keeps its own style and font.
    if (const auto* page = dynamic_cast<const TbwkDMPPage*>(Page())) {
        fontStyle_ = page->FontStyle();
        applyCellFont();
    }
}

// ---- the cell grid ---------------------------------------------------------------------------

void TbwkDMPMemoView::SetLeft(double value) {
    // A right-aligned object truncates its left edge, and any other rounds it: 2.6 cells gives 2
    // or 3.
    TbwkCustomMemoView::SetLeft(Align == baRight ? TruncToCells(value, bw1CharX)
                                                 : RoundToCells(value, bw1CharX));
}

void TbwkDMPMemoView::SetTop(double value) {
    TbwkCustomMemoView::SetTop(RoundToCells(value, bw1CharY));
}

void TbwkDMPMemoView::SetWidth(double value) {
    TbwkCustomMemoView::SetWidth(RoundToCells(value, bw1CharX));
}

void TbwkDMPMemoView::SetHeight(double value) {
    TbwkCustomMemoView::SetHeight(RoundToCells(value, bw1CharY));
}

double TbwkDMPMemoView::CalcHeight() {
    // The base measurement is rounded to whole cells, with halves going to even.
    return RoundToCells(TbwkCustomMemoView::CalcHeight(), bw1CharY);
}

double TbwkDMPMemoView::CalcWidth() {
    return RoundToCells(TbwkCustomMemoView::CalcWidth(), bw1CharX);
}

void TbwkDMPMemoView::PaintFrame() {
    // The cell box is restored after the frame is painted, so only the frame sees the widened box
    // and later painting uses the object's cells.
    const TbwkDeviceBox cells = box_;
    const double left = AbsLeft(), top = AbsTop();
    // Half a cell is added on each side before scaling and offset. Example: top at 3 cells with
    // height 2 gives a frame from 2.5 to 5.5 cells. Those are the middles of rows 2 and 5, the
    // same rows the text export draws the frame in.
    box_.left = ToDevicePixel((left - bw1CharX / 2) * scaleX_ + offsetX_);
    box_.top = ToDevicePixel((top - bw1CharY / 2) * scaleY_ + offsetY_);
    box_.right = ToDevicePixel((left + Width() + bw1CharX / 2) * scaleX_ + offsetX_);
    box_.bottom = ToDevicePixel((top + Height() + bw1CharY / 2) * scaleY_ + offsetY_);
    TbwkCustomMemoView::PaintFrame();
    box_ = cells;
}

// ---- prepared pages --------------------------------------------------------------------------

QByteArray TbwkDMPMemoView::GetDiff(const TbwkComponent* reference) {
    TbwkDiffList diff(reference != nullptr);
    // The style is masked again and compared against 0.
    diff.Integer("FontStyle", fontStyle_ & kDMPFontStyleMask, 0, TbwkDiffAgainst::GivenValue);
    return TbwkCustomMemoView::GetDiff(reference) + diff.Attributes();
}

QString TbwkDMPMemoView::GetDescription() const {
    return Resources().Get(QStringLiteral("obDMPText"));
}

} // namespace bw::report
