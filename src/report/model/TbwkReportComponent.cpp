/*
 * Registers the report component class with its one published property, keeps an object's bounds
 * across printing, and gives the object's rectangle in absolute coordinates.
 */
#include "report/model/TbwkReportComponent.h"

namespace bw::report {

const ClassInfo& TbwkReportComponent::staticClassInfo() {
    // Description is the one property every report component publishes.
    static const ClassInfo info =
        ClassBuilder<TbwkReportComponent>("TbwkReportComponent", &TbwkComponent::staticClassInfo())
            .string("Description", &TbwkComponent::Description, &TbwkComponent::SetDescription)
            .build();
    return info;
}

TbwkReportComponent::TbwkReportComponent(bw::Component* AOwner) : TbwkComponent(AOwner) {}

void TbwkReportComponent::BeforePrint() {
    // BeforePrint and AfterPrint form a pair: whatever changes the bounds between the two calls is
    // undone by AfterPrint from this copy.
    SavedBounds = {Left(), Top(), Width(), Height()};
}

void TbwkReportComponent::AfterPrint() {
    SetBounds(SavedBounds.Left, SavedBounds.Top, SavedBounds.Width, SavedBounds.Height);
}

QRectF TbwkReportComponent::GetRealBounds() const {
    // Example: AbsLeft 10, AbsTop 20, Width 50 and Height 5 give the rectangle (10, 20) to (60,
    // 25).
    const double left = AbsLeft(), top = AbsTop();
    return QRectF(QPointF(left, top), QPointF(left + Width(), top + Height()));
}

} // namespace bw::report
