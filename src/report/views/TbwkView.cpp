/*
 * Implements the base view's published properties, its two-step drawing, the print-time handling
 * of TagStr and URL, and its part of the prepared-page diff. PrepareDraw stores the canvas, scale,
 * offset and device box in members that PaintFill and PaintFrameOver then read, so within one Draw
 * it must come first. Printing is a three-call cycle: BeforePrint saves TagStr and URL, GetData
 * replaces their bracketed expressions with values from the report's Calc, and AfterPrint puts the
 * saved design texts back. GetDiff appends the view's attributes to the base component's list,
 * with the frame and its four sides added by appendFrameDiff.
 */
#include "report/views/TbwkView.h"

#include "core/ClassCast.h"
#include "platform/Canvas.h"
#include "report/model/DiffList.h"
#include "report/model/ReportConstants.h"
#include "report/model/TbwkReport.h"
#include "report/views/DeviceGeometry.h"
#include "report/views/ExpressionText.h"

#include <algorithm>

namespace bw::report {

const ClassInfo& TbwkView::staticClassInfo() {
    using V = TbwkView;
    // Built once, on the first call. Only properties every view has are listed here; fill, frame,
    // data and link properties are added by the subclasses that show them.
    static const ClassInfo info =
        ClassBuilder<V>("TbwkView", &TbwkReportComponent::staticClassInfo())
            .addFlags(kClassView)
            .enumeration(
                "Align", "TbwkAlign",
                {"baNone", "baLeft", "baRight", "baCenter", "baWidth", "baBottom", "baClient"},
                &V::Align, &V::Align)
            .defaultValue(baNone)
            .boolean("Printable", &V::Printable, &V::Printable)
            .defaultValue(1)
            .enumeration("ShiftMode", "TbwkShiftMode",
                         {"smDontShift", "smAlways", "smWhenOverlapped"}, &V::ShiftMode,
                         &V::ShiftMode)
            .defaultValue(smAlways)
            .floating("Left", &TbwkComponent::Left, &TbwkComponent::SetLeft)
            .floating("Top", &TbwkComponent::Top, &TbwkComponent::SetTop)
            .floating("Width", &TbwkComponent::Width, &TbwkComponent::SetWidth)
            .floating("Height", &TbwkComponent::Height, &TbwkComponent::SetHeight)
            .integer("GroupIndex", &TbwkComponent::GroupIndex, &TbwkComponent::SetGroupIndex)
            .defaultValue(0)
            .set("Restrictions", "TbwkRestrictions",
                 {"rfDontModify", "rfDontSize", "rfDontMove", "rfDontDelete", "rfDontEdit"},
                 &TbwkComponent::Restrictions, &TbwkComponent::SetRestrictions)
            .defaultValue(0)
            .boolean("Visible", &TbwkComponent::Visible, &TbwkComponent::SetVisible)
            .defaultValue(1)
            .string("OnAfterData", &TbwkReportComponent::OnAfterData,
                    &TbwkReportComponent::OnAfterData, "TbwkNotifyEvent")
            .string("OnAfterPrint", &TbwkReportComponent::OnAfterPrint,
                    &TbwkReportComponent::OnAfterPrint, "TbwkNotifyEvent")
            .string("OnBeforePrint", &TbwkReportComponent::OnBeforePrint,
                    &TbwkReportComponent::OnBeforePrint, "TbwkNotifyEvent")
            .string("OnPreviewClick", &TbwkReportComponent::OnPreviewClick,
                    &TbwkReportComponent::OnPreviewClick, "TbwkPreviewClickEvent")
            .string("OnPreviewDblClick", &TbwkReportComponent::OnPreviewDblClick,
                    &TbwkReportComponent::OnPreviewDblClick, "TbwkPreviewClickEvent")
            .string("Hint", &V::Hint, &V::Hint)
            .boolean("ShowHint", &V::ShowHint, &V::ShowHint)
            .noDefault()
            .build();
    return info;
}

TbwkView::TbwkView(bw::Component* AOwner) : TbwkReportComponent(AOwner) {
    // Every view adds csoDefaultDiff to the flags set by the base constructor.
    SetBehaviourFlags(BehaviourFlags() | csoDefaultDiff);
}

// ---- drawing ---------------------------------------------------------------------------------

void TbwkView::Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY, double offsetX,
                    double offsetY) {
    // PrepareDraw must come first because both paint steps read the box and canvas it stores; the
    // background comes before the frame so that the frame is drawn over the fill.
    PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    PaintBackground();
    PaintFrame();
}

