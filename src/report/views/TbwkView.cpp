#include "report/views/TbwkView.h"

#include "platform/Canvas.h"
#include "report/model/ReportConstants.h"
#include "report/model/TbwkReport.h"
#include "report/views/DeviceGeometry.h"
#include "report/views/ExpressionText.h"

#include <algorithm>

namespace bw::report {

const ClassInfo& TbwkView::staticClassInfo() {
    using V = TbwkView;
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
                    &TbwkReportComponent::OnAfterData)
            .string("OnAfterPrint", &TbwkReportComponent::OnAfterPrint,
                    &TbwkReportComponent::OnAfterPrint)
            .string("OnBeforePrint", &TbwkReportComponent::OnBeforePrint,
                    &TbwkReportComponent::OnBeforePrint)
            .string("OnPreviewClick", &TbwkReportComponent::OnPreviewClick,
                    &TbwkReportComponent::OnPreviewClick)
            .string("OnPreviewDblClick", &TbwkReportComponent::OnPreviewDblClick,
                    &TbwkReportComponent::OnPreviewDblClick)
            .string("Hint", &V::Hint, &V::Hint)
            .boolean("ShowHint", &V::ShowHint, &V::ShowHint)
            .noDefault()
            .build();
    return info;
}

TbwkView::TbwkView(bw::Component* AOwner) : TbwkReportComponent(AOwner) {
    SetBehaviourFlags(BehaviourFlags() | csoDefaultDiff);
}

// ---- drawing ---------------------------------------------------------------------------------

void TbwkView::Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY, double offsetX,
                    double offsetY) {
    PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    PaintBackground();
    PaintFrame();
}

TbwkDeviceBox TbwkView::DeviceBoxAt(double scaleX, double scaleY, double offsetX,
                                    double offsetY) const {
    const double left = AbsLeft(), top = AbsTop();
    TbwkDeviceBox box;
    box.left = ToDevicePixel(offsetX + scaleX * left);
    box.top = ToDevicePixel(offsetY + scaleY * top);
    box.right = ToDevicePixel(offsetX + scaleX * (left + Width()));
    box.bottom = ToDevicePixel(offsetY + scaleY * (top + Height()));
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
    devFrameWidth_ = ToDevicePixel(scaleX * frame_.Width());
}

void TbwkView::PaintBackground() {
    Q_ASSERT(canvas_);
    const auto style = bw::platform::BrushStyle(std::clamp(BrushStyle, 0, 7));
    if (Color != clTransparent)
        canvas_->fillRect(box_.left, box_.top, box_.right, box_.bottom, ReportColor(Color));
    if (style >= bw::platform::BrushStyle::Horizontal) {
        // The hatch in the frame's colour over the whole box; the pen outlines it.
        const QColor frameColor = ReportColor(frame_.Color());
        canvas_->setPen(frameColor);
        canvas_->setBrush(frameColor, style);
        canvas_->rectangle(box_.left, box_.top, box_.right + 1, box_.bottom + 1);
        canvas_->setClearBrush();
    }
}

void TbwkView::PaintFrame() {
    Q_ASSERT(canvas_);
    bw::report::PaintFrame(*canvas_, frame_, box_, scaleX_, scaleY_, Color);
}

// ---- printing --------------------------------------------------------------------------------

void TbwkView::BeforePrint() {
    TbwkReportComponent::BeforePrint();
    savedTagStr_ = TagStr;
    savedURL_ = URL;
    if (auto* report = dynamic_cast<TbwkReport*>(Report()))
        report->ActiveObjectName = Name();
}

void TbwkView::GetData() {
    if (TagStr.contains(u'['))
        TagStr = ExpandExpressions(TagStr);
    if (URL.contains(u'['))
        URL = ExpandExpressions(URL);
}

void TbwkView::AfterPrint() {
    TbwkReportComponent::AfterPrint();
    TagStr = savedTagStr_;
    URL = savedURL_;
}

QString TbwkView::ExpandExpressions(const QString& text) const {
    auto* report = dynamic_cast<TbwkReport*>(Report());
    if (!report)
        return text;
    return ExpandDelimited(
        text, QStringLiteral("["), QStringLiteral("]"),
        [report](const QString& inner) { return report->Calc(inner).toWideString(); });
}

} // namespace bw::report
