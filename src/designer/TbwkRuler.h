#pragma once

#include <QList>
#include <QWidget>

namespace bw::designer {

enum class TbwkRulerUnits { ruCM, ruInches, ruPixels, ruChars };

// One mark of a ruler's scale: a tick of a length (2, 4 or 6 pixels) or a label.
struct TbwkRulerMark {
    double position = 0; // pixels from the scale's origin
    int tick = 0;        // 0 for a label
    int label = -1;      // the number written, or -1
    bool operator==(const TbwkRulerMark&) const = default;
};

// What a ruler draws, in order: the ticks and labels of the scale from its origin up to length
// pixels, with labelWidth the width of the widest label. Labels thin out (every 2nd or 4th)
// when they would not fit, small ticks go when they would crowd.
QList<TbwkRulerMark> RulerMarks(TbwkRulerUnits units, Qt::Orientation orientation, double scale,
                                double length, int labelWidth);

// The scale above or left of the page in the designer window. Offset is where the page's scale
// begins (pixels from the ruler's start), Start how much of the page is scrolled out of view,
// Size the length of the scale (0: to the ruler's end), Position the marker in the ruler's
// units. Setting any of them repaints the ruler. A vertical ruler is the one left of the page;
// a drag from a ruler lays a guide on the page.
class TbwkRuler : public QWidget {
    Q_OBJECT

public:
    TbwkRuler(Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation Orientation() const { return orientation_; }
    int Offset() const { return offset_; }
    void SetOffset(int value);
    double Scale() const { return scale_; }
    void SetScale(double value);
    int Start() const { return start_; }
    void SetStart(int value);
    TbwkRulerUnits Units() const { return units_; }
    void SetUnits(TbwkRulerUnits value);
    double Position() const { return position_; }
    void SetPosition(double value);
    int Size() const { return size_; }
    void SetSize(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Pixels per small division.
    double step() const;
    Qt::Orientation orientation_;
    int offset_ = 0;
    double scale_ = 1;
    int start_ = 0;
    TbwkRulerUnits units_ = TbwkRulerUnits::ruPixels;
    double position_ = 0;
    int size_ = 0;
    QPoint pressAt_;
    bool pressed_ = false;
};

} // namespace bw::designer
