#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

// A barcode or two-dimensional symbol encoded by libzint, as the shapes that draw it, in
// modules (the narrowest bar's width is 1). Nothing here draws: the barcode view maps the
// shapes onto the page.
namespace bw::report {

// The symbologies a barcode view offers, in the order templates number them.
enum TbwkBarCodeType : int {
    bcCode128,
    bcEAN13,
    bcEAN8,
    bcUPCA,
    bcCode39,
    bcITF,
    bcQR,
    bcDataMatrix,
    bcPDF417,
    bcUPCE,
    bcCode93,
    bcCodabar,
    bcAztec
};
// The template names of the types, in the enumeration's order.
const QStringList& BarCodeTypeNames();
// Whether the type is a row of bars (stretched to the height it is given) rather than a
// symbol of fixed proportions.
bool IsLinearBarCode(TbwkBarCodeType type);
// A value the type accepts, shown in the designer while the real one is an expression.
QString SampleBarCodeValue(TbwkBarCodeType type);

// QR error-correction levels: about 7, 15, 25 and 30 % of the symbol may be lost.
enum TbwkQRLevel : int { qrLevelL, qrLevelM, qrLevelQ, qrLevelH };

struct TbwkBarCodeRequest {
    TbwkBarCodeType type = bcCode128;
    QString value;
    // Append the check digit where the type has an optional one (Code 39, ITF); for EAN and
    // UPC it means the value leaves the check digit out (or has it checked), without it the
    // value must bring a correct one.
    bool calcCheckSum = true;
    TbwkQRLevel qrLevel = qrLevelM;

    bool operator==(const TbwkBarCodeRequest&) const = default;
};

// An encoded symbol: its size and shapes in modules, quiet zones included, and the text a
// reader would get (with check digits), or the encoder's reason it could not be made.
struct TbwkBarCodeSymbol {
    struct Hexagon {
        QPointF centre;
        double diameter = 0;
        int rotation = 0;
    };
    struct Ring {
        QPointF centre;
        double diameter = 0; // of the line's middle
        double width = 0;    // of the line; 0 for a filled disc
        bool background = false;
    };

    bool valid = false;
    QString error;
    double width = 0, height = 0;
    std::vector<QRectF> bars;
    std::vector<Hexagon> hexagons;
    std::vector<Ring> rings;
    QString humanReadable;
};

// Encodes the request; never throws (a value the type cannot take gives an invalid symbol
// with the encoder's message). Recent results are kept, so drawing the same symbol on every
// page encodes it once.
TbwkBarCodeSymbol EncodeBarCode(const TbwkBarCodeRequest& request);

} // namespace bw::report
