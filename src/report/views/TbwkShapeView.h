#pragma once

#include "report/views/TbwkView.h"

namespace bw::report {

enum TbwkShapeKind : int {
    skRectangle,
    skRoundRectangle,
    skEllipse,
    skTriangle,
    skDiamond,
    skDiagonal1,
    skDiagonal2
};

// A rectangle, rounded rectangle, ellipse, triangle, diamond or diagonal, outlined with the
// frame's colour, style and width and filled with the view's colour and brush style.
class TbwkShapeView : public TbwkView {
    BW_DECLARE_CLASS

public:
    explicit TbwkShapeView(bw::Component* AOwner = nullptr);

    TbwkShapeKind Shape = skRectangle;
    // Corner size of a rounded rectangle in units of 10 pixels; 0 picks a quarter of the
    // shorter side.
    int Curve = 0;

    void Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY, double offsetX,
              double offsetY) override;
    QString GetDescription() const override;
    // The view's list, then Shape when it differs.
    QByteArray GetDiff(const TbwkComponent* reference) override;
    // The designer's palette variant n is the shape kind.
    void DesignCreated(int variant) override;

private:
    void drawOutline(const TbwkDeviceBox& box);
};

} // namespace bw::report
