#include "report/views/TbwkView.h"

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

} // namespace bw::report
