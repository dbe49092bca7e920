#pragma once

#include "core/Persistent.h"
#include "core/PropertyRegistry.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <memory>

class QPainter;

namespace bw::script {

// TFont: the platform font's published properties (height in pixels at 96 per inch, size in
// points, colour as 0x00BBGGRR).
class TktFont : public Persistent {
    BW_DECLARE_CLASS

public:
    int charset = 1;
    int color = 0;
    int height = -13;
    QString name = QStringLiteral("Tahoma");
    int pitch = 0;
    int style = 0; // fsBold, fsItalic, fsUnderline, fsStrikeout as bits 0..3

    int size() const;
    void setSize(int points);
    QFont qfont() const;
    void assign(const QFont& font);
};

// TPen: colour, mode, style (psSolid ... psInsideFrame) and width.
class TktPen : public Persistent {
    BW_DECLARE_CLASS

public:
    int color = 0;
    int mode = 4; // pmCopy
    int style = 0;
    int width = 1;
};

// TBrush: colour and style (bsSolid, bsClear, hatches).
class TktBrush : public Persistent {
    BW_DECLARE_CLASS

public:
    int color = 0xFFFFFF;
    int style = 0;
};

class TktGraphic;

// TCanvas: drawing with its pen, brush and font on the image of a bitmap or metafile. A canvas
// made on its own has nothing to draw on: drawing raises "Canvas does not allow drawing".
class TktCanvas : public Persistent {
    BW_DECLARE_CLASS

public:
    TktCanvas();
    ~TktCanvas() override;

    TktFont font;
    TktPen pen;
    TktBrush brush;
    QPoint penPos;
    // The image drawn on; none for a canvas of its own.
    std::function<QImage*()> surface;

    void moveTo(int x, int y) { penPos = {x, y}; }
    void lineTo(int x, int y);
    void rectangle(int x1, int y1, int x2, int y2);
    void roundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void ellipse(int x1, int y1, int x2, int y2);
    void textOut(int x, int y, const QString& text);
    int textWidth(const QString& text) const;
    int textHeight(const QString& text) const;
    void draw(int x, int y, const QImage& image);
    void stretchDraw(int x1, int y1, int x2, int y2, const QImage& image);
    int pixel(int x, int y);
    void setPixel(int x, int y, int color);

private:
    QImage& target();
    void withPainter(const std::function<void(QPainter&)>& paint, bool fill);
};

// TGraphic: an image with a size, loaded from and saved to PNG, JPEG and BMP files.
class TktGraphic : public Persistent {
    BW_DECLARE_CLASS

public:
    // At most this many pixels a side, and this many in all.
    static constexpr int maxSide = 32767;
    static constexpr int64_t maxPixels = int64_t(256) * 1024 * 1024;

    // Null while the width or the height is 0.
    QImage image;
    int width() const { return width_; }
    int height() const { return height_; }
    void setWidth(int width) { resize(width, height_); }
    void setHeight(int height) { resize(width_, height); }
    // Raises for a negative or too large size; new pixels are white.
    void resize(int width, int height);
    // Raise a FileError naming the file with the reason.
    void loadFromFile(const QString& fileName);
    void saveToFile(const QString& fileName) const;

private:
    int width_ = 0, height_ = 0;
};

class TktMetafile : public TktGraphic {
    BW_DECLARE_CLASS
};

// TBitmap: a graphic with a canvas that draws on it.
class TktBitmap : public TktGraphic {
    BW_DECLARE_CLASS

public:
    TktBitmap();
    TktCanvas& canvas() { return canvas_; }

private:
    TktCanvas canvas_;
};

// TMetafileCanvas: a canvas drawing on a metafile, which it keeps a reference to.
class TktMetafileCanvas : public TktCanvas {
    BW_DECLARE_CLASS
};

// TPicture: holds a graphic loaded from a file.
class TktPicture : public Persistent {
    BW_DECLARE_CLASS

public:
    TktGraphic graphic;
};

QColor colorOf(int color);

} // namespace bw::script