TbwkDeviceBox TbwkView::DeviceBoxAt(double scaleX, double scaleY, double offsetX,
                                    double offsetY) const {
    // Right and bottom are rounded from left + Width and top + Height, not from the rounded left
    // plus a rounded width. So a view starting exactly where this one ends gets the same pixel
    // column. Example: AbsLeft 10, Width 50, scaleX 2, offsetX 5 gives left 25 and right 125.
    const double left = AbsLeft(), top = AbsTop();
    TbwkDeviceBox box;
    box.left = ToDevicePixel(offsetX + scaleX * left);
    box.top = ToDevicePixel(offsetY + scaleY * top);
    box.right = ToDevicePixel(offsetX + scaleX * (left + Width()));
    box.bottom = ToDevicePixel(offsetY + scaleY * (top + Height()));
    // The shadow is taken from the right and bottom only. With ShadowWidth 4 and scaleX 2, the
    // right edge of the example moves from 125 to 117.
    if (frame_.DropShadow) {
        box.right -= ToDevicePixel(scaleX * frame_.ShadowWidth);
        box.bottom -= ToDevicePixel(scaleY * frame_.ShadowWidth);
    }
    return box;
}

void TbwkView::PrepareDraw(bw::platform::Canvas& canvas, double scaleX, double scaleY,
                           double offsetX, double offsetY) {
    canvas_ = &canvas;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    offsetX_ = offsetX;
    offsetY_ = offsetY;
    box_ = DeviceBoxAt(scaleX, scaleY, offsetX, offsetY);
    // The frame width uses the horizontal scale for every side.
    devFrameWidth_ = ToDevicePixel(scaleX * frame_.Width());
}

void TbwkView::PaintBackground() {
    PaintFill(Color);
}

void TbwkView::PaintFill(int fillColor) {
    Q_ASSERT(canvas_);
    // A stored value outside 0..7 maps to the nearest end: -3 becomes bsSolid and 12 becomes
    // bsDiagCross.
    const auto style = bw::platform::BrushStyle(std::clamp(BrushStyle, 0, 7));
    // A transparent colour skips the fill, so a transparent view with bsSolid or bsClear draws
    // nothing here.
    if (fillColor != clTransparent)
        canvas_->fillRect(box_.left, box_.top, box_.right, box_.bottom, ReportColor(fillColor));
    // The styles from bsHorizontal on are hatches; bsSolid and bsClear add nothing over the fill.
    if (style >= bw::platform::BrushStyle::Horizontal) {
        // The hatch in the frame's colour over the whole box; the pen outlines it.
        const QColor frameColor = ReportColor(frame_.Color());
        canvas_->setPen(frameColor);
        canvas_->setBrush(frameColor, style);
        canvas_->rectangle(box_.left, box_.top, box_.right + 1, box_.bottom + 1);
        // Clears the brush so that later drawing on the same canvas is not hatched.
        canvas_->setClearBrush();
    }
}

void TbwkView::PaintFrame() {
    PaintFrameOver(Color);
}

void TbwkView::PaintFrameOver(int fillColor) {
    Q_ASSERT(canvas_);
    // Uses the scale PrepareDraw stored; the assert catches a call without it.
    bw::report::PaintFrame(*canvas_, frame_, box_, scaleX_, scaleY_, fillColor);
}

// ---- printing --------------------------------------------------------------------------------

void TbwkView::BeforePrint() {
    // The base's own step runs before the texts are saved.
    TbwkReportComponent::BeforePrint();
    savedTagStr_ = TagStr;
    savedURL_ = URL;
    // When the owning report is not a TbwkReport, no current object is set.
    if (auto* report = ClassCast<TbwkReport>(Report()))
        report->ActiveObjectName = Name();
}

void TbwkView::GetData() {
    // Text without a '[' is left alone. The expansion overwrites the live field, which is why
    // BeforePrint saved it.
    if (TagStr.contains(u'['))
        TagStr = ExpandExpressions(TagStr);
    if (URL.contains(u'['))
        URL = ExpandExpressions(URL);
}

void TbwkView::AfterPrint() {
    TbwkReportComponent::AfterPrint();
    // Without this restore, the next print would start from values already substituted in. For
    // example, a TagStr of "[Page]" that became "3" would stay "3" for every later record.
    TagStr = savedTagStr_;
    URL = savedURL_;
}

