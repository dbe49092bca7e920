/*
 * A fixed-size, non-printing marker component on the designer's workspace. Its width and height
 * stay at kSize whatever the setters are given, and the constructor clears the preview-visible
 * flag. Positions are saved as integer pLeft and pTop values. Draw paints a grey raised box with
 * the component's name under it, only on a painter-backed canvas. The component can own one
 * wrapped component.
 */
#include "report/model/TbwkDialogComponent.h"

#include "core/Numbers.h"
#include "core/PropData.h"
#include "platform/Canvas.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <limits>

namespace bw::report {

namespace {
// Clamping first keeps the double-to-int32 conversion in range; a position of 3e10, for example,
// is written as the int32 maximum.
int32_t roundedPosition(double value) {
    const double limited = std::clamp(value, double(std::numeric_limits<int32_t>::min()),
                                      double(std::numeric_limits<int32_t>::max()));
    return int32_t(bw::numbers::roundHalfEven(limited));
}
} // namespace

const ClassInfo& TbwkDialogComponent::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkDialogComponent>("TbwkDialogComponent",
                                          &TbwkReportComponent::staticClassInfo())
            .build();
    return info;
}

// The size is pinned at construction, and the preview-visible flag is cleared.
TbwkDialogComponent::TbwkDialogComponent(bw::Component* AOwner) : TbwkReportComponent(AOwner) {
    TbwkComponent::SetWidth(kSize);
    TbwkComponent::SetHeight(kSize);
    SetBehaviourFlags(BehaviourFlags() & ~csoPreviewVisible);
}

TbwkDialogComponent::~TbwkDialogComponent() = default;

void TbwkDialogComponent::SetWrappedComponent(std::unique_ptr<bw::Component> component) {
    component_ = std::move(component);
}

// Any requested width is replaced by kSize, so loading or layout cannot resize the marker.
void TbwkDialogComponent::SetWidth(double) {
    TbwkComponent::SetWidth(kSize);
}

void TbwkDialogComponent::SetHeight(double) {
    TbwkComponent::SetHeight(kSize);
}

// Positions are written rounded and read back as whole numbers, so a fractional position loses its
// fraction after a save and load.
void TbwkDialogComponent::DefineProperties(PropDataFiler& filer) {
    filer.defineProperty(
        "pLeft", [this](PropDataReader& r) { SetLeft(double(r.readInteger())); },
        [this](PropDataWriter& w) { w.writeInteger(roundedPosition(Left())); }, true);
    filer.defineProperty(
        "pTop", [this](PropDataReader& r) { SetTop(double(r.readInteger())); },
        [this](PropDataWriter& w) { w.writeInteger(roundedPosition(Top())); }, true);
}

void TbwkDialogComponent::Draw(bw::platform::Canvas& target, double scaleX, double scaleY,
                               double offsetX, double offsetY) {
    // A mark of the designer's workspace, drawn on its painter only (never in a PDF).
    if (!target.hasPainter())
        return;
    QPainter& canvas = target.painter();
    // The box follows the target's scale and offset, so its drawn size is kSize times each scale
    // factor.
    const QRectF box(offsetX + Left() * scaleX, offsetY + Top() * scaleY, kSize * scaleX,
                     kSize * scaleY);
    canvas.save();
    canvas.fillRect(box, QColor(0xC0, 0xC0, 0xC0));
    canvas.setPen(Qt::white); // raised: light top-left edges, dark bottom-right edges
    canvas.drawLine(box.topLeft(), box.topRight());
    canvas.drawLine(box.topLeft(), box.bottomLeft());
    canvas.setPen(QColor(0x80, 0x80, 0x80));
    canvas.drawLine(box.bottomLeft(), box.bottomRight());
    canvas.drawLine(box.topRight(), box.bottomRight());
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    canvas.setFont(font);
    canvas.setPen(Qt::black);
    // The name is centred in a 200-unit-wide strip that starts 2 units below the box.
    const QRectF label(box.center().x() - 100, box.bottom() + 2, 200, 20);
    canvas.drawText(label, Qt::AlignHCenter | Qt::AlignTop, Name());
    canvas.restore();
}

} // namespace bw::report
