/*
 * Wraps Qt widgets as the script's controls. Concrete controls such as labels, edits and forms
 * adopt one Qt widget in their constructor and read and write their published properties straight
 * from it, giving 0, false or empty text while there is none. Each adopted widget gets a
 * TktControlEvents filter that turns its Qt events into OnMouseDown, OnKeyPress, OnPaint and the
 * other script events. The memo, combo box and list box copy their lines into the widget on each
 * change; the memo also copies user edits back, guarded by a syncing flag. Forms run on a
 * FormDialog whose close paths pass through closeRequested, and ShowModal, Close, Hide and a
 * button's ModalResult all meet in setModalResult.
 */
#include "script/modules/TktControls.h"

#include "core/TextCodec.h"
#include "platform/SystemColors.h"
#include "platform/VirtualKeys.h"
#include "script/TktVariables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>

namespace bw::script {

namespace {

// The platform's shift state bits: ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble.
int shiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool dbl = false) {
    // Builds the shift set one bit per state: Shift with Ctrl while the left button is down gives
    // 1 | 4 | 8 = 13, and a double click adds 64.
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
    // Right maps to 1 and middle to 2; left and any other button, such as the extra side buttons,
    // map to 0.
    return b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : 0; // mbLeft, mbRight, mbMiddle
}

// The index order matches TktCheckBox::state(): 0 unchecked, 1 checked, 2 grayed.
const QStringList checkStates{"cbUnchecked", "cbChecked", "cbGrayed"};

} // namespace

// Turns the widget's events into the control's script events.
class TktControlEvents : public QObject {
public:
    // Holds a reference to its control, which owns this filter through events_.
    explicit TktControlEvents(TktControl& control) : control_(control) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter reacts only to the control's current widget; events of any other object pass
        // through untouched.
        if (watched != control_.widget())
            return false;
        TktControl& c = control_;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            const auto* e = static_cast<QMouseEvent*>(event);
            // Handlers get the button, the shift set including buttons still held, and the
            // position in widget coordinates truncated to int.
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
            // OnDblClick carries no button, shift set or position.
            c.fire(c.onDblClick);
            break;
        case QEvent::MouseMove:
            // OnMouseMove gets the buttons held during the move in its shift set, for example 8
            // while dragging with the left button.
            if (c.onMouseMove) {
                const auto* e = static_cast<QMouseEvent*>(event);
                c.onMouseMove(&c, shiftOf(e->modifiers(), e->buttons()), int(e->position().x()),
                              int(e->position().y()));
            }
            break;
        case QEvent::Resize:
            // Resize, focus, show, hide, activation and paint each map one to one onto a
            // parameterless script event.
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
            // A key whose code maps to 0 skips OnKeyDown and OnKeyUp, but OnKeyPress below can
            // still run for it.
            int key = bw::platform::VirtualKeyOf(e->key());
            const auto& handler = event->type() == QEvent::KeyPress ? c.onKeyDown : c.onKeyUp;
            if (handler && key != 0) {
                handler(&c, key, shiftOf(e->modifiers(), Qt::NoButton));
                if (key == 0)
                    return true; // the handler swallowed the key
            }
            if (event->type() == QEvent::KeyPress && c.onKeyPress && !e->text().isEmpty()) {
                // OnKeyPress gets only the first character of the typed text, as bytes from
                // codec::encode936. If ch is empty or starts with NUL after the handler, the event
                // is consumed and the widget never gets the key.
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
            c.fire(c.onPaint);
            break;
        default:
            break;
        }
        // Returning false lets the widget handle every event normally; the script events only
        // observe it.
        return false;
    }

private:
    bool ownClick() const {
        // Labels, forms and group boxes have no clicked signal, so the release case is their only
        // source of OnClick. Buttons, check boxes and radio buttons fire OnClick from their own
        // signal and are left out here, so one click does not fire it twice.
        return dynamic_cast<TktLabel*>(&control_) || dynamic_cast<TktForm*>(&control_) ||
               dynamic_cast<TktGroupBox*>(&control_);
    }
    TktControl& control_;
};

// ---- TControl -----------------------------------------------------------------------------

const ClassInfo& TktControl::staticClassInfo() {
    using C = TktControl;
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
        // Removing the filter before deleting the widget keeps events sent during the widget's own
        // teardown away from this control's handlers.
        widget_->removeEventFilter(events_.get());
        delete widget_.data();
    }
}

