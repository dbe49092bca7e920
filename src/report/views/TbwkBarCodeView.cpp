/*
 * Draws a barcode or two-dimensional symbol from a value and keeps the report's printing cycle
 * around it. Request() gathers the text, type and options; Symbol() encodes them, and SymbolSize,
 * ApplyAutoSize, GetData and Draw each encode again rather than keep a result. While printing,
 * BeforePrint saves Text, GetData swaps in the record's or expression's value, reports an encoding
 * error and sizes the box, and AfterPrint puts the saved text back. Draw fills the box, draws the
 * bars, hexagons and rings through one device mapping that turns and rounds every point, then the
 * human-readable line, or a red cross when encoding fails.
 */
#include "report/views/TbwkBarCodeView.h"

#include "core/ClassCast.h"
#include "core/Numbers.h"
#include "platform/Canvas.h"
#include "platform/LayoutFont.h"
#include "report/model/DiffList.h"
#include "report/model/ReportConstants.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkReport.h"
#include "report/persist/Resources.h"
#include "report/views/DeviceGeometry.h"
#include "report/views/RecentResults.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>

namespace bw::report {

const ClassInfo& TbwkBarCodeView::staticClassInfo() {
    using B = TbwkBarCodeView;
    // Built once, on the first call, and shared by every caller afterwards; C++ makes that first
    // initialisation safe across threads.
    static const ClassInfo info = [] {
        ClassBuilder<B> b("TbwkBarCodeView", &TbwkView::staticClassInfo());
        b.creatable<bw::Component>();
        b.boolean("AutoSize", &B::AutoSize, &B::AutoSize).defaultValue(0);
        b.integer("BackColor", &B::BackColor, &B::BackColor, "TColor").defaultValue(0xFFFFFF);
        b.enumeration("BarType", "TbwkBarCodeType", BarCodeTypeNames(), &B::BarType, &B::BarType)
            .defaultValue(bcCode128);
        PublishBrushStyle(b);
        b.boolean("CalcCheckSum", &B::CalcCheckSum, &B::CalcCheckSum).defaultValue(1);
        PublishColor(b, 0);
        PublishCursor(b);
        PublishData(b);
        PublishFont(b);
        PublishFrame(b);
        PublishParentFont(b);
        b.enumeration("QRLevel", "TbwkQRLevel", {"qrLevelL", "qrLevelM", "qrLevelQ", "qrLevelH"},
                      &B::QRLevel, &B::QRLevel)
            .defaultValue(qrLevelM);
        b.integer("Rotation", &B::Rotation, &B::SetRotation).defaultValue(0);
        b.boolean("ShowText", &B::ShowText, &B::ShowText).defaultValue(1);
        PublishTag(b);
        b.string("Text", &B::Text, &B::Text);
        PublishURL(b);
        // Zoom is written to the stream only when it differs from 1, so a default zoom leaves no
        // attribute.
        b.floating("Zoom", &B::Zoom, &B::SetZoom).storedWhen([](const B& v) {
            return v.Zoom() != 1;
        });
        return b.build();
    }();
    return info;
}

TbwkBarCodeView::TbwkBarCodeView(bw::Component* AOwner) : TbwkView(AOwner) {
    SetBehaviourFlags(BehaviourFlags() & ~csoDefaultDiff);
    Color = 0; // the bars; BackColor fills the box
}

QByteArray TbwkBarCodeView::GetDiff(const TbwkComponent* reference) {
    const QByteArray view = TbwkView::GetDiff(reference);
    const auto* r = ClassCast<const TbwkBarCodeView>(reference);
    Q_ASSERT(r || !reference); // a copy is compared with the object it was copied from
    // Without a reference every attribute is written, whatever it is compared with.
    const TbwkBarCodeView& was = r ? *r : *this;
    TbwkDiffList diff(r != nullptr);
    diff.Integer("BackColor", BackColor, was.BackColor);
    diff.Integer("BarType", BarType, was.BarType);
    diff.Boolean("CalcCheckSum", CalcCheckSum, was.CalcCheckSum);
    diff.Integer("QRLevel", QRLevel, was.QRLevel);
    // The stored fields are compared directly, so the values being compared are the ones the
    // setters have already normalised.
    diff.Integer("Rotation", rotation_, was.rotation_);
    diff.Boolean("ShowText", ShowText, was.ShowText);
    diff.Text("Text", Text, was.Text);
    diff.Number("Zoom", zoom_, was.zoom_);
    return view + diff.Attributes();
}

QString TbwkBarCodeView::GetDescription() const {
    return Resources().Get(QStringLiteral("obBarC"));
}

void TbwkBarCodeView::DesignCreated(int) {
    // Only an empty text is replaced, so a value the object already has when it is created stays
    // as it is.
    if (Text.isEmpty())
        Text = SampleBarCodeValue(BarType);
}

void TbwkBarCodeView::SetRotation(int degrees) {
    // The remainder is taken positive before rounding: -100 gives -100 % 360 = -100, then (-100 +
    // 360) % 360 = 260, then (260 + 45) / 90 = 3, and 3 % 4 × 90 = 270; 350 gives 395 / 90 = 4, %
    // 4 = 0. A value exactly halfway, such as 45, rounds up to 90.
    const int turned = ((degrees % 360) + 360) % 360;
    rotation_ = (turned + 45) / 90 % 4 * 90;
}

void TbwkBarCodeView::SetZoom(double zoom) {
    // NaN and infinities become 1; any other value is clamped, so 0 becomes 0.1 and 500 becomes
    // 100.
    zoom_ = std::isfinite(zoom) ? std::clamp(zoom, kMinZoom, kMaxZoom) : 1;
}

// ---- the symbol ------------------------------------------------------------------------------

TbwkBarCodeRequest TbwkBarCodeView::Request() const {
    TbwkBarCodeRequest request;
    request.type = BarType;
    request.calcCheckSum = CalcCheckSum;
    request.qrLevel = QRLevel;
    request.value = Text;
    // The designer has no record to read: an expression or a field shows as a sample symbol.
    if (HasState(csDesigning) && (BoundToField() || Text.contains(u'[')))
        request.value = SampleBarCodeValue(BarType);
    return request;
}

TbwkBarCodeSymbol TbwkBarCodeView::Symbol() const {
    return EncodeBarCode(Request());
}

double TbwkBarCodeView::textLineHeight() const {
    if (!ShowText || !IsLinearBarCode(BarType))
        return 0;
    // Points are converted to pixels at 96 per 72, with the size held to at least 1 point: a
    // 12-point font is laid out at 16 pixels.
    const bw::platform::LayoutFont font(Font()->Name(), Font()->Style(),
                                        std::max(Font()->Size(), 1) * 96.0 / 72);
    return std::ceil(font.ascent() + font.descent());
}

QSizeF TbwkBarCodeView::SymbolSize() const {
    const TbwkBarCodeSymbol symbol = Symbol();
    const bool quarter = rotation_ == 90 || rotation_ == 270;
    // When the value cannot be encoded, the box keeps its current size, so AutoSize never
    // collapses it.
    if (!symbol.valid)
        return QSizeF(Width(), Height());
    const double width = symbol.width * zoom_;
    // A linear symbol keeps the box's extent across its bars; when it is turned a quarter, that
    // extent is the box's width. Example: 95 modules at zoom 2, turned 90° in a 40×200 box, give
    // width 190 and height 40, returned as 40×190.
    const double height =
        IsLinearBarCode(BarType) ? (quarter ? Width() : Height()) : symbol.height * zoom_;
    return quarter ? QSizeF(height, width) : QSizeF(width, height);
}

void TbwkBarCodeView::ApplyAutoSize() {
    if (!AutoSize)
        return;
    // Each call encodes the symbol again through Symbol().
    const QSizeF size = SymbolSize();
    SetWidth(size.width());
    SetHeight(size.height());
}

// ---- printing --------------------------------------------------------------------------------

void TbwkBarCodeView::BeforePrint() {
    TbwkView::BeforePrint();
    // GetData replaces Text with the value being printed; this copy lets AfterPrint put back the
    // design text, bracketed expressions included.
    savedText_ = Text;
}

void TbwkBarCodeView::GetData() {
    TbwkView::GetData();
    // A bound field takes precedence over any expressions in Text.
    if (BoundToField())
        Text = DataSet()->FieldDisplayText(DataField);
    else if (Text.contains(u'['))
        Text = ExpandExpressions(Text);
    const TbwkBarCodeSymbol symbol = Symbol();
    if (!symbol.valid)
        if (auto* report = ClassCast<TbwkReport>(Report())) {
            // Long values are cut to 40 characters, with an ellipsis added, so the error stays on
            // one line.
            const QString shown = Text.size() > 40 ? Text.left(40) + QStringLiteral("…") : Text;
            report->AddError(
                QStringLiteral("%1: \"%2\" cannot be encoded as %3: %4")
                    .arg(Name(), shown, BarCodeTypeNames().value(BarType), symbol.error));
        }
    // The box is sized only after Text holds the printed value, so that it fits the symbol
    // actually drawn.
    ApplyAutoSize();
}

void TbwkBarCodeView::AfterPrint() {
    // Text is put back before the base class finishes, so the base class's AfterPrint already sees
    // the design text.
    Text = savedText_;
    TbwkView::AfterPrint();
}

// ---- drawing ---------------------------------------------------------------------------------

void TbwkBarCodeView::Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY,
                           double offsetX, double offsetY) {
    if (HasState(csDesigning))
        ApplyAutoSize();
    // The fill, the symbol and the error mark all draw through canvas_ and box_, so this call has
    // to come first.
    PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    PaintFill(BackColor);
    const TbwkBarCodeSymbol symbol = Symbol();
    if (symbol.valid)
        drawSymbol(symbol);
    else
        drawErrorMark();
    // The frame goes on last, so neither the fill nor the bars cover it.
    PaintFrameOver(BackColor);
}

