/*
 * Declares the flat button's properties and the state it paints from. Colours are stored as raw
 * uint32_t values and converted only at paint time. Grouping uses groupIndex among sibling
 * buttons: down_ marks the selected member, while pressed_ and dragInside_ follow a mouse press in
 * progress. FlatButtonHoverTimer is a friend so it can call checkMouse() on every live button.
 */
#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <cstdint>

namespace bw::controls {

// A push button with a flat face and a one-pixel border whose look follows its state: up, under
// the mouse, pressed or down, disabled, and down as a member of a group (exclusive).
class TFlatButton : public QAbstractButton {
    Q_OBJECT
public:
    // tmAlways never fills the background; tmNotFocused fills it only while the button is hovered.
    enum class TransparentMode { tmNone, tmAlways, tmNotFocused };
    enum class ButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
    // The enumerator order is the cell order of the glyph strip: Up, Disabled, Down and Exclusive
    // use cells 0–3.
    enum class State { Up, Disabled, Down, Exclusive };

    explicit TFlatButton(QWidget* parent = nullptr);
    ~TFlatButton() override;

    // Colours as 0x00BBGGRR or system colours.
    uint32_t color() const { return color_; }
    void setColor(uint32_t c);
    uint32_t colorFocused() const { return colorFocused_; }
    void setColorFocused(uint32_t c);
    uint32_t colorDown() const { return colorDown_; }
    void setColorDown(uint32_t c);
    uint32_t colorBorder() const { return colorBorder_; }
    void setColorBorder(uint32_t c);
    uint32_t colorHighLight() const { return colorHighLight_; }
    void setColorHighLight(uint32_t c);
    uint32_t colorShadow() const { return colorShadow_; }
    void setColorShadow(uint32_t c);
    TransparentMode transparentMode() const { return transparentMode_; }
    void setTransparentMode(TransparentMode m);
    bool useAdvColors() const { return useAdvColors_; }
    void setUseAdvColors(bool on);
    int advColorFocused() const { return advColorFocused_; }
    void setAdvColorFocused(int v);
    int advColorDown() const { return advColorDown_; }
    void setAdvColorDown(int v);
    int advColorBorder() const { return advColorBorder_; }
    void setAdvColorBorder(int v);

    bool hasFocusFrame() const { return hasFocusFrame_; }
    void setHasFocusFrame(bool on);
    bool isDefault() const { return default_; }
    void setDefault(bool on);
    bool allowAllUp() const { return allowAllUp_; }
    void setAllowAllUp(bool on);
    int groupIndex() const { return groupIndex_; }
    void setGroupIndex(int index);
    bool down() const { return down_; }
    void setDown(bool down);
    QString caption() const { return text(); }
    // The caption is QAbstractButton's text under another name.
    void setCaption(const QString& caption) { setText(caption); }
    const QPixmap& glyph() const { return glyph_; }
    void setGlyph(const QPixmap& glyph);
    int numGlyphs() const { return numGlyphs_; }
    // Clamped to 1–4. setGlyph() may replace the value based on the strip's shape.
    void setNumGlyphs(int n);
    ButtonLayout glyphLayout() const { return layout_; }
    void setGlyphLayout(ButtonLayout layout);
    int margin() const { return margin_; }
    // Any negative margin, including the default -1, centres the glyph and caption.
    void setMargin(int margin);
    int spacing() const { return spacing_; }
    void setSpacing(int spacing);
    int modalResult() const { return modalResult_; }
    // Sets no repaint. 0 means a click closes no dialog.
    void setModalResult(int result) { modalResult_ = result; }

    State state() const;
    bool mouseInControl() const { return mouseInControl_; }

    // A fixed 80x25 whatever the caption or glyph.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Watches the window's key presses while the button is default.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class FlatButtonHoverTimer;
    void checkMouse();
    void setMouseInControl(bool in);
    // The one path for mouse, Space and Enter clicks.
    void clicked_();
    void updateExclusive();
    QColor effective(uint32_t c) const;
    QPixmap glyphFor(State state) const;

    uint32_t color_ = 0xE1EAEB;
    // Equal to the face colour by default, so hovering changes only the bevel unless this is set.
    uint32_t colorFocused_ = 0xE1EAEB;
    uint32_t colorDown_ = 0xC5D6D9;
    uint32_t colorBorder_ = 0x8396A0;
    uint32_t colorHighLight_ = 0xFFFFFF;
    uint32_t colorShadow_ = 0x000000;
    TransparentMode transparentMode_ = TransparentMode::tmNone;
    bool useAdvColors_ = false;
    int advColorFocused_ = 10;
    int advColorDown_ = 10;
    int advColorBorder_ = 50;
    bool hasFocusFrame_ = true;
    bool default_ = false;
    bool allowAllUp_ = false;
    int groupIndex_ = 0;
    bool down_ = false;
    QPixmap glyph_;
    int numGlyphs_ = 1;
    ButtonLayout layout_ = ButtonLayout::blGlyphTop;
    int margin_ = -1;
    int spacing_ = 4;
    int modalResult_ = 0;

    bool mouseInControl_ = false;
    // Set only by a left press on an enabled button, and cleared on release or when disabled.
    bool pressed_ = false;    // left button held after a press inside
    bool dragInside_ = false; // the held mouse is inside
};

} // namespace bw::controls