void TktControl::adopt(QWidget* widget) {
    // Each adopt call creates a fresh TktControlEvents bound to this control; the constructors
    // call it once with the widget they build.
    widget_ = widget;
    events_ = std::make_unique<TktControlEvents>(*this);
    widget->installEventFilter(events_.get());
}

// Position and size are read from the widget and are 0 when there is none.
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
    // Width and Height go through setBounds so that OnCanResize is asked; Left and Top move the
    // widget directly and never ask it.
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
    // Negative sizes become 0: setBounds(0, 0, -5, 30) asks OnCanResize about 0 x 30.
    int w = std::clamp(width, 0, QWIDGETSIZE_MAX), h = std::clamp(height, 0, QWIDGETSIZE_MAX);
    bool resize = true;
    // OnCanResize is asked only when the size actually changes; if resize comes back false, the
    // move still happens but the size stays.
    if (onCanResize && (w != widget_->width() || h != widget_->height()))
        onCanResize(this, w, h, resize);
    widget_->move(left, top);
    if (resize)
        widget_->resize(std::clamp(w, 0, QWIDGETSIZE_MAX), std::clamp(h, 0, QWIDGETSIZE_MAX));
}

bool TktControl::visible() const {
    // A form reports its window's real visibility, which the user changes by closing it. Other
    // controls report the stored flag, because a child widget reads as hidden whenever its parent
    // is.
    if (widget_ && dynamic_cast<const TktForm*>(this))
        return widget_->isVisible();
    return visible_;
}

void TktControl::setVisible(bool v) {
    // visible_ is stored even when the widget is left alone, so setParentControl can show the
    // control once it gets a container.
    visible_ = v;
    // A control shows when its parent does (one without a parent never shows); a form shows
    // and hides at once.
    if (widget_ && (widget_->parentWidget() || dynamic_cast<TktForm*>(this) || !v))
        widget_->setVisible(v);
}

bool TktControl::enabled() const {
    // A control without a widget reads as disabled.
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
    // The colour is stored even without a widget; with one, colorOf turns it into the palette's
    // Window role.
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
    // Walks up from the new parent, and meeting this control means the move would make a cycle.
    // Example: putting a form into a group box that sits on that same form.
    for (TktControl* p = parent; p; p = p->parentControl())
        if (p == this)
            throw TktRuntimeError(QStringLiteral("A control cannot be placed inside itself"));
    // parent_ is set even without a widget; only an existing widget is re-parented.
    parent_ = parent;
    if (!widget_)
        return;
    QWidget* container = parent ? parent->widget() : nullptr;
    // A scroll box's children go into its inner content widget, so they scroll with it.
    if (auto* scroll = qobject_cast<QScrollArea*>(container))
        container = scroll->widget();
    // The position is saved and restored around setParent, so the control keeps its coordinates in
    // the new container.
    const QPoint at = widget_->pos();
    widget_->setParent(container);
    widget_->move(at);
    // QWidget::setParent hides the widget, so it is shown again when Visible is on. Without a
    // container it stays hidden.
    if (container && visible_)
        widget_->show();
}

const ClassInfo& TktWinControl::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktWinControl>("TWinControl", &TktControl::staticClassInfo()).build();
    return info;
}

void TktWinControl::setFocus() {
    // SetFocus does nothing for a control without a widget.
    if (widget())
        widget()->setFocus();
}

// ---- captioned controls -------------------------------------------------------------------

template <class T> ClassBuilder<T> captioned(const char* name, const ClassInfo* parent) {
    // Starts a creatable class with a Caption property of type TCaption; the caller adds its own
    // properties and builds it.
    ClassBuilder<T> b(QString::fromLatin1(name), parent);
    b.template creatable<Component>();
    b.string("Caption", &T::caption, &T::setCaption, "TCaption");
    return b;
}

const ClassInfo& TktLabel::staticClassInfo() {
    static const ClassInfo info =
        captioned<TktLabel>("TLabel", &TktControl::staticClassInfo())
            .enumeration("Alignment", "TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"},
                         &TktLabel::alignment, &TktLabel::setAlignment)
            .boolean("WordWrap", &TktLabel::wordWrap, &TktLabel::setWordWrap)
            .build();
    return info;
}

