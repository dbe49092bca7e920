#pragma once

#include "report/model/TbwkDialogControl.h"

#include <QPointer>
#include <QWidget>

namespace bw::dialogpage {

// A dialog control's platform control as a Qt widget, which it owns: concrete dialog control
// classes wrap their widget in one. A control on no page and no other control has no parent
// widget and stays hidden.
class QtControlWindow : public report::TbwkControlWindow {
public:
    explicit QtControlWindow(QWidget* widget);
    // Frees the widget unless the window it stood in freed it already.
    ~QtControlWindow() override;

    QWidget* Widget() const { return widget_; }

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    bool Enabled() const override;
    void SetEnabled(bool enabled) override;
    QString Hint() const override { return hint_; }
    void SetHint(const QString& hint) override;
    bool ShowHint() const override { return showHint_; }
    void SetShowHint(bool show) override;
    void SetParentFont(bool) override {}
    void SetFont(const report::TbwkFont& font) override;
    // Buttons and labels show a caption.
    bool HasCaption() const override;
    QString Caption() const override;
    void SetCaption(const QString& caption) override;
    void PlaceOn(report::TbwkControlWindow& parent) override;
    void PlaceOn(report::TbwkDialogWindow& window) override;
    void PlaceInHolder() override;
    void PaintInto(QImage& image) override;
    void SetFocus() override;

private:
    void reparent(QWidget* parent);
    void applyHint();

    QPointer<QWidget> widget_;
    bool visible_ = true;
    QString hint_;
    bool showHint_ = false;
};

} // namespace bw::dialogpage
