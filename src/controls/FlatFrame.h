#pragma once

#include <QColor>
#include <QRect>
#include <cstdint>

class QPainter;
class QWidget;

namespace bw::controls {

// The colours and hover rule shared by the flat edit and the flat memo: a 3-pixel frame painted
// by the control itself, an outer line in the border colour and two inner lines in the
// background colour.
struct FlatFrameColors {
    uint32_t colorFlat = 0xE1EAEB;
    uint32_t colorFocused = 0xFFFFFF;
    uint32_t colorBorder = 0x8396A0;
    bool parentColor = false;
    bool useAdvColors = false;
    int advColorFocused = 10;
    int advColorBorder = 50;

    // The resting background (the parent's colour when parentColor is set).
    QColor flat(const QWidget* control) const;
    QColor focused(const QWidget* control) const;
    QColor border(const QWidget* control) const;
};

inline constexpr int flatFrameWidth = 3;

// The colour properties and hover state shared by the flat edit and the flat memo. Each setter
// repaints through updateLook().
class FlatFramedControl {
public:
    virtual ~FlatFramedControl() = default;

    FlatFrameColors& colors() { return colors_; }
    void setColorFlat(uint32_t c);
    void setColorFocused(uint32_t c);
    void setColorBorder(uint32_t c);
    void setParentColor(bool on);
    void setUseAdvColors(bool on);

protected:
    virtual void updateLook() = 0;
    void setMouseInControl(bool in);

    FlatFrameColors colors_;
    bool mouseInControl_ = false;
};

void paintFlatFrame(QPainter& painter, const QRect& rect, const QColor& border,
                    const QColor& background);

// Hovering shows the active look only while the application has an active window and the focused
// widget is not another control of the same kind.
bool hoverCounts(const QWidget* control, bool (*sameKind)(const QWidget*));

} // namespace bw::controls