namespace {

// Where a point of the upright symbol lands in the box (report pixels from the box's corner)
// once the symbol of that size is turned counter-clockwise by rotation degrees.
QPointF turned(QPointF p, double width, double height, int rotation) {
    // The turned symbol is height wide and width tall. Example with width 100 and height 40 at
    // 90°: the point (10, 5) lands at (5, 90), and the upright top-left corner (0, 0) lands at (0,
    // 100).
    switch (rotation) {
    case 90:
        return {p.y(), width - p.x()};
    case 180:
        return {width - p.x(), height - p.y()};
    case 270:
        return {height - p.y(), p.x()};
    default:
        return p;
    }
}

} // namespace

void TbwkBarCodeView::drawSymbol(const TbwkBarCodeSymbol& symbol) {
    bw::platform::Canvas& canvas = *canvas_;
    const bool linear = IsLinearBarCode(BarType);
    const bool quarter = rotation_ == 90 || rotation_ == 270;
    const double boxHeight = quarter ? Width() : Height();
    const double width = symbol.width * zoom_;
    const double textHeight = textLineHeight();
    // Linear bars take whatever the box leaves above the text line: a box 60 high with a 16-pixel
    // text line gets bars 44 high, never less than 0.
    const double barHeight = linear ? std::max(boxHeight - textHeight, 0.0) : symbol.height * zoom_;
    // The text line counts in the height that turned() uses, so after any rotation the text still
    // sits under the bars.
    const double height = linear ? barHeight + textHeight : barHeight;
    const double kx = zoom_;
    // Rows are stretched so the symbol's height fills barHeight: for a symbol 50 high that is 44 /
    // 50 = 0.88. A symbol of height 0 maps every row to 0 instead of dividing by zero.
    const double ky = linear ? (symbol.height > 0 ? barHeight / symbol.height : 0) : zoom_;
    const double left = AbsLeft(), top = AbsTop();

    // Every edge is rounded from its own place on the page, as the box's edges are.
    const auto device = [&](double x, double y) {
        const QPointF p = turned(QPointF(x * kx, y * ky), width, height, rotation_);
        return QPoint(ToDevicePixel(offsetX_ + scaleX_ * (left + p.x())),
                      ToDevicePixel(offsetY_ + scaleY_ * (top + p.y())));
    };
    // The device box between two opposite corners, right and bottom outside as the canvas
    // takes them.
    const auto between = [](QPoint a, QPoint b) {
        // Rotation can swap which corner is top-left, so the corners are ordered before the box is
        // built.
        return TbwkDeviceBox{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                             std::max(a.y(), b.y())};
    };
    const QColor ink = ReportColor(Color);
    // A symbol larger than its box is cut at the box's edges (a clip costs a PDF a state of
    // its own, so only then).
    std::optional<bw::platform::Canvas::ClipScope> clip;
    // The symbol's extent is compared in the box's own orientation; the 1e-4 allowance keeps
    // rounding noise from adding a clip.
    if ((quarter ? height : width) > Width() + 1e-4 ||
        (quarter ? width : height) > Height() + 1e-4) {
        clip.emplace(canvas);
        canvas.intersectClip(QRect(box_.left, box_.top, box_.width(), box_.height()));
    }

    // All bars in one canvas operation: a PDF then holds a few operations, not one per bar.
    QVector<QRect> bars;
    bars.reserve(qsizetype(symbol.bars.size()));
    for (const QRectF& bar : symbol.bars) {
        const TbwkDeviceBox r =
            between(device(bar.left(), bar.top()), device(bar.right(), bar.bottom()));
        bars.append(QRect(r.left, r.top, r.width(), r.height()));
    }
    canvas.fillRects(bars, ink);
    if (!symbol.hexagons.empty() || !symbol.rings.empty()) {
        // A clear pen means the hexagons and discs are painted by the brush alone, so their edges
        // follow the same device points as the bars.
        canvas.setPen(ink, 1, bw::platform::PenStyle::Clear);
        canvas.setBrush(ink);
        for (const TbwkBarCodeSymbol::Hexagon& h : symbol.hexagons) {
            QVector<QPoint> corners;
            for (int i = 0; i < 6; ++i) {
                // Corners start at 90° (straight up) and step by 60°, offset by the hexagon's own
                // rotation. The sine is subtracted because y grows downward.
                const double angle = (90 + 60 * i + h.rotation) * std::numbers::pi / 180;
                corners << device(h.centre.x() + h.diameter / 2 * std::cos(angle),
                                  h.centre.y() - h.diameter / 2 * std::sin(angle));
            }
            canvas.polygon(corners);
        }
        const QColor paper =
            BackColor == clTransparent ? QColor(Qt::white) : ReportColor(BackColor);
        for (const TbwkBarCodeSymbol::Ring& ring : symbol.rings) {
            const auto disc = [&](double diameter, const QColor& color) {
                const double r = diameter / 2;
                const TbwkDeviceBox d = between(device(ring.centre.x() - r, ring.centre.y() - r),
                                                device(ring.centre.x() + r, ring.centre.y() + r));
                canvas.setBrush(color);
                canvas.ellipse(d.left, d.top, d.right, d.bottom);
            };
            // A ring of width 0 or less is a solid disc. Otherwise an outer disc of diameter +
            // width is covered by a paper disc of diameter − width: diameter 10 and width 2 give
            // discs of 12 and 8, a band 2 thick centred on 10.
            if (ring.width <= 0) {
                disc(ring.diameter, ring.background ? paper : ink);
            } else {
                disc(ring.diameter + ring.width, ring.background ? paper : ink);
                disc(ring.diameter - ring.width, paper);
            }
        }
        // The brush is cleared afterwards, so a brush left set here does not carry into the frame
        // drawn after it.
        canvas.setClearBrush();
    }
    if (textHeight > 0)
        drawHumanReadable(Request().value == Text ? symbol.humanReadable : Text, width, barHeight);
}