TktLabel::TktLabel(Component* owner) : TktCaptionControl(owner) {
    adopt(new QLabel);
}
QString TktLabel::caption() const {
    auto* l = qobject_cast<QLabel*>(widget());
    return l ? l->text() : QString();
}
void TktLabel::setCaption(const QString& caption) {
    if (auto* l = qobject_cast<QLabel*>(widget())) {
        l->setText(caption);
        // adjustSize fits the label to its new text, so the label grows or shrinks with its
        // caption.
        l->adjustSize();
    }
}
int TktLabel::alignment() const {
    auto* l = qobject_cast<QLabel*>(widget());
    if (!l)
        return 0;
    // Reads Qt's horizontal flag back as the taLeftJustify, taRightJustify or taCenter ordinal;
    // any other alignment, such as justified, reads as 0.
    return l->alignment() & Qt::AlignRight ? 1 : l->alignment() & Qt::AlignHCenter ? 2 : 0;
}
void TktLabel::setAlignment(int taValue) {
    // Every alignment is combined with AlignTop, so the text stays at the top whatever the label's
    // height; values other than 1 and 2 give left.
    if (auto* l = qobject_cast<QLabel*>(widget()))
        l->setAlignment((taValue == 1   ? Qt::AlignRight
                         : taValue == 2 ? Qt::AlignHCenter
                                        : Qt::AlignLeft) |
                        Qt::AlignTop);
}
bool TktLabel::wordWrap() const {
    auto* l = qobject_cast<QLabel*>(widget());
    return l && l->wordWrap();
}
void TktLabel::setWordWrap(bool on) {
    if (auto* l = qobject_cast<QLabel*>(widget()))
        l->setWordWrap(on);
}

const ClassInfo& TktButton::staticClassInfo() {
    static const ClassInfo info =
        captioned<TktButton>("TButton", &TktWinControl::staticClassInfo())
            .boolean("Cancel", &TktButton::cancel, &TktButton::cancel)
            .boolean("Default", &TktButton::isDefault, &TktButton::setDefault)
            .integer("ModalResult", &TktButton::modalResult, &TktButton::modalResult,
                     "TModalResult")
            .build();
    return info;
}

TktButton::TktButton(Component* owner) : TktCaptionControl(owner) {
    auto* b = new QPushButton;
    adopt(b);
    QObject::connect(b, &QPushButton::clicked, [this] { clicked(); });
}
void TktButton::clicked() {
    // OnClick runs before the modal result is applied, so its handler still sees the form showing.
    fire(onClick);
    // A button with a modal result ends the form it is on.
    if (modalResult == 0)
        return;
    // Walks up the parents to the nearest form. For a button in a group box on a form, the walk
    // passes the group box and sets the form's result, which ends the form if it is modal.
    for (TktControl* p = parentControl(); p; p = p->parentControl())
        if (auto* form = dynamic_cast<TktForm*>(p)) {
            form->setModalResult(modalResult);
            return;
        }
}
QString TktButton::caption() const {
    auto* b = qobject_cast<QPushButton*>(widget());
    return b ? b->text() : QString();
}
void TktButton::setCaption(const QString& caption) {
    if (auto* b = qobject_cast<QPushButton*>(widget()))
        b->setText(caption);
}
bool TktButton::isDefault() const {
    auto* b = qobject_cast<QPushButton*>(widget());
    return b && b->isDefault();
}
void TktButton::setDefault(bool on) {
    if (auto* b = qobject_cast<QPushButton*>(widget()))
        b->setDefault(on);
}

const ClassInfo& TktCheckBox::staticClassInfo() {
    using C = TktCheckBox;
    static const ClassInfo info =
        captioned<C>("TCheckBox", &TktWinControl::staticClassInfo())
            .boolean("AllowGrayed", &C::allowGrayed, &C::setAllowGrayed)
            .boolean("Checked", &C::checked, &C::setChecked)
            .enumeration("State", "TCheckBoxState", checkStates, &C::state, &C::setState)
            .build();
    return info;
}

