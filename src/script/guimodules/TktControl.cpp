// The base of the script controls: a widget's events turned into script events, bounds,
// visibility and parents, and the abstract classes scripts know by name.
#include "script/guimodules/TktControls.h"

#include "core/Ref.h"
#include "core/TextCodec.h"
#include "platform/EntryPoint.h"
#include "platform/SystemColors.h"
#include "platform/VirtualKeys.h"
#include "script/TktVariables.h"
#include "script/guimodules/TktControlsSupport.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>

namespace bw::script {

namespace {

// The platform's shift state bits: ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble.
int shiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool dbl = false) {
    // Builds the shift set bit by bit: Shift+Ctrl with the left button held gives 1|4|8 = 13, and
    // a double click adds 64.
    int s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= 1;
    if (modifiers & Qt::AltModifier)
        s |= 2;
    if (modifiers & Qt::ControlModifier)
        s |= 4;
    if (buttons & Qt::LeftButton)
        s |= 8;
    if (buttons & Qt::RightButton)
        s |= 16;
    if (buttons & Qt::MiddleButton)
        s |= 32;
    if (dbl)
        s |= 64;
    return s;
}

int mouseButtonOf(Qt::MouseButton b) {
    // Any button other than right or middle, extra buttons included, maps to mbLeft (0).
    return b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : 0; // mbLeft, mbRight, mbMiddle
}

} // namespace

// Turns the widget's events into the control's script events.
class TktControlEvents : public QObject {
public:
    // The control owns this filter through events_, so the reference never outlives the control.
    explicit TktControlEvents(TktControl& control) : control_(control) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Events for any other watched object pass through untouched.
        if (watched != control_.widget())
            return false;
        bool swallowed = false;
        // If the handler throws, guarded deals with the failure and swallowed stays false, so the
        // widget still gets the event.
        control_.guarded([&] { swallowed = scriptEvent(event); });
        return swallowed;
    }

private:
    // Calls the handler of a widget event; true when the handler swallowed it (a key).
    bool scriptEvent(QEvent* event) {
        TktControl& c = control_;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            const auto* e = static_cast<QMouseEvent*>(event);
            // Coordinates are widget-local and truncated to int.
            const auto& handler =
                event->type() == QEvent::MouseButtonPress ? c.onMouseDown : c.onMouseUp;
            if (handler)
                handler(&c, mouseButtonOf(e->button()), shiftOf(e->modifiers(), e->buttons()),
                        int(e->position().x()), int(e->position().y()));
            // Clicks of widgets without a click signal of their own (labels, forms).
            if (event->type() == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton &&
                ownClick())
                c.fire(c.onClick);
            break;
        }
        case QEvent::MouseButtonDblClick:
            c.fire(c.onDblClick);
            break;
        case QEvent::MouseMove:
            if (c.onMouseMove) {
                const auto* e = static_cast<QMouseEvent*>(event);
                c.onMouseMove(&c, shiftOf(e->modifiers(), e->buttons()), int(e->position().x()),
                              int(e->position().y()));
            }
            break;
        case QEvent::Resize:
            c.fire(c.onResize);
            break;
        case QEvent::FocusIn:
            c.fire(c.onEnter);
            break;
        case QEvent::FocusOut:
            c.fire(c.onExit);
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* e = static_cast<QKeyEvent*>(event);
            // A key that maps to 0 reaches neither onKeyDown nor onKeyUp, though it can still
            // reach onKeyPress.
            int key = bw::platform::VirtualKeyOf(e->key());
            const auto& handler = event->type() == QEvent::KeyPress ? c.onKeyDown : c.onKeyUp;
            if (handler && key != 0) {
                // Returning true from the filter keeps the key event from reaching the widget.
                handler(&c, key, shiftOf(e->modifiers(), Qt::NoButton));
                if (key == 0)
                    return true; // the handler swallowed the key
            }
            // Only the first character of the key's text is passed, encoded with encode936; keys
            // without text, such as bare modifiers, skip onKeyPress. An emptied character or a
            // leading NUL swallows the key.
            if (event->type() == QEvent::KeyPress && c.onKeyPress && !e->text().isEmpty()) {
                QByteArray ch = codec::encode936(e->text().left(1));
                c.onKeyPress(&c, ch);
                if (ch.isEmpty() || ch.at(0) == '\0')
                    return true;
            }
            break;
        }
        case QEvent::Show:
            c.fire(c.onShow);
            break;
        case QEvent::Hide:
            c.fire(c.onHide);
            break;
        case QEvent::WindowActivate:
            c.fire(c.onActivate);
            break;
        case QEvent::WindowDeactivate:
            c.fire(c.onDeactivate);
            break;
        case QEvent::Paint:
            // The filter still returns false afterwards, so the widget paints itself as usual.
            c.fire(c.onPaint);
            break;
        default:
            break;
        }
        return false;
    }

    // These classes have no click signal wired up, unlike buttons, check boxes and radio buttons,
    // which fire onClick from their signals; so a click is never fired twice.
    bool ownClick() const {
        return dynamic_cast<TktLabel*>(&control_) || dynamic_cast<TktForm*>(&control_) ||
               dynamic_cast<TktGroupBox*>(&control_);
    }
    TktControl& control_;
};