namespace {

// The human-readable line of a symbol in a font, laid out from its baseline's start.
struct HumanReadableLine {
    bw::platform::GlyphBatch glyphs;
    qreal width = 0, ascent = 0, descent = 0;
};

struct HumanReadableKey {
    QString text, family;
    int style = 0;
    qreal pixelSize = 0;
    QRgb color = 0;
    // The defaulted comparison covers every field, so a change in text, family, style, pixel size
    // or colour lays the line out afresh.
    bool operator==(const HumanReadableKey&) const = default;
};

// The line laid out once per value, font and size: every page draws the same few lines again
// (a page redrawn, the same number in the designer), and looking up each glyph's face and
// advance is most of the work. Null when the font cannot be had.
std::shared_ptr<const HumanReadableLine> layOutHumanReadable(const HumanReadableKey& key) {
    // One store, shared by all threads, holding the last 32 lines; TbwkRecentResults locks around
    // each look-up and each insertion.
    static TbwkRecentResults<HumanReadableKey, std::shared_ptr<const HumanReadableLine>> recent;
    if (auto line = recent.find(key))
        return *line;
    const bw::platform::LayoutFont font(key.family, key.style, key.pixelSize);
    if (!font.isValid())
        return nullptr;
    std::vector<qreal> x(size_t(key.text.size()));
    font.advances(key.text, x.data());
    qreal at = 0;
    // The advances become start positions in place: advances 5, 7 and 6 become 0, 5 and 12, and at
    // ends at 18, the line's width.
    for (qreal& advance : x)
        at = std::exchange(advance, at) + at;
    auto line = std::make_shared<HumanReadableLine>(
        HumanReadableLine{bw::platform::GlyphBatch(font, QColor::fromRgba(key.color)), at,
                          font.ascent(), font.descent()});
    // Glyphs are placed relative to a baseline at 0; the caller moves the canvas to the line's
    // anchor.
    line->glyphs.add(key.text, x.data(), 0);
    recent.keep(key, line);
    return line;
}

} // namespace

