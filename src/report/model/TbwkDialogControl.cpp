/*
 * Keeps a report object in step with the platform control it wraps. The setters store each value
 * in the object or in its cached fields, and pass it straight on once a control exists; SetControl
 * pushes the whole cached state into a newly attached control. SetParent and SetControl both go
 * through placeControl, which moves the control into its parent control's window, the page's
 * window or the holder. Draw paints the control off-screen and copies the bitmap to the canvas at
 * the scaled absolute position.
 */
#include "report/model/TbwkDialogControl.h"

#include "core/Numbers.h"
#include "platform/Canvas.h"
#include "platform/SystemColors.h"
#include "report/model/TbwkDialogPage.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace bw::report {

namespace {

// Non-finite input gives 0. Clamping to ±1e9 before rounding keeps the result inside int, so 5e12
// becomes 1000000000.
int pixels(double value) {
    if (!std::isfinite(value))
        return 0;
    return int(bw::numbers::roundHalfEven(std::clamp(value, -1e9, 1e9)));
}

} // namespace

// The published setters are this class's overrides, so values set while a template loads reach the
// wrapped control.
const ClassInfo& TbwkDialogControl::staticClassInfo() {
    using C = TbwkDialogControl;
    static const ClassInfo info = [] {
        ClassBuilder<C> b("TbwkDialogControl", &TbwkReportComponent::staticClassInfo());
        b.addFlags(kClassDialogControl);
        b.floating("Left", &TbwkComponent::Left, &C::SetLeft);
        b.floating("Top", &TbwkComponent::Top, &C::SetTop);
        b.floating("Width", &TbwkComponent::Width, &C::SetWidth);
        b.floating("Height", &TbwkComponent::Height, &C::SetHeight);
        TbwkComponent::PublishFont(b);
        b.integer("GroupIndex", &TbwkComponent::GroupIndex, &TbwkComponent::SetGroupIndex)
            .defaultValue(0);
        TbwkComponent::PublishParentFont(b);
        b.boolean("Enabled", &C::Enabled, &C::SetEnabled).defaultValue(1);
        b.string("Hint", &C::Hint, &C::SetHint);
        b.boolean("ShowHint", &C::ShowHint, &C::SetShowHint).defaultValue(0);
        b.boolean("Visible", &TbwkComponent::Visible, &C::SetVisible).defaultValue(1);
        return b.build();
    }();
    return info;
}

TbwkDialogControl::TbwkDialogControl(bw::Component* AOwner) : TbwkReportComponent(AOwner) {}

TbwkDialogControl::~TbwkDialogControl() {
    releaseReferences();
    control_.reset();
}

void TbwkDialogControl::SetControl(std::unique_ptr<TbwkControlWindow> control) {
    control_ = std::move(control);
    // A null control only clears the previous one, which the move has already freed.
    if (!control_)
        return;
    // While no control existed, the setters updated only the object and its caches, so the whole
    // state is pushed now.
    placeControl();
    applyBounds();
    control_->SetVisible(Visible());
    control_->SetEnabled(enabled_);
    control_->SetHint(hint_);
    control_->SetShowHint(showHint_);
    control_->SetFont(*Font());
    control_->SetParentFont(ParentFont());
}

// ---- state passed to the control -------------------------------------------------------------

bool TbwkDialogControl::Enabled() const {
    // With a control, the answer is read back from it, so a change the control made itself wins
    // over enabled_.
    return control_ ? control_->Enabled() : enabled_;
}

void TbwkDialogControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (control_)
        control_->SetEnabled(enabled);
}

QString TbwkDialogControl::Hint() const {
    return control_ ? control_->Hint() : hint_;
}

void TbwkDialogControl::SetHint(const QString& hint) {
    hint_ = hint;
    if (control_)
        control_->SetHint(hint);
}

bool TbwkDialogControl::ShowHint() const {
    return control_ ? control_->ShowHint() : showHint_;
}

void TbwkDialogControl::SetShowHint(bool show) {
    showHint_ = show;
    if (control_)
        control_->SetShowHint(show);
}

