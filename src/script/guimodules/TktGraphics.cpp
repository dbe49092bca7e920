/*
 * Implements the script graphics classes: fonts, pens and brushes whose ordinal properties come
 * from the name lists below, a canvas, and graphics that hold a QImage. Every canvas drawing call
 * goes through withPainter. It opens a painter on the image the surface callback returns, turns
 * the pen and brush ordinals into Qt styles and then runs the drawing lambda. A bitmap points its
 * canvas's surface at its own image, so drawing on the canvas changes the bitmap. Font sizes in
 * points are derived from pixel heights at 96 pixels per inch.
 */
#include "script/guimodules/TktGraphics.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "platform/SystemColors.h"
#include "script/TktVariables.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <cmath>

namespace bw::script {

namespace {
// Each list's order gives the ordinals. For example, psClear is 5, and withPainter maps it to
// Qt::NoPen. In fontStyles, qfont reads bit 0 as fsBold, bit 1 as fsItalic and so on, in the order
// of this list.
const QStringList fontStyles{"fsBold", "fsItalic", "fsUnderline", "fsStrikeout"};
const QStringList pitches{"fpDefault", "fpVariable", "fpFixed"};
const QStringList penStyles{"psSolid",      "psDash",  "psDot",        "psDashDot",
                            "psDashDotDot", "psClear", "psInsideFrame"};
const QStringList penModes{"pmBlack",       "pmWhite",      "pmNop",         "pmNot",
                           "pmCopy",        "pmNotCopy",    "pmMergePenNot", "pmMaskPenNot",
                           "pmMergeNotPen", "pmMaskNotPen", "pmMerge",       "pmNotMerge",
                           "pmMask",        "pmNotMask",    "pmXor",         "pmNotXor"};
// bsClear is ordinal 1. withPainter and textOut both leave the background unfilled when
// brush.style is 1.
const QStringList brushStyles{"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                              "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};

// Pixels per inch of the canvas surfaces (the screen's logical 96).
constexpr int surfaceDpi = 96;

[[noreturn]] void cannotDraw() {
    throw TktRuntimeError(QStringLiteral("Canvas does not allow drawing"));
}
} // namespace

// The script colour is passed bit-for-bit as an unsigned value to the platform's colour
// conversion.
QColor colorOf(int color) {
    return platform::toQColor(uint32_t(color));
}

const ClassInfo& TktFont::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktFont>("TFont", &Persistent::staticClassInfo())
            .creatable()
            .integer("Charset", &TktFont::charset, &TktFont::charset, "TFontCharset")
            .integer("Color", &TktFont::color, &TktFont::color, "TColor")
            .integer("Height", &TktFont::height, &TktFont::height)
            .string("Name", &TktFont::name, &TktFont::name, "TFontName")
            .enumeration("Pitch", "TFontPitch", pitches, &TktFont::pitch, &TktFont::pitch)
            .integer("Size", &TktFont::size, &TktFont::setSize)
            .set("Style", "TFontStyles", fontStyles, &TktFont::style, &TktFont::style)
            .build();
    return info;
}

// Heights are stored negative, in the Windows manner. Height -16 gives -lround(-16 * 72 / 96) = 12
// points; a positive height of 16 would give -12.
int TktFont::size() const {
    return -int(std::lround(double(height) * 72 / surfaceDpi));
}

// For example, 12 points gives height = -lround(12 * 96 / 72) = -16.
void TktFont::setSize(int points) {
    height = -int(std::lround(double(points) * surfaceDpi / 72));
}

QFont TktFont::qfont() const {
    QFont f(name);
    // The absolute height is used, with at least 1 pixel, so a height of 0 still makes a valid
    // font.
    f.setPixelSize(std::max(1, std::abs(height)));
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    return f;
}

// A point size takes priority. A font set in pixels stores the negative pixel size. When neither
// is positive, the height is left as it was. The style bits are always rebuilt from scratch.
void TktFont::assign(const QFont& font) {
    name = font.family();
    if (font.pointSize() > 0)
        setSize(font.pointSize());
    else if (font.pixelSize() > 0)
        height = -font.pixelSize();
    style = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
            (font.strikeOut() ? 8 : 0);
}

const ClassInfo& TktPen::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktPen>("TPen", &Persistent::staticClassInfo())
            .creatable()
            .integer("Color", &TktPen::color, &TktPen::color, "TColor")
            .enumeration("Mode", "TPenMode", penModes, &TktPen::mode, &TktPen::mode)
            .enumeration("Style", "TPenStyle", penStyles, &TktPen::style, &TktPen::style)
            .integer("Width", &TktPen::width, &TktPen::width)
            .build();
    return info;
}

