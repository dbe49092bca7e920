#include "report/views/TbwkView.h"

#include "platform/Canvas.h"
#include "report/model/ReportConstants.h"
#include "report/model/TbwkReport.h"
#include "report/views/DeviceGeometry.h"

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

void TbwkView::PrepareDraw(bw::platform::Canvas& canvas, double scaleX, double scaleY,
                           double offsetX, double offsetY) {
    canvas_ = &canvas;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    offsetX_ = offsetX;
    offsetY_ = offsetY;
    const double left = AbsLeft(), top = AbsTop();
    box_.left = ToDevicePixel(offsetX + scaleX * left);
    box_.top = ToDevicePixel(offsetY + scaleY * top);
    box_.right = ToDevicePixel(offsetX + scaleX * (left + Width()));
    box_.bottom = ToDevicePixel(offsetY + scaleY * (top + Height()));
    if (frame_.DropShadow) {
        box_.right -= ToDevicePixel(scaleX * frame_.ShadowWidth);
        box_.bottom -= ToDevicePixel(scaleY * frame_.ShadowWidth);
    }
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
    QString out = text;
    qsizetype i = 0;
    while (i < out.size()) {
        if (out.at(i) != u'[') {
            ++i;
            continue;
        }
        // The matching "]", brackets nesting.
        int depth = 0;
        qsizetype end = -1;
        for (qsizetype j = i; j < out.size(); ++j) {
            if (out.at(j) == u'[')
                ++depth;
            else if (out.at(j) == u']' && --depth == 0) {
                end = j;
                break;
            }
        }
        if (end < 0)
            break;
        const QString value = report->Calc(out.mid(i + 1, end - i - 1)).toWideString();
        out.replace(i, end - i + 1, value);
        i += value.size();
    }
    return out;
}

} // namespace bw::report