void TbwkDialogControl::SetFocus() {
    if (control_ && control_->IsWindowed())
        control_->SetFocus();
}

void TbwkDialogControl::applyBounds() {
    // Each value is rounded on its own, not the right edge as a whole: Left 10.6 and Width 20.6
    // give 11 and 21, so the right edge is at 32 where the exact one is 31.2.
    if (control_)
        control_->SetBounds(pixels(Left()), pixels(Top()), pixels(Width()), pixels(Height()));
}

void TbwkDialogControl::SetLeft(double value) {
    // The base setter runs first because applyBounds reads the new value back through Left().
    TbwkReportComponent::SetLeft(value);
    applyBounds();
}

void TbwkDialogControl::SetTop(double value) {
    TbwkReportComponent::SetTop(value);
    applyBounds();
}

void TbwkDialogControl::SetWidth(double value) {
    TbwkReportComponent::SetWidth(value);
    applyBounds();
}

void TbwkDialogControl::SetHeight(double value) {
    TbwkReportComponent::SetHeight(value);
    applyBounds();
}

void TbwkDialogControl::SetVisible(bool value) {
    TbwkReportComponent::SetVisible(value);
    if (control_)
        control_->SetVisible(value);
}

void TbwkDialogControl::SetParentFont(bool value) {
    TbwkReportComponent::SetParentFont(value);
    if (control_)
        control_->SetParentFont(value);
}

void TbwkDialogControl::FontChanged() {
    TbwkReportComponent::FontChanged();
    if (control_)
        control_->SetFont(*Font());
}

// ---- tree and names --------------------------------------------------------------------------

void TbwkDialogControl::SetParent(TbwkComponent* P) {
    TbwkReportComponent::SetParent(P);
    placeControl();
}

void TbwkDialogControl::placeControl() {
    if (!control_ || HasState(csDestroying))
        return;
    // A parent dialog control counts only once its own control exists. Otherwise, and with no
    // dialog page as parent, the control goes to the holder.
    if (auto* parentControl = dynamic_cast<TbwkDialogControl*>(Parent());
        parentControl && parentControl->control_)
        control_->PlaceOn(*parentControl->control_);
    else if (auto* page = dynamic_cast<TbwkDialogPage*>(Parent()))
        control_->PlaceOn(page->Window());
    else
        control_->PlaceInHolder();
}

void TbwkDialogControl::SetName(const QString& name) {
    // The old name is taken before the change. The caption then gets Name() rather than name, so
    // it shows what the base actually stored, and a caption edited to anything else is left alone.
    const QString oldName = Name();
    TbwkReportComponent::SetName(name);
    if (control_ && control_->HasCaption() && !IsLoading() && control_->Caption() == oldName)
        control_->SetCaption(Name());
}

// ---- drawing ---------------------------------------------------------------------------------

void TbwkDialogControl::Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY,
                             double offsetX, double offsetY) {
    const int width = pixels(Width()), height = pixels(Height());
    // Nothing is drawn below one pixel or above 10000 a side, which caps the bitmap at 10000 ×
    // 10000 × 4 bytes.
    if (width < 1 || height < 1 || width > 10000 || height > 10000)
        return;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.fill(bw::platform::toQColor(bw::platform::systemColor(bw::platform::colorBtnFace)));
    if (control_)
        control_->PaintInto(image);
    // The bitmap has the unscaled size, and the target carries the scale and offset. Its far
    // corner is one less because a QRect from two points includes both: AbsLeft 10, Width 50 and
    // scaleX 2 give left 20 and right 119, 100 pixels wide.
    const QRect target(
        QPoint(pixels(offsetX + AbsLeft() * scaleX), pixels(offsetY + AbsTop() * scaleY)),
        QPoint(pixels(offsetX + (AbsLeft() + Width()) * scaleX) - 1,
               pixels(offsetY + (AbsTop() + Height()) * scaleY) - 1));
    canvas.drawImage(target, image, false);
}

} // namespace bw::report