TktCheckBox::TktCheckBox(Component* owner) : TktCaptionControl(owner) {
    auto* b = new QCheckBox;
    adopt(b);
    QObject::connect(b, &QCheckBox::clicked, [this] { fire(onClick); });
}
QString TktCheckBox::caption() const {
    auto* b = qobject_cast<QCheckBox*>(widget());
    return b ? b->text() : QString();
}
void TktCheckBox::setCaption(const QString& caption) {
    if (auto* b = qobject_cast<QCheckBox*>(widget()))
        b->setText(caption);
}
bool TktCheckBox::checked() const {
    // Only the checked state counts, so a grayed box reads Checked as false.
    return state() == 1;
}
void TktCheckBox::setChecked(bool on) {
    setState(on ? 1 : 0);
}
int TktCheckBox::state() const {
    auto* b = qobject_cast<QCheckBox*>(widget());
    if (!b)
        return 0;
    return b->checkState() == Qt::Checked ? 1 : b->checkState() == Qt::PartiallyChecked ? 2 : 0;
}
void TktCheckBox::setState(int cbState) {
    if (auto* b = qobject_cast<QCheckBox*>(widget())) {
        // A grayed state switches tristate on first so the box can hold it; going back to 0 or 1
        // leaves tristate as it was.
        if (cbState == 2)
            b->setTristate(true);
        b->setCheckState(cbState == 1   ? Qt::Checked
                         : cbState == 2 ? Qt::PartiallyChecked
                                        : Qt::Unchecked);
    }
}
bool TktCheckBox::allowGrayed() const {
    auto* b = qobject_cast<QCheckBox*>(widget());
    return b && b->isTristate();
}
void TktCheckBox::setAllowGrayed(bool on) {
    if (auto* b = qobject_cast<QCheckBox*>(widget()))
        b->setTristate(on);
}

const ClassInfo& TktRadioButton::staticClassInfo() {
    using C = TktRadioButton;
    static const ClassInfo info = captioned<C>("TRadioButton", &TktWinControl::staticClassInfo())
                                      .boolean("Checked", &C::checked, &C::setChecked)
                                      .build();
    return info;
}

TktRadioButton::TktRadioButton(Component* owner) : TktCaptionControl(owner) {
    auto* b = new QRadioButton;
    adopt(b);
    QObject::connect(b, &QRadioButton::clicked, [this] { fire(onClick); });
}
QString TktRadioButton::caption() const {
    auto* b = qobject_cast<QRadioButton*>(widget());
    return b ? b->text() : QString();
}
void TktRadioButton::setCaption(const QString& caption) {
    if (auto* b = qobject_cast<QRadioButton*>(widget()))
        b->setText(caption);
}
bool TktRadioButton::checked() const {
    auto* b = qobject_cast<QRadioButton*>(widget());
    return b && b->isChecked();
}
void TktRadioButton::setChecked(bool on) {
    // Qt radio buttons are auto-exclusive by default, so checking one unchecks its siblings in the
    // same parent widget.
    if (auto* b = qobject_cast<QRadioButton*>(widget()))
        b->setChecked(on);
}

const ClassInfo& TktGroupBox::staticClassInfo() {
    static const ClassInfo info =
        captioned<TktGroupBox>("TGroupBox", &TktWinControl::staticClassInfo()).build();
    return info;
}

TktGroupBox::TktGroupBox(Component* owner) : TktCaptionControl(owner) {
    adopt(new QGroupBox);
}
QString TktGroupBox::caption() const {
    auto* g = qobject_cast<QGroupBox*>(widget());
    return g ? g->title() : QString();
}
void TktGroupBox::setCaption(const QString& caption) {
    if (auto* g = qobject_cast<QGroupBox*>(widget()))
        g->setTitle(caption);
}

// ---- edits and lists ----------------------------------------------------------------------

const ClassInfo& TktEdit::staticClassInfo() {
    using C = TktEdit;
    static const ClassInfo info =
        ClassBuilder<C>("TEdit", &TktWinControl::staticClassInfo())
            .creatable<Component>()
            .integer("MaxLength", &C::maxLength, &C::setMaxLength)
            .character("PasswordChar", &C::passwordChar, &C::setPasswordChar)
            .boolean("ReadOnly", &C::readOnly, &C::setReadOnly)
            .string("Text", &C::text, &C::setText, "TCaption")
            .build();
    return info;
}

