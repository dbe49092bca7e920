#pragma once

#include "report/views/BarcodeSymbol.h"
#include "report/views/TbwkView.h"

namespace bw::report {

// A barcode or two-dimensional symbol (QR, Data Matrix, PDF417) encoded by libzint and drawn
// as filled shapes through the canvas, so bars are exact on every device: each module edge is
// rounded to the device pixel from its own position on the page, never from the width of the
// bar before it.
//
// The value is Text, whose bracketed expressions are evaluated while the object is printed,
// or the field DataField of DataSet. Color draws the bars and the human-readable line (in the
// object's font) and BackColor fills the box behind them; the frame and the hatch brush are
// every view's. A module is Zoom pixels wide; linear symbols stretch their bars over the
// height the box leaves them, two-dimensional ones keep square modules. Rotation turns the
// symbol counter-clockwise in quarter turns. With AutoSize the box takes the symbol's size
// (linear symbols keep their bar height).
//
// A value the type cannot encode draws an error mark (a red cross over the box) and adds one
// line to the report's errors naming the object and the encoder's reason.
class TbwkBarCodeView : public TbwkView {
    BW_DECLARE_CLASS

public:
    explicit TbwkBarCodeView(bw::Component* AOwner = nullptr);

    QString Text;
    TbwkBarCodeType BarType = bcCode128;
    bool CalcCheckSum = true;
    bool ShowText = true;
    bool AutoSize = false;
    int BackColor = 0xFFFFFF;
    TbwkQRLevel QRLevel = qrLevelM;

    int Rotation() const { return rotation_; }
    // Any angle is taken to the nearest quarter turn, modulo 360.
    void SetRotation(int degrees);
    double Zoom() const { return zoom_; }
    // Kept between kMinZoom and kMaxZoom; a value that is no number is 1.
    void SetZoom(double zoom);
    static constexpr double kMinZoom = 0.1, kMaxZoom = 100;

    // What would be encoded now: the text (in the designer a sample of the type while the text
    // is an expression or a field), the type and its options.
    TbwkBarCodeRequest Request() const;
    // The symbol of Request(), encoded (or its error).
    TbwkBarCodeSymbol Symbol() const;
    // The box's size that fits the symbol in report pixels (width, height); linear symbols
    // keep the height they have.
    QSizeF SymbolSize() const;
    // Sizes the box to the symbol when AutoSize is set.
    void ApplyAutoSize();

    void Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY, double offsetX,
              double offsetY) override;
    void BeforePrint() override;
    // The value from the field or the expanded text; a value that cannot be encoded adds its
    // error line; then AutoSize.
    void GetData() override;
    void AfterPrint() override;
    QString GetDescription() const override;
    // The view's list, then what differs of the barcode's own settings and its text (the
    // value it showed when printed).
    QByteArray GetDiff(const TbwkComponent* reference) override;

protected:
    // A new object from the palette shows a sample value of its type.
    void DesignCreated(int variant) override;

private:
    void drawSymbol(const TbwkBarCodeSymbol& symbol);
    void drawHumanReadable(const QString& text, double symbolWidth, double baseline);
    void drawErrorMark();
    // The height of the human-readable line in report pixels (0 when hidden or 2-D).
    double textLineHeight() const;

    int rotation_ = 0;
    double zoom_ = 1;
    QString savedText_;
};

} // namespace bw::report
