#pragma once

#include "report/model/TbwkReportComponent.h"

#include <QString>
#include <functional>
#include <memory>

class QImage;

namespace bw::report {

class TbwkDialogPage;
class TbwkDialogWindow;

// The platform control a dialog control wraps. The concrete control class makes it (a program
// with a display gives a real widget); the dialog control owns it and frees it with itself.
// Positions are whole pixels.
class TbwkControlWindow {
public:
    virtual ~TbwkControlWindow() = default;

    virtual void SetBounds(int left, int top, int width, int height) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual QString Hint() const = 0;
    virtual void SetHint(const QString& hint) = 0;
    virtual bool ShowHint() const = 0;
    virtual void SetShowHint(bool show) = 0;
    virtual void SetParentFont(bool parentFont) = 0;
    virtual void SetFont(const TbwkFont& font) = 0;
    // Controls that show a caption (buttons, labels, check boxes) answer true.
    virtual bool HasCaption() const { return false; }
    virtual QString Caption() const { return QString(); }
    virtual void SetCaption(const QString&) {}
    // Moves the control into another control's window, into a dialog page's window, or into
    // the hidden holder window of controls that stand on neither.
    virtual void PlaceOn(TbwkControlWindow& parent) = 0;
    virtual void PlaceOn(TbwkDialogWindow& window) = 0;
    virtual void PlaceInHolder() = 0;
    // Paints the control into an image of its size (already filled with the button face).
    virtual void PaintInto(QImage& image) = 0;
    // A windowed control can take the focus.
    virtual bool IsWindowed() const { return true; }
    virtual void SetFocus() {}
};

// Base of the objects placed on a dialog page: each wraps one platform control, passes its
// bounds (rounded to whole pixels), visibility, enabled state, hint and font on to it, and
// reads the enabled state and hint back. The class is not registered for templates; concrete
// controls are.
class TbwkDialogControl : public TbwkReportComponent {
    BW_DECLARE_CLASS

public:
    explicit TbwkDialogControl(bw::Component* AOwner = nullptr);
    // Frees the wrapped control.
    ~TbwkDialogControl() override;

    // The wrapped control, or none before the concrete class made it.
    TbwkControlWindow* Control() const { return control_.get(); }
    // Takes the control and places it where the object stands, with the object's state.
    void SetControl(std::unique_ptr<TbwkControlWindow> control);

    bool Enabled() const;
    void SetEnabled(bool enabled);
    QString Hint() const;
    void SetHint(const QString& hint);
    bool ShowHint() const;
    void SetShowHint(bool show);
    // Focuses the control when it is a windowed one.
    void SetFocus();

    // Called with the page when the page's window is activated.
    std::function<void(TbwkDialogPage&)> ActivationHook;

    void SetLeft(double value) override;
    void SetTop(double value) override;
    void SetWidth(double value) override;
    void SetHeight(double value) override;
    void SetVisible(bool value) override;
    void SetParentFont(bool value) override;
    void FontChanged() override;
    // Reparents the wrapped control along with the object.
    void SetParent(TbwkComponent* P) override;
    // A caption that showed the old name follows the new one (not while loading).
    void SetName(const QString& name) override;

    // The control painted into a bitmap in the button-face colour, drawn at the object's place.
    void Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY, double offsetX,
              double offsetY) override;

private:
    void placeControl();
    void applyBounds();

    std::unique_ptr<TbwkControlWindow> control_;
    bool enabled_ = true;
    QString hint_;
    bool showHint_ = false;
};

} // namespace bw::report