TktEdit::TktEdit(Component* owner) : TktWinControl(owner) {
    auto* e = new QLineEdit;
    adopt(e);
    // textChanged also fires for text set from the script, so assigning Text fires OnChange too.
    QObject::connect(e, &QLineEdit::textChanged, [this] { fire(onChange); });
}
QString TktEdit::text() const {
    auto* e = qobject_cast<QLineEdit*>(widget());
    return e ? e->text() : QString();
}
void TktEdit::setText(const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(widget()))
        e->setText(text);
}
int TktEdit::maxLength() const {
    // 32767 is QLineEdit's default maximum, so a limit at or above it reads as 0 and setting 0 or
    // less restores it. MaxLength := 0 stores 32767 and reads back 0; MaxLength := 40 reads back
    // 40.
    auto* e = qobject_cast<QLineEdit*>(widget());
    // The platform's 0 is "no limit".
    return e && e->maxLength() < 32767 ? e->maxLength() : 0;
}
void TktEdit::setMaxLength(int length) {
    if (auto* e = qobject_cast<QLineEdit*>(widget()))
        e->setMaxLength(length <= 0 ? 32767 : length);
}
bool TktEdit::readOnly() const {
    auto* e = qobject_cast<QLineEdit*>(widget());
    return e && e->isReadOnly();
}
void TktEdit::setReadOnly(bool on) {
    if (auto* e = qobject_cast<QLineEdit*>(widget()))
        e->setReadOnly(on);
}
void TktEdit::setPasswordChar(int c) {
    passwordChar_ = c;
    // Any nonzero character turns on password echo; the widget shows its own echo character, and
    // the stored value is not handed to it.
    if (auto* e = qobject_cast<QLineEdit*>(widget()))
        e->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

TktLinesControl::~TktLinesControl() {
    // onChange is cleared first, so a change to the lines during teardown cannot call showLines on
    // a control being destroyed.
    lines_.onChange = nullptr;
    releaseReferences(); // the lines are a part
}

void TktLinesControl::takeLines(const QStringList& lines) {
    // The syncing flag breaks the loop between widget and lines. A user edit lands here and sets
    // the lines, whose onChange calls showLines; showLines sees the flag and returns. In turn,
    // showLines sets the flag, so the textChanged that its own setPlainText causes returns here at
    // once.
    if (syncing_)
        return;
    const QScopedValueRollback guard(syncing_, true);
    lines_.setUnicodeLines(lines);
}

const ClassInfo& TktMemo::staticClassInfo() {
    using C = TktMemo;
    static const ClassInfo info =
        ClassBuilder<C>("TMemo", &TktWinControl::staticClassInfo())
            .creatable<Component>()
            .subObject(
                "Lines", [](const C& m) { return &const_cast<C&>(m).lines(); },
                &TktStrings::staticClassInfo())
            .boolean("ReadOnly", &C::readOnly, &C::setReadOnly)
            .boolean("WordWrap", &C::wordWrap, &C::setWordWrap)
            .build();
    return info;
}

TktMemo::TktMemo(Component* owner) : TktLinesControl(owner) {
    auto* e = new QPlainTextEdit;
    adopt(e);
    lines_.onChange = [this] { showLines(); };
    QObject::connect(e, &QPlainTextEdit::textChanged, [this, e] {
        // Splitting on newlines: "a\nb" gives two lines, and an empty memo gives one empty line.
        takeLines(e->toPlainText().split(u'\n'));
        fire(onChange);
    });
}
void TktMemo::showLines() {
    auto* e = qobject_cast<QPlainTextEdit*>(widget());
    if (!e || syncing_)
        return;
    const QScopedValueRollback guard(syncing_, true);
    // setPlainText replaces the whole text, so each script change to the lines moves the cursor
    // back to the start.
    e->setPlainText(lines_.unicodeLines().join(u'\n'));
}
bool TktMemo::readOnly() const {
    auto* e = qobject_cast<QPlainTextEdit*>(widget());
    return e && e->isReadOnly();
}
void TktMemo::setReadOnly(bool on) {
    if (auto* e = qobject_cast<QPlainTextEdit*>(widget()))
        e->setReadOnly(on);
}
bool TktMemo::wordWrap() const {
    auto* e = qobject_cast<QPlainTextEdit*>(widget());
    // Any wrap mode other than NoWrap counts as on; turning it on always picks WidgetWidth.
    return e && e->lineWrapMode() != QPlainTextEdit::NoWrap;
}
void TktMemo::setWordWrap(bool on) {
    if (auto* e = qobject_cast<QPlainTextEdit*>(widget()))
        e->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

namespace {
// The abstract classes between a control and TWinControl that scripts know by name.
const ClassInfo& customComboBoxInfo() {
    // These carry no properties; they only put the parent names scripts expect into the class
    // chains of TComboBox, TListBox, TScrollBox and TForm.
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
    static const ClassInfo info =
        ClassBuilder<TktForm>("TCustomForm", &scrollingWinControlInfo()).build();
    return info;
}
} // namespace

const ClassInfo& TktComboBox::staticClassInfo() {
    using C = TktComboBox;
    static const ClassInfo info =
        ClassBuilder<C>("TComboBox", &customComboBoxInfo())
            .creatable<Component>()
            .subObject(
                "Items", [](const C& m) { return &const_cast<C&>(m).lines(); },
                &TktStrings::staticClassInfo())
            .enumeration("Style", "TComboBoxStyle",
                         {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
                          "csOwnerDrawVariable"},
                         &C::style, &C::setStyle)
            .string("Text", &C::text, &C::setText, "TCaption")
            .build();
    return info;
}

TktComboBox::TktComboBox(Component* owner) : TktLinesControl(owner) {
    auto* b = new QComboBox;
    // Starts editable, as csDropDown (0) is; only csDropDownList makes it non-editable.
    b->setEditable(true);
    adopt(b);
    lines_.onChange = [this] { showLines(); };
    // Both a change of the selected item and a change of the edited text fire OnChange.
    QObject::connect(b, &QComboBox::currentIndexChanged, [this] { fire(onChange); });
    QObject::connect(b, &QComboBox::editTextChanged, [this] { fire(onChange); });
}
void TktComboBox::showLines() {
    auto* b = qobject_cast<QComboBox*>(widget());
    if (!b || syncing_)
        return;
    const QScopedValueRollback guard(syncing_, true);
    // Refilling clears the current text, so the text is saved first, the selection is dropped to
    // -1 and, in an editable box, the text is put back. Text "abc" typed before Items change stays
    // "abc".
    const QString text = b->currentText();
    b->clear();
    b->addItems(lines_.unicodeLines());
    b->setCurrentIndex(-1);
    if (b->isEditable())
        b->setEditText(text);
}
int TktComboBox::itemIndex() const {
    auto* b = qobject_cast<QComboBox*>(widget());
    return b ? b->currentIndex() : -1;
}
void TktComboBox::setItemIndex(int index) {
    // An index outside 0..count-1, such as -5 or count, clears the selection instead of raising.
    if (auto* b = qobject_cast<QComboBox*>(widget()))
        b->setCurrentIndex(index >= 0 && index < b->count() ? index : -1);
}
QString TktComboBox::text() const {
    auto* b = qobject_cast<QComboBox*>(widget());
    return b ? b->currentText() : QString();
}
void TktComboBox::setText(const QString& text) {
    auto* b = qobject_cast<QComboBox*>(widget());
    if (!b)
        return;
    // An editable box takes any text. Otherwise the text selects the first matching item, and text
    // with no match (findText gives -1) clears the selection.
    if (b->isEditable())
        b->setEditText(text);
    else
        b->setCurrentIndex(b->findText(text));
}
bool TktComboBox::droppedDown() const {
    auto* b = qobject_cast<QComboBox*>(widget());
    // Dropped down means the popup's list view is showing.
    return b && b->view() && b->view()->isVisible();
}
void TktComboBox::setDroppedDown(bool on) {
    auto* b = qobject_cast<QComboBox*>(widget());
    if (!b)
        return;
    // OnDropDown fires before the popup opens, and OnCloseUp fires after it closes.
    if (on) {
        fire(onDropDown);
        b->showPopup();
    } else {
        b->hidePopup();
        fire(onCloseUp);
    }
}
void TktComboBox::setStyle(int csStyle) {
    // Only csDropDownList (2) makes the box non-editable; the other styles are stored but change
    // nothing else in the widget.
    style_ = csStyle;
    if (auto* b = qobject_cast<QComboBox*>(widget()))
        b->setEditable(csStyle != 2);
}

const ClassInfo& TktListBox::staticClassInfo() {
    using C = TktListBox;
    static const ClassInfo info =
        ClassBuilder<C>("TListBox", &customListBoxInfo())
            .creatable<Component>()
            .subObject(
                "Items", [](const C& m) { return &const_cast<C&>(m).lines(); },
                &TktStrings::staticClassInfo())
            .boolean("MultiSelect", &C::multiSelect, &C::setMultiSelect)
            .build();
    return info;
}

TktListBox::TktListBox(Component* owner) : TktLinesControl(owner) {
    auto* l = new QListWidget;
    adopt(l);
    lines_.onChange = [this] { showLines(); };
    // OnClick fires when the user clicks an item, not for selection made from the script.
    QObject::connect(l, &QListWidget::itemClicked, [this] { fire(onClick); });
}
void TktListBox::showLines() {
    auto* l = qobject_cast<QListWidget*>(widget());
    // No syncing guard is used here: the list widget has no connection that feeds items back into
    // the lines.
    if (!l)
        return;
    // Rebuilding the list drops the current row and any selection.
    l->clear();
    l->addItems(lines_.unicodeLines());
}
int TktListBox::itemIndex() const {
    auto* l = qobject_cast<QListWidget*>(widget());
    return l ? l->currentRow() : -1;
}
void TktListBox::setItemIndex(int index) {
    if (auto* l = qobject_cast<QListWidget*>(widget()))
        l->setCurrentRow(index >= 0 && index < l->count() ? index : -1);
}
bool TktListBox::multiSelect() const {
    auto* l = qobject_cast<QListWidget*>(widget());
    // Qt's MultiSelection makes each click toggle an item, with no modifier key needed.
    return l && l->selectionMode() == QAbstractItemView::MultiSelection;
}
void TktListBox::setMultiSelect(bool on) {
    if (auto* l = qobject_cast<QListWidget*>(widget()))
        l->setSelectionMode(on ? QAbstractItemView::MultiSelection
                               : QAbstractItemView::SingleSelection);
}
int TktListBox::selCount() const {
    auto* l = qobject_cast<QListWidget*>(widget());
    // The platform answers -1 for a list that selects one item only.
    if (!l || !multiSelect())
        return -1;
    // With MultiSelect on, this counts the selected items, 0 when none are selected.
    return int(l->selectedItems().size());
}
bool TktListBox::selected(int index) const {
    auto* l = qobject_cast<QListWidget*>(widget());
    // Unlike ItemIndex, Selected raises for an index outside the items, for example "List index
    // out of bounds (5)" on a list of five items.
    if (!l || index < 0 || index >= l->count())
        throw TktRuntimeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return l->item(index)->isSelected();
}
void TktListBox::setSelected(int index, bool on) {
    auto* l = qobject_cast<QListWidget*>(widget());
    if (!l || index < 0 || index >= l->count())
        throw TktRuntimeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    l->item(index)->setSelected(on);
}

const ClassInfo& TktScrollBox::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktScrollBox>("TScrollBox", &scrollingWinControlInfo())
            .creatable<Component>()
            .build();
    return info;
}

TktScrollBox::TktScrollBox(Component* owner) : TktWinControl(owner) {
    auto* area = new QScrollArea;
    // The inner widget holds the children (see setParentControl), and its fixed 2000 x 2000 size
    // sets how far the box scrolls.
    area->setWidget(new QWidget);
    area->widget()->resize(2000, 2000);
    adopt(area);
}

// ---- forms --------------------------------------------------------------------------------

namespace {
// The form's window: closing it (its close button, Escape) asks the form first.
class FormDialog : public QDialog {
public:
    explicit FormDialog(TktForm& form) : form_(form) {}
    void reject() override {
        // Escape and other reject paths close the window only when the form agrees; otherwise the
        // dialog stays open.
        if (form_.closeRequested())
            QDialog::reject();
    }
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the close event keeps the window open when OnCloseQuery or OnClose refuses.
        if (form_.closeRequested())
            QDialog::closeEvent(event);
        else
            event->ignore();
    }

private:
    TktForm& form_;
};
} // namespace