const ClassInfo& TktBrush::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktBrush>("TBrush", &Persistent::staticClassInfo())
            .creatable()
            .integer("Color", &TktBrush::color, &TktBrush::color, "TColor")
            .enumeration("Style", "TBrushStyle", brushStyles, &TktBrush::style, &TktBrush::style)
            .build();
    return info;
}

const ClassInfo& TktCanvas::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktCanvas>("TCanvas", &Persistent::staticClassInfo())
            .creatable()
            .subObject("Brush", &TktCanvas::brush, &TktBrush::staticClassInfo())
            .subObject("Font", &TktCanvas::font, &TktFont::staticClassInfo())
            .subObject("Pen", &TktCanvas::pen, &TktPen::staticClassInfo())
            .build();
    return info;
}

TktCanvas::TktCanvas() = default;
TktCanvas::~TktCanvas() {
    // The pen, brush and font are parts: references to them go before they do.
    releaseReferences();
}

// Throws when there is no surface callback, or when it returns null or a null image. A canvas with
// no image therefore never draws.
QImage& TktCanvas::target() {
    QImage* image = surface ? surface() : nullptr;
    if (!image || image->isNull())
        cannotDraw();
    return *image;
}

// Each call gets a fresh painter, so no painter state carries over between calls. The painter ends
// when this function returns. Pen styles outside 0..6 become solid, and psInsideFrame (6) is solid
// too. A pen width of 0 draws 1 pixel wide. When fill is false, or the brush is bsClear, the
// painter keeps its default empty brush.
void TktCanvas::withPainter(const std::function<void(QPainter&)>& paint, bool fill) {
    QPainter painter(&target());
    // Pixel lines as the platform draws them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    static const Qt::PenStyle styles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                          Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen,
                                          Qt::SolidLine};
    QPen p(colorOf(pen.color));
    p.setStyle(pen.style >= 0 && pen.style < 7 ? styles[pen.style] : Qt::SolidLine);
    p.setWidth(std::max(1, pen.width));
    painter.setPen(p);
    if (fill && brush.style != 1) {
        static const Qt::BrushStyle patterns[] = {
            Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
            Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        painter.setBrush(QBrush(colorOf(brush.color), brush.style >= 0 && brush.style < 8
                                                          ? patterns[brush.style]
                                                          : Qt::SolidPattern));
    }
    paint(painter);
}

void TktCanvas::lineTo(int x, int y) {
    // penPos moves only after drawing succeeds. If target() throws, the pen position is unchanged.
    withPainter([&](QPainter& p) { p.drawLine(penPos, QPoint(x, y)); }, false);
    penPos = {x, y};
}

// For example, (0, 0, 10, 10) becomes the QRect from (0, 0) to (9, 9), which covers 10 x 10
// pixels.
void TktCanvas::rectangle(int x1, int y1, int x2, int y2) {
    // The platform's rectangles exclude their right and bottom edges.
    withPainter([&](QPainter& p) { p.drawRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1))); },
                true);
}

void TktCanvas::roundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    withPainter(
        [&](QPainter& p) {
            // x3 and y3 are the corner ellipse's full width and height, so they are halved to get
            // the radii.
            p.drawRoundedRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), x3 / 2.0, y3 / 2.0);
        },
        true);
}

void TktCanvas::ellipse(int x1, int y1, int x2, int y2) {
    withPainter([&](QPainter& p) { p.drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1))); },
                true);
}

// y is the top of the text, so the baseline is drawn at y + ascent. Unless the brush is bsClear,
// the text's box is first filled with the brush colour. The text uses the font colour, not the
// pen. Afterwards penPos moves to the end of the text.
void TktCanvas::textOut(int x, int y, const QString& text) {
    withPainter(
        [&](QPainter& p) {
            const QFont f = font.qfont();
            const QFontMetrics metrics(f);
            if (brush.style != 1)
                p.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()),
                           colorOf(brush.color));
            p.setFont(f);
            p.setPen(colorOf(font.color));
            p.drawText(QPoint(x, y + metrics.ascent()), text);
            penPos = {x + metrics.horizontalAdvance(text), y};
        },
        false);
}

int TktCanvas::textWidth(const QString& text) const {
    return QFontMetrics(font.qfont()).horizontalAdvance(text);
}

// The text is ignored; the result is the font's line height.
int TktCanvas::textHeight(const QString& text) const {
    (void)text;
    return QFontMetrics(font.qfont()).height();
}

void TktCanvas::draw(int x, int y, const QImage& image) {
    withPainter([&](QPainter& p) { p.drawImage(QPoint(x, y), image); }, false);
}

// The image is scaled into the rectangle, with the right and bottom edges excluded as in
// rectangle().
void TktCanvas::stretchDraw(int x1, int y1, int x2, int y2, const QImage& image) {
    withPainter(
        [&](QPainter& p) { p.drawImage(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), image); },
        false);
}