// ---- TControl -----------------------------------------------------------------------------

const ClassInfo& TktControl::staticClassInfo() {
    using C = TktControl;
    // Built once on first use; the property getters and setters all go through the adopted widget,
    // except Color, which is also stored.
    static const ClassInfo info = ClassBuilder<C>("TControl", &Component::staticClassInfo())
                                      .integer("Color", &C::color, &C::setColor, "TColor")
                                      .boolean("Enabled", &C::enabled, &C::setEnabled)
                                      .integer("Height", &C::height, &C::setHeight)
                                      .string("Hint", &C::hint, &C::setHint)
                                      .integer("Left", &C::left, &C::setLeft)
                                      .integer("Top", &C::top, &C::setTop)
                                      .boolean("Visible", &C::visible, &C::setVisible)
                                      .integer("Width", &C::width, &C::setWidth)
                                      .build();
    return info;
}

TktControl::TktControl(Component* owner) : Component(owner) {}

TktControl::~TktControl() {
    releaseReferences();
    // A form's widget frees its children's widgets with it: only a widget still alive goes.
    if (widget_) {
        // Removing the filter first keeps events raised while the widget is deleted from reaching
        // this control as it is being torn down.
        widget_->removeEventFilter(events_.get());
        delete widget_.data();
    }
}

void TktControl::guarded(const std::function<void()>& work) {
    const Ref<TktForm> owner(form()); // the work may free the form
    platform::Guarded(work, [&owner](const std::exception_ptr& failure) {
        // During a modal run the failure ends that run through the form; otherwise it is shown to
        // the user.
        if (owner && owner->isModal())
            owner->failModalRun(failure);
        else
            platform::ShowFailure(failure);
    });
}

TktForm* TktControl::form() {
    // The walk starts at this control, so a form returns itself.
    for (TktControl* c = this; c; c = c->parentControl())
        if (auto* f = dynamic_cast<TktForm*>(c))
            return f;
    return nullptr;
}

// Until a subclass constructor calls this, the widget-based getters return 0 or empty values and
// the setters do nothing.
void TktControl::adopt(QWidget* widget) {
    widget_ = widget;
    events_ = std::make_unique<TktControlEvents>(*this);
    widget->installEventFilter(events_.get());
}

int TktControl::left() const {
    return widget_ ? widget_->x() : 0;
}
void TktControl::setLeft(int v) {
    if (widget_)
        widget_->move(v, widget_->y());
}
int TktControl::top() const {
    return widget_ ? widget_->y() : 0;
}
void TktControl::setTop(int v) {
    if (widget_)
        widget_->move(widget_->x(), v);
}
int TktControl::width() const {
    return widget_ ? widget_->width() : 0;
}
void TktControl::setWidth(int v) {
    // Width and Height go through setBounds, so onCanResize gets its say and the position is kept.
    setBounds(left(), top(), v, height());
}
int TktControl::height() const {
    return widget_ ? widget_->height() : 0;
}
void TktControl::setHeight(int v) {
    setBounds(left(), top(), width(), v);
}

