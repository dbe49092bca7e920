#pragma once

#include "report/model/TbwkComponent.h"

#include <QRectF>

namespace bw::platform {
class Canvas;
}

namespace bw::report {

// What every printable or runnable report object shares: script events by procedure name, the
// bounds kept around printing, the objects the engine moves down when this one grows, and
// drawing.
class TbwkReportComponent : public TbwkComponent {
    BW_DECLARE_CLASS

public:
    explicit TbwkReportComponent(bw::Component* AOwner = nullptr);

    // Names of script procedures, empty when unbound (published by the views).
    QString OnAfterData, OnAfterPrint, OnBeforePrint, OnPreviewClick, OnPreviewDblClick;
    // Filled and used by the engine; references, so a freed object simply drops out.
    QList<Ref<TbwkReportComponent>> ObjectsBelow;
    // Engine state: how much the object grew in the band being printed, and the horizontal
    // band an object of a vertical band came from.
    double Growth = 0;
    Ref<TbwkComponent> SourceBand;

    // Draws at offset + scale × position, in the canvas's device pixels.
    virtual void Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY, double offsetX,
                      double offsetY) = 0;
    // Keeps the bounds in SavedBounds.
    virtual void BeforePrint();
    // Nothing here: views fetch their data.
    virtual void GetData() {}
    // Restores the bounds kept by BeforePrint.
    virtual void AfterPrint();
    virtual QString GetComponentText() const { return QString(); }
    // (AbsLeft, AbsTop) to (AbsLeft + Width, AbsTop + Height).
    virtual QRectF GetRealBounds() const;
};

} // namespace bw::report
