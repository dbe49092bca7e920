// Forms, the data module and the application object of the script controls.
#include "script/guimodules/TktControls.h"

#include "script/TktVariables.h"
#include "script/guimodules/TktControlsSupport.h"

#include <QCloseEvent>
#include <QDialog>
#include <QScopedValueRollback>
#include <utility>

namespace bw::script {

namespace {
// The form's window: closing it (its close button, Escape) asks the form first.
class FormDialog : public QDialog {
public:
    // The dialog holds only a reference to its form; the form's constructor adopts the dialog as
    // its widget.
    explicit FormDialog(TktForm& form) : form_(form) {}
    // Escape reaches reject(); the window closes only when the form's close handlers agree.
    void reject() override {
        if (closeRequested())
            QDialog::reject();
    }
    // Close requests from the window's close button arrive here; ignoring the event leaves the
    // window open.
    void closeEvent(QCloseEvent* event) override {
        if (closeRequested())
            QDialog::closeEvent(event);
        else
            event->ignore();
    }

private:
    // The form's handlers decide; a failed handler keeps the window (a modal run ends anyway).
    bool closeRequested() {
        // Starts false so that a handler that throws inside guarded leaves the window open.
        bool close = false;
        form_.guarded([this, &close] { close = form_.closeRequested(); });
        return close;
    }
    TktForm& form_;
};
} // namespace

// Built once, on first use, as a function-local static. Position's ordinal is the index in its
// name list, so poScreenCenter is 4. The same names are registered as the script enumeration
// TPosition.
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

// Every form starts with a 320 x 240 dialog. FormDialog sends the window's close attempts back to
// closeRequested().
TktForm::TktForm(Component* owner) : TktCaptionControl(owner) {
    auto* d = new FormDialog(*this);
    d->resize(320, 240);
    adopt(d);
}

// OnDestroy fires before references are released, so its handler still sees the form intact.
TktForm::~TktForm() {
    fire(onDestroy);
    releaseReferences(); // the canvas is a part
}

QDialog* TktForm::dialog() const {
    return widgetAs<QDialog>();
}

// A form without a widget has an empty caption, and setting its caption does nothing.
QString TktForm::caption() const {
    return widget() ? widget()->windowTitle() : QString();
}
void TktForm::setCaption(const QString& caption) {
    if (widget())
        widget()->setWindowTitle(caption);
}
// The client size is the control's own width and height. Nothing is subtracted for a frame.
int TktForm::clientWidth() const {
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

// Returns 0 when there is no dialog. Calling it during a modal run or on a visible form throws.
// OnCreate fires only on the first show, whether that comes from Show or ShowModal. The result is
// reset to 0 on entry, so a result from an earlier run never ends this one.
int TktForm::showModal() {
    QDialog* d = dialog();
    if (!d)
        return 0;
    if (modal_ || d->isVisible())
        throw TktRuntimeError(QStringLiteral("Cannot make a visible window modal"));
    if (!created_) {
        created_ = true;
        fire(onCreate);
    }
    modalResult_ = 0;
    // modal_ goes back to its previous value on every exit, including the rethrow below.
    const QScopedValueRollback guard(modal_, true);
    failure_ = nullptr;
    // A handler that set the result before the window came up (OnCreate, OnShow) ends it at
    // once, and so does a handler's failure, which is the caller's once the window is down.
    d->setModal(true);
    d->show();
    if (modalResult_ == 0 && !failure_)
        d->exec();
    // Hiding comes before the rethrow, so a failed run never leaves the window up.
    d->hide();
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
    return modalResult_;
}

// The first failure wins and later ones are dropped. done(0) ends the exec() loop in showModal,
// which then rethrows the stored failure.
void TktForm::failModalRun(const std::exception_ptr& failure) {
    Q_ASSERT(modal_);
    if (!failure_)
        failure_ = failure;
    if (QDialog* d = dialog())
        d->done(0);
}

void TktForm::show() {
    if (!created_) {
        created_ = true;
        fire(onCreate);
    }
    if (QDialog* d = dialog())
        d->show();
}

// During a modal run, Hide ends the run with mrCancel (2) and does not just hide the window.
void TktForm::hide() {
    if (modal_) {
        setModalResult(2); // mrCancel
        return;
    }
    if (QDialog* d = dialog())
        d->hide();
}

// OnCloseQuery can veto by clearing canClose. OnClose can veto by setting its action to caNone
// (0); it starts as caHide (1), and any other value closes. A modal run that closes without a
// result gets mrCancel (2), so ShowModal returns 2.
bool TktForm::closeRequested() {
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
    if (modal_ && modalResult_ == 0)
        modalResult_ = 2; // mrCancel
    return true;
}

// A modal run ends with the result closeRequested left in place; outside a run the window is only
// hidden.
void TktForm::close() {
    if (!closeRequested())
        return;
    if (QDialog* d = dialog()) {
        if (modal_)
            d->done(modalResult_);
        else
            d->hide();
    }
}

// The result is always stored. Only a nonzero result during a modal run ends it; for example,
// ModalResult := mrOk (1) makes ShowModal return 1.
void TktForm::setModalResult(int result) {
    modalResult_ = result;
    if (modal_ && result != 0)
        if (QDialog* d = dialog())
            d->done(result);
}

// Data modules add no members to Component, but scripts can create them.
const ClassInfo& TktDataModule::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktDataModule>("TDataModule", &Component::staticClassInfo())
            .creatable<Component>()
            .build();
    return info;
}

// TApplication is not creatable. The forms module registers its single Application object.
const ClassInfo& TktApplication::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktApplication>("TApplication", &Component::staticClassInfo()).build();
    return info;
}

} // namespace bw::script