void TktControl::setBounds(int left, int top, int width, int height) {
    if (!widget_)
        return;
    // Negative sizes are clamped to 0: a width of -5 becomes 0.
    int w = std::clamp(width, 0, QWIDGETSIZE_MAX), h = std::clamp(height, 0, QWIDGETSIZE_MAX);
    bool resize = true;
    // onCanResize is asked only when the size really changes; it may alter w and h or veto the
    // resize, but the move always happens.
    if (onCanResize && (w != widget_->width() || h != widget_->height()))
        onCanResize(this, w, h, resize);
    widget_->move(left, top);
    if (resize)
        widget_->resize(std::clamp(w, 0, QWIDGETSIZE_MAX), std::clamp(h, 0, QWIDGETSIZE_MAX));
}

bool TktControl::visible() const {
    // A child widget's isVisible is false while its parent is hidden, so only a form reads the
    // widget; other controls report the flag the script set.
    if (widget_ && dynamic_cast<const TktForm*>(this))
        return widget_->isVisible();
    return visible_;
}

void TktControl::setVisible(bool v) {
    visible_ = v;
    // A control shows when its parent does (one without a parent never shows); a form shows
    // and hides at once.
    if (widget_ && (widget_->parentWidget() || dynamic_cast<TktForm*>(this) || !v))
        widget_->setVisible(v);
}

bool TktControl::enabled() const {
    return widget_ ? widget_->isEnabled() : false;
}
void TktControl::setEnabled(bool v) {
    if (widget_)
        widget_->setEnabled(v);
}
QString TktControl::hint() const {
    return widget_ ? widget_->toolTip() : QString();
}
void TktControl::setHint(const QString& v) {
    if (widget_)
        widget_->setToolTip(v);
}

void TktControl::setColor(int v) {
    // The colour is kept even without a widget, and it is applied to the palette's Window role.
    color_ = v;
    if (!widget_)
        return;
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, colorOf(v));
    widget_->setPalette(palette);
}

TktWinControl* TktControl::parentControl() const {
    return parent_;
}

void TktControl::setParentControl(TktWinControl* parent) {
    // Walks up from the new parent: placing B inside A when A is already inside B reaches B, and
    // throws; so does making a control its own parent.
    for (TktControl* p = parent; p; p = p->parentControl())
        if (p == this)
            throw TktRuntimeError(QStringLiteral("A control cannot be placed inside itself"));
    parent_ = parent;
    if (!widget_)
        return;
    QWidget* container = parent ? parent->widget() : nullptr;
    // A scroll area's children go into its inner widget, not into the area itself.
    if (auto* scroll = qobject_cast<QScrollArea*>(container))
        container = scroll->widget();
    const QPoint at = widget_->pos();
    widget_->setParent(container);
    widget_->move(at);
    // Qt hides a widget whenever its parent changes, so it is shown again only when it has a
    // container and the script left it visible.
    if (container && visible_)
        widget_->show();
}

const ClassInfo& TktWinControl::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktWinControl>("TWinControl", &TktControl::staticClassInfo()).build();
    return info;
}

void TktWinControl::setFocus() {
    if (widget())
        widget()->setFocus();
}

// The abstract classes between a control and TWinControl that scripts know by name.
const ClassInfo& customComboBoxInfo() {
    // These infos give the abstract names a place in the class chain, registered over the concrete
    // types that follow them.
    static const ClassInfo info =
        ClassBuilder<TktComboBox>("TCustomComboBox", &TktWinControl::staticClassInfo()).build();
    return info;
}
const ClassInfo& customListBoxInfo() {
    static const ClassInfo info =
        ClassBuilder<TktListBox>("TCustomListBox", &TktWinControl::staticClassInfo()).build();
    return info;
}
const ClassInfo& scrollingWinControlInfo() {
    static const ClassInfo info =
        ClassBuilder<TktWinControl>("TScrollingWinControl", &TktWinControl::staticClassInfo())
            .build();
    return info;
}
const ClassInfo& customFormInfo() {
    // The chain runs TCustomForm, TScrollingWinControl, TWinControl, TControl, Component.
    static const ClassInfo info =
        ClassBuilder<TktForm>("TCustomForm", &scrollingWinControlInfo()).build();
    return info;
}

} // namespace bw::script