const ClassInfo& TktForm::staticClassInfo() {
    using C = TktForm;
    static const ClassInfo info =
        captioned<C>("TForm", &customFormInfo())
            .integer("BorderStyle", &C::borderStyle, &C::borderStyle, "TFormBorderStyle")
            .integer("ClientHeight", &C::clientHeight, &C::setClientHeight)
            .integer("ClientWidth", &C::clientWidth, &C::setClientWidth)
            .enumeration("Position", "TPosition",
                         {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                          "poScreenCenter", "poDesktopCenter"},
                         &C::position, &C::position)
            .build();
    return info;
}

TktForm::TktForm(Component* owner) : TktCaptionControl(owner) {
    auto* d = new FormDialog(*this);
    // A new form's window starts at 320 x 240.
    d->resize(320, 240);
    adopt(d);
}

TktForm::~TktForm() {
    // OnDestroy fires first, while the form's widget and its children's widgets still exist.
    fire(onDestroy);
    releaseReferences(); // the canvas is a part
}

QDialog* TktForm::dialog() const {
    return qobject_cast<QDialog*>(widget());
}

QString TktForm::caption() const {
    return widget() ? widget()->windowTitle() : QString();
}
void TktForm::setCaption(const QString& caption) {
    if (widget())
        widget()->setWindowTitle(caption);
}
int TktForm::clientWidth() const {
    // Client size equals the form widget's size, so ClientWidth and Width read and set the same
    // value.
    return width();
}
void TktForm::setClientWidth(int width) {
    setWidth(width);
}
int TktForm::clientHeight() const {
    return height();
}
void TktForm::setClientHeight(int height) {
    setHeight(height);
}

