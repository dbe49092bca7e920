/*
 * Puts a report dialog page's window on a QDialog. It maps the page's geometry, look, border and
 * position settings onto Qt calls and runs the dialog modally with a modal result. It passes show,
 * hide, resize, move, activation, mouse and key events on to the page's Events() handlers. Closing
 * goes through mayClose, which asks those handlers. closeAsked_ makes sure one close asks them
 * only once. Every key stroke of the form and of all its descendant widgets is caught by event
 * filters and goes to the handlers before the focused control. resending_ lets a stroke that
 * previewKey rewrote pass through unchecked.
 */
#include "dialogpage/TbwkDialogForm.h"

#include "platform/VirtualKeys.h"

#include "platform/Fonts.h"
#include "platform/SystemColors.h"
#include "report/model/TbwkFont.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScreen>

namespace bw::dialogpage {

using namespace bw::report;

namespace {

QFont qtFontOf(const TbwkFont& font) {
    QFont f = bw::platform::fontFromHeight(font.Name(), font.Height());
    f.setBold(font.Style() & TbwkFont::fsBold);
    f.setItalic(font.Style() & TbwkFont::fsItalic);
    f.setUnderline(font.Style() & TbwkFont::fsUnderline);
    f.setStrikeOut(font.Style() & TbwkFont::fsStrikeOut);
    return f;
}

// The shift state as report scripts know it: 1 Shift, 2 Alt, 4 Ctrl.
int shiftStateOf(Qt::KeyboardModifiers modifiers) {
    // For example, Ctrl+Shift gives 4 | 1 = 5.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::AltModifier ? 2 : 0) |
           (modifiers & Qt::ControlModifier ? 4 : 0);
}

} // namespace

TbwkDialogForm::TbwkDialogForm(bool threadSafe, QWidget* parent)
    : QDialog(parent), threadSafe_(threadSafe) {
    // Mouse tracking is needed so that WindowMouseMoved fires without a button held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (threadSafe_)
        return; // the platform's defaults
    setWindowTitle(QStringLiteral(" "));
    resize(115, 59);
    SetColor(int(bw::platform::systemColor(bw::platform::colorBtnFace)));
    setFont(bw::platform::fontFromHeight(QStringLiteral("Tahoma"), -11));
}

TbwkDialogForm::~TbwkDialogForm() = default;

// ---- geometry --------------------------------------------------------------------------------

QRect TbwkDialogForm::Geometry() const {
    return frameGeometry();
}

void TbwkDialogForm::SetLeft(int left) {
    move(left, pos().y());
}

void TbwkDialogForm::SetTop(int top) {
    move(pos().x(), top);
}

void TbwkDialogForm::SetWidth(int width) {
    // The frame is what the outer size adds to the client size. A width of 300 with a frame of 16
    // leaves a client width of 284, and a result below 0 is clamped.
    const int frame = frameGeometry().width() - QDialog::width();
    resize(std::max(0, width - frame), QDialog::height());
}

void TbwkDialogForm::SetHeight(int height) {
    const int frame = frameGeometry().height() - QDialog::height();
    resize(QDialog::width(), std::max(0, height - frame));
}

QSize TbwkDialogForm::ClientSize() const {
    return size();
}

void TbwkDialogForm::SetClientWidth(int width) {
    resize(std::max(0, width), QDialog::height());
}

void TbwkDialogForm::SetClientHeight(int height) {
    resize(QDialog::width(), std::max(0, height));
}

// ---- look ------------------------------------------------------------------------------------

void TbwkDialogForm::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

void TbwkDialogForm::SetColor(int color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, bw::platform::toQColor(uint32_t(color)));
    setPalette(p);
    setAutoFillBackground(true);
}

void TbwkDialogForm::SetFont(const TbwkFont& font) {
    setFont(qtFontOf(font));
}

void TbwkDialogForm::SetPosition(TbwkWindowPosition position) {
    position_ = position;
}

void TbwkDialogForm::SetWindowState(TbwkWindowState state) {
    state_ = state;
}

void TbwkDialogForm::SetBorderStyle(TbwkBorderStyle style) {
    Qt::WindowFlags flags = Qt::Dialog;
    switch (style) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsSingle:
    case bsDialog:
        flags |= Qt::MSWindowsFixedSizeDialogHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        flags = Qt::Tool;
        break;
    default:
        break;
    }
    // The stay-on-top flag is carried over, because the border style replaces all the other flags.
    flags |= windowFlags() & Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
}

void TbwkDialogForm::SetStayOnTop(bool onTop) {
    // setWindowFlag re-creates and hides a shown window, so it is called only when the flag really
    // changes.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != onTop)
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

bool TbwkDialogForm::IsVisible() const {
    return isVisible();
}

void TbwkDialogForm::Hide() {
    hide();
}

// ---- modal run -------------------------------------------------------------------------------

void TbwkDialogForm::SetModalResult(int result) {
    // While the window is shown, a non-zero result ends it through done, which may still be
    // refused. Otherwise the result is only stored, and ShowModal resets it before it shows the
    // window.
    if (result != mrNone && isVisible())
        done(result);
    else
        modalResult_ = result;
}

int TbwkDialogForm::ShowModal() {
    modalResult_ = mrNone;
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
    case poMainFormCenter:
    case poOwnerFormCenter:
        // Every centring position is centred on the current screen's available area. If that
        // centre is (960,520), the frame centre (200,150) and pos (100,100), the window moves to
        // (860,470).
        if (const QScreen* s = screen())
            move(s->availableGeometry().center() - frameGeometry().center() + pos());
        break;
    default:
        break;
    }
    setWindowState(state_ == wsMaximized   ? Qt::WindowMaximized
                   : state_ == wsMinimized ? Qt::WindowMinimized
                                           : Qt::WindowNoState);
    exec();
    // A window closed without a result, for instance by Escape or the close box, counts as
    // cancelled.
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    return modalResult_;
}