void TbwkBarCodeView::drawHumanReadable(const QString& text, double symbolWidth, double barBottom) {
    // After a quarter turn the text's height runs along the device's x axis, so the horizontal
    // scale sizes the font.
    const double scale = (rotation_ == 90 || rotation_ == 270) ? scaleX_ : scaleY_;
    if (text.isEmpty() || scale <= 0)
        return;
    bw::platform::Canvas& canvas = *canvas_;
    const double pixelSize = std::max(Font()->Size(), 1) * 96.0 / 72;
    // The line is laid out at device size (pixelSize × scale), so its advances and width are
    // device pixels; textWidth and the ascent offset divide them back to report pixels.
    const std::shared_ptr<const HumanReadableLine> line =
        layOutHumanReadable({text, Font()->Name(), Font()->Style(), pixelSize * scale,
                             ReportColor(Font()->Color()).rgba()});
    if (!line)
        return;
    const double textWidth = line->width / scale;
    const bool quarter = rotation_ == 90 || rotation_ == 270;
    const double boxHeight = quarter ? Width() : Height();
    // Centred under the bars; a line wider than the symbol (an expression in the designer)
    // starts at the symbol's left edge.
    const QPointF start(std::max((symbolWidth - textWidth) / 2, 0.0),
                        barBottom + line->ascent / scale);
    // The start is turned within the symbol's width and the box's height, the same frame
    // drawSymbol turns the bars in.
    const QPointF p = turned(start, symbolWidth, boxHeight, rotation_);
    const QPointF anchor(offsetX_ + scaleX_ * (AbsLeft() + p.x()),
                         offsetY_ + scaleY_ * (AbsTop() + p.y()));

    const QTransform was = canvas.transform();
    const auto restore = qScopeGuard([&] { canvas.setTransform(was); });
    // The anchor is rounded to a whole device pixel, and the canvas turns counter-clockwise about
    // it, matching turned().
    canvas.translate(std::round(anchor.x()), std::round(anchor.y()));
    canvas.rotate(-rotation_);
    // Drawing empties the batch it is given: a copy (its lists are shared until then).
    bw::platform::GlyphBatch batch = line->glyphs;
    canvas.drawGlyphs(batch);
    // A canvas that records text receives the line's box, mapped through the current translation
    // and rotation into device coordinates.
    if (canvas.recordsText())
        canvas.recordText(text, canvas.transform().mapRect(QRectF(0, -line->ascent, line->width,
                                                                  line->ascent + line->descent)));
}

void TbwkBarCodeView::drawErrorMark() {
    bw::platform::Canvas& canvas = *canvas_;
    // The pen is about one report pixel wide, and never thinner than one device pixel.
    const int width = std::max(1, ToDevicePixel(scaleX_));
    canvas.setPen(QColor(Qt::red), width);
    canvas.setClearBrush();
    // The rectangle's right and bottom are passed one beyond box_, as the canvas takes them as
    // outside.
    canvas.rectangle(box_.left, box_.top, box_.right + 1, box_.bottom + 1);
    canvas.line(box_.left, box_.top, box_.right, box_.bottom);
    canvas.line(box_.left, box_.bottom, box_.right, box_.top);
}

} // namespace bw::report