int TktForm::showModal() {
    QDialog* d = dialog();
    if (!d)
        return 0;
    // A form that is already modal or already showing cannot be shown modally, so exec is never
    // entered twice for one dialog.
    if (modal_ || d->isVisible())
        throw TktRuntimeError(QStringLiteral("Cannot make a visible window modal"));
    // OnCreate fires once, on whichever comes first of Show and ShowModal.
    if (!created_) {
        created_ = true;
        fire(onCreate);
    }
    // Each ShowModal starts with no result; the guard sets modal_ and restores it on return or
    // throw.
    modalResult_ = 0;
    const QScopedValueRollback guard(modal_, true);
    // A handler that set the result before the window came up (OnCreate, OnShow) ends it at once.
    d->setModal(true);
    d->show();
    // When a result is already set, setModalResult has already called done. exec is skipped
    // because it would show the window again and wait for a second result.
    if (modalResult_ == 0)
        d->exec();
    // The window is hidden whichever way the loop ended. A form closed through its close button
    // returns 2 (mrCancel) unless a result was set.
    d->hide();
    return modalResult_;
}

void TktForm::show() {
    if (!created_) {
        created_ = true;
        fire(onCreate);
    }
    if (QDialog* d = dialog())
        d->show();
}

void TktForm::hide() {
    // Hide on a modal form ends the modal loop with mrCancel, rather than hiding the window while
    // exec still waits on it.
    if (modal_) {
        setModalResult(2); // mrCancel
        return;
    }
    if (QDialog* d = dialog())
        d->hide();
}

