/*
 * Wraps one Qt widget as a dialog control's platform window, owning it and forwarding bounds,
 * enabled state, hint, font, caption, focus and painting to it. The widget starts detached and
 * hidden, and gets a parent only through PlaceOn, which picks it up from another QtControlWindow
 * or from a TbwkDialogForm. Visibility is kept in visible_ and applied only while the widget has a
 * parent. The widget is held by QPointer, so every call becomes a no-op once something else has
 * destroyed it.
 */
#include "dialogpage/QtControlWindow.h"

#include "dialogpage/TbwkDialogForm.h"
#include "platform/Fonts.h"
#include "report/model/TbwkFont.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>

namespace bw::dialogpage {

// Detaching and hiding here means a new control never shows as a top-level window of its own
// before it is placed.
QtControlWindow::QtControlWindow(QWidget* widget) : widget_(widget) {
    Q_ASSERT(widget);
    widget_->setParent(nullptr);
    widget_->hide();
}

// If a parent widget already deleted the widget, the QPointer reads null and deleting null does
// nothing.
QtControlWindow::~QtControlWindow() {
    delete widget_.data();
}

// Negative sizes are clamped, so a width of -5 becomes 0.
void QtControlWindow::SetBounds(int left, int top, int width, int height) {
    if (widget_)
        widget_->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

// The wish is stored even while unparented, so that reparent can apply it later; showing an
// unparented widget would open it as a separate window.
void QtControlWindow::SetVisible(bool visible) {
    visible_ = visible;
    if (widget_ && widget_->parentWidget())
        widget_->setVisible(visible);
}

bool QtControlWindow::Enabled() const {
    return widget_ && widget_->isEnabled();
}

void QtControlWindow::SetEnabled(bool enabled) {
    if (widget_)
        widget_->setEnabled(enabled);
}

void QtControlWindow::SetHint(const QString& hint) {
    hint_ = hint;
    applyHint();
}

void QtControlWindow::SetShowHint(bool show) {
    showHint_ = show;
    applyHint();
}

void QtControlWindow::applyHint() {
    if (widget_)
        widget_->setToolTip(showHint_ ? hint_ : QString());
}

void QtControlWindow::SetFont(const report::TbwkFont& font) {
    if (!widget_)
        return;
    QFont f = bw::platform::fontFromHeight(font.Name(), font.Height());
    f.setBold(font.Style() & report::TbwkFont::fsBold);
    f.setItalic(font.Style() & report::TbwkFont::fsItalic);
    f.setUnderline(font.Style() & report::TbwkFont::fsUnderline);
    f.setStrikeOut(font.Style() & report::TbwkFont::fsStrikeOut);
    widget_->setFont(f);
}

bool QtControlWindow::HasCaption() const {
    return qobject_cast<QAbstractButton*>(widget_) || qobject_cast<QLabel*>(widget_);
}

QString QtControlWindow::Caption() const {
    if (auto* button = qobject_cast<QAbstractButton*>(widget_))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget_))
        return label->text();
    return QString();
}

void QtControlWindow::SetCaption(const QString& caption) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget_))
        button->setText(caption);
    else if (auto* label = qobject_cast<QLabel*>(widget_))
        label->setText(caption);
}

// Qt hides a widget when it changes parent, so visibility is set again from visible_, and only
// when there is a parent. The geometry is saved and restored around the move.
void QtControlWindow::reparent(QWidget* parent) {
    if (!widget_)
        return;
    const QRect bounds = widget_->geometry();
    widget_->setParent(parent);
    widget_->setGeometry(bounds);
    widget_->setVisible(parent && visible_);
}

// A parent that is not a QtControlWindow has no widget to hold this one, so the widget is detached
// instead.
void QtControlWindow::PlaceOn(report::TbwkControlWindow& parent) {
    auto* qtParent = dynamic_cast<QtControlWindow*>(&parent);
    reparent(qtParent ? qtParent->Widget() : nullptr);
}

// The form is a QDialog, hence a QWidget. Any other window type casts to null and detaches the
// widget.
void QtControlWindow::PlaceOn(report::TbwkDialogWindow& window) {
    reparent(dynamic_cast<TbwkDialogForm*>(&window));
}

void QtControlWindow::PlaceInHolder() {
    reparent(nullptr);
}

void QtControlWindow::PaintInto(QImage& image) {
    if (widget_)
        widget_->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
}

void QtControlWindow::SetFocus() {
    if (widget_)
        widget_->setFocus();
}

} // namespace bw::dialogpage
