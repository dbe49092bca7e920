#pragma once

#include <QFrame>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

namespace bw::designer {

// The popup window a selector lives in: it closes itself when it loses activation and is freed
// on closing, noting the time of the last popup close for the re-open guard.
class TbwkPopupForm : public QFrame {
    Q_OBJECT

public:
    explicit TbwkPopupForm(QWidget* parent = nullptr);

protected:
    void hideEvent(QHideEvent* event) override;
};

// Whether the last popup closed less than 100 ms ago: a drop-down button pressed to close an
// open popup must not open it again at once.
bool PopupJustClosed();

// A small popup picker with a current value that notifies when the user picks. Created for the
// control that opens it (a toolbar button), it takes over the control's tag.
class TbwkCustomSelector : public QWidget {
    Q_OBJECT

public:
    // Picked: the selector itself is the sender.
    std::function<void(TbwkCustomSelector&)> OnSelected;
    int Tag = 0;

    // Shows the selector in a new popup at the control's lower-left corner, 2 pixels below it.
    void Popup(QWidget& control);
    TbwkPopupForm* PopupForm() const { return popup_; }

protected:
    explicit TbwkCustomSelector(QWidget* parent) : QWidget(parent) {}
    // Raises the notification and hides the popup.
    void picked();

private:
    TbwkPopupForm* popup_ = nullptr;
};

// The colour table of the colour selector: 48 entries (6 rows of 8), process-wide; the last
// eight are free slots for custom colours (0xFF00000F until chosen).
std::array<uint32_t, 48>& SelectorColors();
// Puts a colour chosen in the colour dialog into the table: unless it is there already, into
// the first free slot from index 38, or, when none is free, at 47 after entries 41–47 moved down.
void AddCustomColor(uint32_t color);

// The 48-cell colour picker with an "Other..." button for the colour dialog.
class TbwkColorSelector : public TbwkCustomSelector {
    Q_OBJECT

public:
    explicit TbwkColorSelector(uint32_t color, QWidget* parent = nullptr);
    uint32_t Color() const { return color_; }

    // The cell under a point (0–47), 48 for the button, -1 for none.
    static int CellAt(QPoint point, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    uint32_t color_;
    int highlight_ = -1;
};

// The frame-style picker: solid, dash, dot, dash-dot, dash-dot-dot and double lines.
class TbwkLineSelector : public TbwkCustomSelector {
    Q_OBJECT

public:
    explicit TbwkLineSelector(int style, QWidget* parent = nullptr);
    int Style() const { return style_; }
    static int RowAt(int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int style_;
    int highlight_ = -1;
    bool pressed_ = false;
};

} // namespace bw::designer