bool TktForm::closeRequested() {
    // A close passes two checks. OnCloseQuery can refuse by clearing canClose; then OnClose can
    // refuse by setting the action to caNone (0). Any other action lets the close go ahead.
    bool canClose = true;
    if (onCloseQuery)
        onCloseQuery(this, canClose);
    if (!canClose)
        return false;
    int action = 1; // caHide
    if (onClose)
        onClose(this, action);
    if (action == 0) // caNone
        return false;
    // A modal form closed without a result ends with mrCancel, so ShowModal returns 2.
    if (modal_ && modalResult_ == 0)
        modalResult_ = 2; // mrCancel
    return true;
}

void TktForm::close() {
    if (!closeRequested())
        return;
    // Close passes the same checks as the window's close button. A modal form then ends exec with
    // its result; a modeless form just hides.
    if (QDialog* d = dialog()) {
        if (modal_)
            d->done(modalResult_);
        else
            d->hide();
    }
}

void TktForm::setModalResult(int result) {
    // The result is stored even when the form is not modal, but only a nonzero result on a modal
    // form ends the loop; setting 0 never closes it.
    modalResult_ = result;
    if (modal_ && result != 0)
        if (QDialog* d = dialog())
            d->done(result);
}

const ClassInfo& TktDataModule::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktDataModule>("TDataModule", &Component::staticClassInfo())
            .creatable<Component>()
            .build();
    return info;
}

const ClassInfo& TktApplication::staticClassInfo() {
    // Unlike TDataModule, this is registered without creatable<Component>().
    static const ClassInfo info =
        ClassBuilder<TktApplication>("TApplication", &Component::staticClassInfo()).build();
    return info;
}

} // namespace bw::script