// ---- prepared pages --------------------------------------------------------------------------

namespace {

// Reading a frame-wide Color, Style or Width sets all four sides. So when that attribute is
// written, each side is compared with the frame's value and only a side that differs needs its own
// entry. When it is not written, each side is compared with the reference's side.
void appendFrameDiff(TbwkDiffList& diff, const TbwkFrame& frame, const TbwkFrame* reference) {
    // Without a reference the frame's own attributes are all written (whatever they are
    // compared with), and so the sides are compared with them.
    const TbwkFrame& r = reference ? *reference : frame;
    // The result tells whether the attribute was written; it decides what the sides are compared
    // with below.
    const bool color = diff.Integer("Frame.Color", frame.Color(), r.Color());
    diff.Boolean("Frame.DropShadow", frame.DropShadow, r.DropShadow);
    diff.Integer("Frame.ShadowColor", frame.ShadowColor, r.ShadowColor);
    diff.Number("Frame.ShadowWidth", frame.ShadowWidth, r.ShadowWidth);
    const bool style = diff.Integer("Frame.Style", frame.Style(), r.Style());
    diff.Integer("Frame.Typ", frame.Typ, r.Typ);
    const bool width = diff.Number("Frame.Width", frame.Width(), r.Width());

    // One row per side, in the written order left, top, right, bottom, so a single loop writes all
    // three attributes of each side.
    const struct {
        const char *color, *style, *width;
        const TbwkFrameLine& line;
        const TbwkFrameLine& was;
    } sides[] = {
        {"Frame.LeftLine.Color", "Frame.LeftLine.Style", "Frame.LeftLine.Width", frame.LeftLine(),
         r.LeftLine()},
        {"Frame.TopLine.Color", "Frame.TopLine.Style", "Frame.TopLine.Width", frame.TopLine(),
         r.TopLine()},
        {"Frame.RightLine.Color", "Frame.RightLine.Style", "Frame.RightLine.Width",
         frame.RightLine(), r.RightLine()},
        {"Frame.BottomLine.Color", "Frame.BottomLine.Style", "Frame.BottomLine.Width",
         frame.BottomLine(), r.BottomLine()},
    };
    constexpr auto given = TbwkDiffAgainst::GivenValue;
    for (const auto& side : sides) {
        // Example with a reference whose frame Color equals this one's: color is false, so a left
        // line changed from the reference's left line is written on its own.
        diff.Integer(side.color, side.line.Color, color ? frame.Color() : side.was.Color, given);
        diff.Integer(side.style, side.line.Style, style ? frame.Style() : side.was.Style, given);
        diff.Number(side.width, side.line.Width, width ? frame.Width() : side.was.Width, given);
    }
}

} // namespace

QByteArray TbwkView::GetDiff(const TbwkComponent* reference) {
    const QByteArray base = TbwkReportComponent::GetDiff(reference);
    const auto* r = ClassCast<const TbwkView>(reference);
    // Comparing a view with a component of another kind is not expected.
    Q_ASSERT(r || !reference); // a copy is compared with the object it was copied from
    // The list is told whether a reference exists; without one, the values after each name are the
    // defaults that match the members' initial values.
    TbwkDiffList diff(r != nullptr);
    diff.Integer("BrushStyle", BrushStyle, r ? r->BrushStyle : 0);
    diff.Integer("Align", Align, r ? r->Align : baNone);
    diff.Integer("Color", Color, r ? r->Color : clTransparent);
    appendFrameDiff(diff, frame_, r ? &r->frame_ : nullptr);
    diff.Integer("Cursor", Cursor, r ? r->Cursor : 0);
    diff.Boolean("Printable", Printable, r ? r->Printable : true);
    diff.Text("TagStr", TagStr, r ? r->TagStr : QString());
    diff.Text("URL", URL, r ? r->URL : QString());
    // The base component's attributes come first, then the view's.
    return base + diff.Attributes();
}

QString TbwkView::ExpandExpressions(const QString& text) const {
    auto* report = ClassCast<TbwkReport>(Report());
    // Without a TbwkReport there is nothing to evaluate with, so the text is returned as it is.
    if (!report)
        return text;
    return ExpandDelimited(
        text, QStringLiteral("["), QStringLiteral("]"),
        [report](const QString& inner) { return report->Calc(inner).toWideString(); });
}

} // namespace bw::report
