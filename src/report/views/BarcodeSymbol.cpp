/*
 * Encodes barcode requests with libzint into shapes measured in modules. A table indexed by
 * barcode type gives each type's symbologies, linearity, template name and sample value, and the
 * public lookups read that table. encode configures a zint symbol, encodes the UTF-8 value,
 * renders vector output and copies its rectangles, hexagons and circles. EncodeBarCode wraps
 * encode with a cache of recent results keyed by the whole request, so equal requests reuse one
 * encoding, failed ones included.
 */
#include "report/views/BarcodeSymbol.h"

#include "report/views/RecentResults.h"

#include <algorithm>
#include <memory>
#include <zint.h>

namespace bw::report {

namespace {

// One row per barcode type; a row's position must equal the enum value, because entryOf indexes
// the table by it.
struct TypeEntry {
    const char* name;
    int withCheck;    // libzint's symbology when the check digit is computed
    int withoutCheck; // ... when the value brings its own
    bool linear;
    const char* sample;
};

// In the order of TbwkBarCodeType.
constexpr TypeEntry kTypes[] = {
    {"bcCode128", BARCODE_CODE128, BARCODE_CODE128, true, "12345678"},
    {"bcEAN13", BARCODE_EANX, BARCODE_EANX_CHK, true, "590123412345"},
    {"bcEAN8", BARCODE_EANX, BARCODE_EANX_CHK, true, "9638507"},
    {"bcUPCA", BARCODE_UPCA, BARCODE_UPCA_CHK, true, "03600029145"},
    {"bcCode39", BARCODE_CODE39, BARCODE_CODE39, true, "12345678"},
    {"bcITF", BARCODE_C25INTER, BARCODE_C25INTER, true, "12345678"},
    {"bcQR", BARCODE_QRCODE, BARCODE_QRCODE, false, "12345678"},
    {"bcDataMatrix", BARCODE_DATAMATRIX, BARCODE_DATAMATRIX, false, "12345678"},
    {"bcPDF417", BARCODE_PDF417, BARCODE_PDF417, false, "12345678"},
    {"bcUPCE", BARCODE_UPCE, BARCODE_UPCE_CHK, true, "0123456"},
    {"bcCode93", BARCODE_CODE93, BARCODE_CODE93, true, "12345678"},
    {"bcCodabar", BARCODE_CODABAR, BARCODE_CODABAR, true, "A12345678B"},
    {"bcAztec", BARCODE_AZTEC, BARCODE_AZTEC, false, "12345678"},
};
constexpr int kTypeCount = int(sizeof kTypes / sizeof kTypes[0]);

const TypeEntry& entryOf(TbwkBarCodeType type) {
    // Values outside the table map to the first row (Code 128), so every lookup finds a row.
    return kTypes[type >= 0 && type < kTypeCount ? type : 0];
}

// The height libzint gives a linear symbol's bars, in modules; the view stretches them.
constexpr float kLinearHeight = 50;

// Lets unique_ptr free the zint symbol on each of the early returns below.
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

TbwkBarCodeSymbol encode(const TbwkBarCodeRequest& request) {
    TbwkBarCodeSymbol result;
    const TypeEntry& entry = entryOf(request.type);
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        result.error = QStringLiteral("out of memory");
        return result;
    }
    zint_symbol& s = *symbol;
    // calcCheckSum picks the table column: for EAN and UPC, false selects the _CHK symbology, so
    // the value must then carry its own check digit.
    s.symbology = request.calcCheckSum ? entry.withCheck : entry.withoutCheck;
    s.input_mode = UNICODE_MODE;
    s.output_options = BARCODE_QUIET_ZONES;
    s.show_hrt = 0;
    // libzint's vector output measures 2 units per module at scale 1.
    s.scale = 0.5f;
    if (entry.linear)
        s.height = kLinearHeight;
    switch (request.type) {
    case bcCode39:
    case bcITF:
        // For Code 39 and ITF, option_2 = 1 asks libzint to append the optional check digit; 0
        // leaves it out.
        s.option_2 = request.calcCheckSum ? 1 : 0;
        break;
    case bcQR:
        // qrLevel 0..3 (L to H) becomes option_1 1..4; out-of-range values are clamped first, so 7
        // gives 4 (H) and -2 gives 1 (L).
        s.option_1 = std::clamp(int(request.qrLevel), 0, 3) + 1;
        break;
    case bcDataMatrix:
        // Restricts Data Matrix to square symbols.
        s.option_3 = DM_SQUARE;
        break;
    default:
        break;
    }
    const QByteArray data = request.value.toUtf8();
    // Checked before encoding; returning here frees the symbol through its deleter.
    if (data.isEmpty()) {
        result.error = QStringLiteral("no data to encode");
        return result;
    }
    if (data.size() > ZINT_MAX_DATA_LEN) {
        result.error = QStringLiteral("the value is too long");
        return result;
    }
    int code = ZBarcode_Encode(&s, reinterpret_cast<const unsigned char*>(data.constData()),
                               int(data.size()));
    // Warnings stay below ZINT_ERROR and still produce vector output; only errors skip it.
    if (code < ZINT_ERROR)
        code = ZBarcode_Buffer_Vector(&s, 0);
    // A missing vector counts as a failure too; with no error text, the numeric code becomes the
    // message, so the error is never empty.
    if (code >= ZINT_ERROR || !s.vector) {
        result.error = QString::fromUtf8(s.errtxt).trimmed();
        if (result.error.isEmpty())
            result.error = QStringLiteral("libzint error %1").arg(code);
        return result;
    }
    result.valid = true;
    result.width = s.vector->width;
    result.height = s.vector->height;
    for (const zint_vector_rect* r = s.vector->rectangles; r; r = r->next)
        result.bars.emplace_back(r->x, r->y, r->width, r->height);
    for (const zint_vector_hexagon* h = s.vector->hexagons; h; h = h->next)
        result.hexagons.push_back({QPointF(h->x, h->y), h->diameter, h->rotation});
    for (const zint_vector_circle* c = s.vector->circles; c; c = c->next)
        result.rings.push_back({QPointF(c->x, c->y), c->diameter, c->width, c->colour != 0});
    // s.text is the readable text with any check digit libzint added; when it is empty, the
    // request's own value stands in.
    result.humanReadable = QString::fromUtf8(reinterpret_cast<const char*>(s.text));
    if (result.humanReadable.isEmpty())
        result.humanReadable = request.value;
    return result;
}

} // namespace

const QStringList& BarCodeTypeNames() {
    static const QStringList names = [] {
        QStringList list;
        for (const TypeEntry& entry : kTypes)
            list << QString::fromLatin1(entry.name);
        return list;
    }();
    return names;
}

bool IsLinearBarCode(TbwkBarCodeType type) {
    return entryOf(type).linear;
}

QString SampleBarCodeValue(TbwkBarCodeType type) {
    return QString::fromLatin1(entryOf(type).sample);
}

TbwkBarCodeSymbol EncodeBarCode(const TbwkBarCodeRequest& request) {
    // Pages repeat the same symbols (a page redrawn, a template drawn in the designer): a few
    // recent ones are kept.
    static TbwkRecentResults<TbwkBarCodeRequest, TbwkBarCodeSymbol> recent;
    // A hit returns the stored copy. A miss encodes and stores the result, invalid ones too, so a
    // bad value is not encoded again on every page.
    if (std::optional<TbwkBarCodeSymbol> symbol = recent.find(request))
        return *std::move(symbol);
    TbwkBarCodeSymbol symbol = encode(request);
    recent.keep(request, symbol);
    return symbol;
}

} // namespace bw::report