bool TbwkDialogForm::mayClose() {
    return Events() && Events()->WindowCloseQuery();
}

void TbwkDialogForm::done(int r) {
    // When the close came through closeEvent, the handlers have already agreed, so they are not
    // asked a second time. A refusal resets the result, so that ShowModal does not return a
    // refused value.
    if (!closeAsked_ && !mayClose()) {
        modalResult_ = mrNone;
        return;
    }
    modalResult_ = r;
    QDialog::done(r);
}

void TbwkDialogForm::reject() {
    done(mrCancel);
}

void TbwkDialogForm::closeEvent(QCloseEvent* e) {
    if (!closeAsked_ && !mayClose()) {
        e->ignore();
        return;
    }
    // QDialog::closeEvent calls reject and so done. The flag stays set only for that call and is
    // restored afterwards.
    const QScopedValueRollback asked(closeAsked_, true);
    QDialog::closeEvent(e);
}

// ---- events ----------------------------------------------------------------------------------

void TbwkDialogForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (QWidget* focused = focusWidget())
        focused->setFocus(); // the focused control announced again
    if (Events())
        Events()->WindowShown();
}

void TbwkDialogForm::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (Events())
        Events()->WindowHidden();
}

void TbwkDialogForm::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (Events())
        Events()->WindowResized();
    // Only spontaneous changes, those coming from the window system, count as a change, so calls
    // to resize or move made here do not report one.
    if (e->spontaneous() && OnModified())
        OnModified()();
}

void TbwkDialogForm::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    if (e->spontaneous() && OnModified())
        OnModified()();
}

void TbwkDialogForm::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && Events()) {
        if (isActiveWindow())
            Events()->WindowActivated();
        else
            Events()->WindowDeactivated();
    }
}

void TbwkDialogForm::mouseReleaseEvent(QMouseEvent* e) {
    QDialog::mouseReleaseEvent(e);
    // A release outside the client area is a dragged-away press, not a click.
    if (Events() && rect().contains(e->position().toPoint()))
        Events()->WindowClicked();
}

void TbwkDialogForm::mouseMoveEvent(QMouseEvent* e) {
    QDialog::mouseMoveEvent(e);
    if (Events())
        Events()->WindowMouseMoved();
}

// ---- keys ------------------------------------------------------------------------------------

void TbwkDialogForm::childEvent(QChildEvent* e) {
    QDialog::childEvent(e);
    if (e->added() && e->child()->isWidgetType())
        watchChildren(e->child());
}

// Filters are installed on the whole subtree, because a widget arriving with children of its own
// sends no ChildAdded for them to the form.
void TbwkDialogForm::watchChildren(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watchChildren(child);
}

bool TbwkDialogForm::event(QEvent* e) {
    // While resending_ is set, the rewritten replacement goes through Qt's normal handling without
    // being previewed again.
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && !resending_) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (previewKey(this, key))
            return true;
        // The form claims Tab for itself instead of moving the focus.
        if (e->type() == QEvent::KeyPress &&
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Calling keyPressEvent directly passes by QDialog::event, which would otherwise use
            // Tab to move the focus.
            keyPressEvent(key);
            return true;
        }
    }
    return QDialog::event(e);
}

bool TbwkDialogForm::eventFilter(QObject* watched, QEvent* e) {
    // Widgets added later to any watched widget are watched too, so deep descendants are covered.
    if (e->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(e)->child();
        if (child->isWidgetType())
            watchChildren(child);
    } else if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && !resending_) {
        // Returning true from the filter stops the key from reaching the watched widget.
        return previewKey(watched, static_cast<QKeyEvent*>(e));
    }
    return QDialog::eventFilter(watched, e);
}

bool TbwkDialogForm::previewKey(QObject* target, QKeyEvent* key) {
    if (!Events())
        return false;
    const int shift = shiftStateOf(key->modifiers());
    int code = bw::platform::VirtualKeyOf(key->key());
    if (key->type() == QEvent::KeyRelease) {
        if (code != 0)
            Events()->WindowKeyUp(code, shift);
        // The release counts as swallowed only when code is 0 after WindowKeyUp ran while the key
        // itself maps to a virtual key.
        return code == 0 && bw::platform::VirtualKeyOf(key->key()) != 0;
    }
    if (code != 0) {
        Events()->WindowKeyDown(code, shift);
        if (code == 0)
            return true;
    }
    // Only keys whose text starts with a printable character go to WindowKeyPress. Others, such as
    // a bare Shift, reach the control unchanged.
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    QChar character = text.at(0);
    Events()->WindowKeyPress(character);
    // A null character after the handler means the stroke is swallowed, and an unchanged one lets
    // the original through.
    if (character.isNull())
        return true;
    if (character == text.at(0))
        return false;
    QKeyEvent replacement(QEvent::KeyPress, key->key(), key->modifiers(), QString(character),
                          key->isAutoRepeat(), ushort(key->count()));
    // The replacement goes to the widget that was watched, and the original is then swallowed.
    const QScopedValueRollback again(resending_, true);
    QCoreApplication::sendEvent(target, &replacement);
    return true;
}

} // namespace bw::dialogpage