int TktCanvas::pixel(int x, int y) {
    const QImage& image = target();
    // Outside the image the platform answers -1 (CLR_INVALID).
    if (!image.valid(x, y))
        return -1;
    return int(platform::fromQColor(image.pixelColor(x, y)));
}

// Points outside the image are ignored.
void TktCanvas::setPixel(int x, int y, int color) {
    QImage& image = target();
    if (image.valid(x, y))
        image.setPixelColor(x, y, colorOf(color));
}

const ClassInfo& TktGraphic::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktGraphic>("TGraphic", &Persistent::staticClassInfo())
            .creatable()
            .integer("Height", &TktGraphic::height, &TktGraphic::setHeight)
            .integer("Width", &TktGraphic::width, &TktGraphic::setWidth)
            .build();
    return info;
}

// Rejects negative sizes and sizes over maxSide or maxPixels; the pixel count is computed in 64
// bits so the product cannot overflow int. The same size returns early and keeps the pixels. A
// zero side leaves a null image. Otherwise the old pixels are copied to the top-left of a new
// white RGB32 image, so shrinking crops and growing pads with white.
void TktGraphic::resize(int width, int height) {
    if (width < 0 || height < 0 || width > maxSide || height > maxSide ||
        int64_t(width) * height > maxPixels)
        throw TktRuntimeError(QStringLiteral("Invalid image size %1 x %2").arg(width).arg(height));
    if (width == width_ && height == height_)
        return;
    width_ = width;
    height_ = height;
    if (width == 0 || height == 0) {
        image = QImage();
        return;
    }
    QImage resized(width, height, QImage::Format_RGB32);
    resized.fill(Qt::white);
    if (!image.isNull()) {
        QPainter p(&resized);
        p.drawImage(0, 0, image);
    }
    image = resized;
}

// The size in the file header is checked before decoding, so an oversized image is rejected
// without reading its pixels. When the header gives no size, the image is decoded anyway. The
// loaded image is converted to RGB32, and the stored size follows it.
void TktGraphic::loadFromFile(const QString& fileName) {
    QImageReader reader(fileName);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide ||
                           int64_t(size.width()) * size.height() > maxPixels))
        throw FileError(QStringLiteral("Cannot open file \"%1\". The image is too large")
                            .arg(QDir::toNativeSeparators(fileName)));
    QImage loaded = reader.read();
    if (loaded.isNull())
        throw FileError(QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(fileName), reader.errorString()));
    image = loaded.convertToFormat(QImage::Format_RGB32);
    width_ = image.width();
    height_ = image.height();
}

void TktGraphic::saveToFile(const QString& fileName) const {
    if (image.isNull())
        throw FileError(QStringLiteral("Cannot write file \"%1\". The image is empty")
                            .arg(QDir::toNativeSeparators(fileName)));
    // Only png, jpg, jpeg and bmp suffixes choose their own format; any other suffix, such as
    // ".gif", is written as BMP data under the given name.
    QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (format != "png" && format != "jpg" && format != "jpeg" && format != "bmp")
        format = "bmp";
    // An encoding failure throws from inside the callback, so it reaches SaveFileAtomically before
    // the write completes.
    SaveFileAtomically(fileName, [&](QIODevice& device) {
        if (!image.save(&device, format.constData()))
            throw FileError(QStringLiteral("Cannot write file \"%1\". The image cannot be encoded")
                                .arg(QDir::toNativeSeparators(fileName)));
    });
}

const ClassInfo& TktMetafile::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktMetafile>("TMetafile", &TktGraphic::staticClassInfo()).creatable().build();
    return info;
}

const ClassInfo& TktBitmap::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktBitmap>("TBitmap", &TktGraphic::staticClassInfo())
            .creatable()
            .subObject("Canvas", &TktBitmap::canvas_, &TktCanvas::staticClassInfo())
            .build();
    return info;
}

// The callback reads image at each drawing call, so after a resize or load the canvas draws on the
// new image.
TktBitmap::TktBitmap() {
    canvas_.surface = [this] { return &image; };
}

const ClassInfo& TktMetafileCanvas::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktMetafileCanvas>("TMetafileCanvas", &TktCanvas::staticClassInfo())
            .creatable()
            .build();
    return info;
}

// Height and Width have no setters and are read from the picture's graphic.
const ClassInfo& TktPicture::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktPicture>("TPicture", &Persistent::staticClassInfo())
            .creatable()
            .integer(
                "Height", [](const TktPicture& p) { return p.graphic.height(); }, nullptr)
            .integer(
                "Width", [](const TktPicture& p) { return p.graphic.width(); }, nullptr)
            .build();
    return info;
}

} // namespace bw::script
