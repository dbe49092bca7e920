#include "report/model/TbwkDialogPage.h"

#include "core/Numbers.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkDialogControl.h"
#include "report/model/TbwkReport.h"
#include "report/persist/Resources.h"

#include <QRecursiveMutex>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace bw::report {

namespace {

// Whole window pixels; a damaged number cannot overflow the window system's integers.
int windowPixels(double value) {
    if (!std::isfinite(value))
        return 0;
    const double limited = std::clamp(value, -1e9, 1e9);
    return int(bw::numbers::roundHalfEven(limited));
}

} // namespace

// ClientWidth and ClientHeight are written only when the remembered client value is non-zero,
// although their getters report the window's current client size. Each event property uses one
// string field, holding a procedure name, as both getter and setter.
const ClassInfo& TbwkDialogPage::staticClassInfo() {
    using P = TbwkDialogPage;
    static const ClassInfo info = [] {
        ClassBuilder<P> b("TbwkDialogPage", &TbwkPage::staticClassInfo());
        b.creatable<bw::Component>().addFlags(kClassDialogPage);
        b.enumeration(
             "BorderStyle", "TFormBorderStyle",
             {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"},
             &P::BorderStyle, &P::SetBorderStyle)
            .defaultValue(bsSizeable);
        b.string("Caption", &P::Caption, &P::SetCaption, "TCaption");
        b.integer("Color", &P::Color, &P::SetColor, "TColor").defaultValue(kButtonFace);
        b.floating("Height", &TbwkComponent::Height, &P::SetHeight);
        b.floating("Left", &TbwkComponent::Left, &P::SetLeft);
        b.floating("Top", &TbwkComponent::Top, &P::SetTop);
        b.floating("Width", &TbwkComponent::Width, &P::SetWidth);
        b.floating("ClientHeight", &P::ClientHeight, &P::SetClientHeight)
            .storedWhen([](const P& p) { return p.clientHeight_ != 0; });
        b.floating("ClientWidth", &P::ClientWidth, &P::SetClientWidth).storedWhen([](const P& p) {
            return p.clientWidth_ != 0;
        });
        b.enumeration("Position", "TPosition",
                      {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                       "poScreenCenter", "poDesktopCenter", "poMainFormCenter",
                       "poOwnerFormCenter"},
                      &P::Position, &P::SetPosition)
            .defaultValue(poScreenCenter);
        b.enumeration("WindowState", "TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"},
                      &P::WindowState, &P::SetWindowState)
            .defaultValue(wsNormal);
        b.string("OnActivate", &P::OnActivate, &P::OnActivate, "TbwkNotifyEvent");
        b.string("OnClick", &P::OnClick, &P::OnClick, "TbwkNotifyEvent");
        b.string("OnCloseQuery", &P::OnCloseQuery, &P::OnCloseQuery, "TbwkCloseQueryEvent");
        b.string("OnDeactivate", &P::OnDeactivate, &P::OnDeactivate, "TbwkNotifyEvent");
        b.string("OnHide", &P::OnHide, &P::OnHide, "TbwkNotifyEvent");
        b.string("OnKeyDown", &P::OnKeyDown, &P::OnKeyDown, "TbwkKeyEvent");
        b.string("OnKeyPress", &P::OnKeyPress, &P::OnKeyPress, "TbwkKeyPressEvent");
        b.string("OnKeyUp", &P::OnKeyUp, &P::OnKeyUp, "TbwkKeyEvent");
        b.string("OnShow", &P::OnShow, &P::OnShow, "TbwkNotifyEvent");
        b.string("OnResize", &P::OnResize, &P::OnResize, "TbwkNotifyEvent");
        return b.build();
    }();
    return info;
}

TbwkDialogPage::TbwkDialogPage(bw::Component* AOwner) : TbwkPage(AOwner) {
    SetNameStem(QStringLiteral("DialogPage"));
    const TbwkReport* owner = report();
    window_ =
        ReportWindows().CreateDialogWindow(*this, owner && owner->EngineOptions.ThreadSafeMode);
    if (!window_)
        window_ = std::make_unique<TbwkWindowlessDialog>();
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);
    window_->SetFont(*Font());
    window_->SetColor(color_);
    window_->SetPosition(position_);
    window_->SetWindowState(windowState_);
    SetClientWidth(0);
    SetClientHeight(0);
}

TbwkDialogPage::~TbwkDialogPage() {
    // The mutex is recursive, so a thread that already holds the template load lock can still free
    // a page.
    std::lock_guard<QRecursiveMutex> lock(TemplateLoadLock());
    // The report-object part first (the controls give their platform controls back while the
    // window still exists), then the window.
    SetState(csDestroying, true);
    releaseReferences();
    SetParent(nullptr);
    // Objects are freed from the end. The loop ends only because each freed object leaves
    // Objects().
    while (!Objects().isEmpty())
        delete Objects().last();
    window_.reset();
}

TbwkReport* TbwkDialogPage::report() const {
    return dynamic_cast<TbwkReport*>(Report());
}

// ---- properties ------------------------------------------------------------------------------

void TbwkDialogPage::SetBorderStyle(TbwkBorderStyle style) {
    // A value outside the enumeration, such as 6, throws before anything is stored, so the old
    // style stays.
    if (style < bsNone || style > bsSizeToolWin)
        throw Exception(invalidPropertyValueMessage());
    borderStyle_ = style;
}

void TbwkDialogPage::SetCaption(const QString& caption) {
    caption_ = caption;
    window_->SetCaption(caption);
}

void TbwkDialogPage::SetColor(int color) {
    color_ = color;
    window_->SetColor(color);
}

void TbwkDialogPage::SetPosition(TbwkWindowPosition position) {
    if (position < poDesigned || position > poOwnerFormCenter)
        throw Exception(invalidPropertyValueMessage());
    position_ = position;
}

void TbwkDialogPage::SetWindowState(TbwkWindowState state) {
    if (state < wsNormal || state > wsMaximized)
        throw Exception(invalidPropertyValueMessage());
    windowState_ = state;
}

double TbwkDialogPage::ClientWidth() const {
    return window_->ClientSize().width();
}

double TbwkDialogPage::ClientHeight() const {
    return window_->ClientSize().height();
}

void TbwkDialogPage::SetClientWidth(double value) {
    // The window is sized first so its resulting frame is known. TbwkPage::SetWidth is called
    // rather than this class's override, which would size the whole window to that outer width.
    // Windowless, 300.4 gives a client of 300, clientWidth_ 300.4 and Width 300.
    window_->SetClientWidth(windowPixels(value));
    clientWidth_ = value;
    TbwkPage::SetWidth(window_->Geometry().width());
}

void TbwkDialogPage::SetClientHeight(double value) {
    window_->SetClientHeight(windowPixels(value));
    clientHeight_ = value;
    TbwkPage::SetHeight(window_->Geometry().height());
}

void TbwkDialogPage::SetLeft(double value) {
    TbwkPage::SetLeft(value);
    // The window gets the stored Left(), read back and rounded, rather than value.
    window_->SetLeft(windowPixels(Left()));
}

void TbwkDialogPage::SetTop(double value) {
    TbwkPage::SetTop(value);
    window_->SetTop(windowPixels(Top()));
}

void TbwkDialogPage::SetWidth(double value) {
    TbwkPage::SetWidth(value);
    // During loading, a template that set a client width keeps the window's size, and Width is
    // only stored.
    if (!(IsLoading() && clientWidth_ != 0))
        window_->SetWidth(windowPixels(Width()));
}

void TbwkDialogPage::SetHeight(double value) {
    TbwkPage::SetHeight(value);
    if (!(IsLoading() && clientHeight_ != 0))
        window_->SetHeight(windowPixels(Height()));
}

void TbwkDialogPage::FontChanged() {
    TbwkPage::FontChanged();
    // Unlike the other setters, this one checks window_, which is empty once the destructor has
    // reset it.
    if (window_)
        window_->SetFont(*Font());
}

bool TbwkDialogPage::HoldsControls() const {
    // Only Objects() is searched, not AllObjects().
    return std::any_of(Objects().begin(), Objects().end(), [](const TbwkComponent* child) {
        return dynamic_cast<const TbwkDialogControl*>(child) != nullptr;
    });
}

QString TbwkDialogPage::GetDescription() const {
    return Resources().Get(QStringLiteral("obDlgPage"));
}

// ---- showing ---------------------------------------------------------------------------------

void TbwkDialogPage::PrepareWindow() {
    const TbwkReport* owner = report();
    always_ = !(owner && owner->EngineOptions.DestroyForms);
    if (window_->IsVisible())
        window_->Hide();
    window_->SetPosition(position_);
    window_->SetWindowState(windowState_);
    window_->SetEvents(this);
}

int TbwkDialogPage::ShowWindowModal() {
    PrepareWindow();
    window_->SetBorderStyle(borderStyle_);
    // The window is not kept on top during the modal run. The scope guard puts it back on top when
    // ShowModal returns or throws. The OnModified handler stays bound to the page afterwards.
    window_->SetStayOnTop(false);
    window_->SetOnModified([this] { followWindow(); });
    const auto onTop = qScopeGuard([this] { window_->SetStayOnTop(true); });
    return window_->ShowModal();
}

void TbwkDialogPage::followWindow() {
    const QRect bounds = window_->Geometry();
    // The TbwkPage setters store the bounds without sending them back to the window they came
    // from.
    TbwkPage::SetLeft(bounds.left());
    TbwkPage::SetTop(bounds.top());
    TbwkPage::SetWidth(bounds.width());
    TbwkPage::SetHeight(bounds.height());
}

// ---- window events ---------------------------------------------------------------------------

void TbwkDialogPage::callWithArguments(const QString& procedure, QList<ScriptValue>& args) {
    TbwkReport* owner = report();
    // With no report or no procedure nothing runs and args come back unchanged, so the callers'
    // defaults stand.
    if (!owner || procedure.isEmpty())
        return;
    // The page handle goes first as the sender and is removed afterwards, so args[0] is again the
    // caller's first argument when the caller reads the results.
    args.prepend(ScriptValue::objectHandle(Handle()));
    // The window's event handling cannot take exceptions: a failing procedure has left its
    // message in the report's errors, which the run reports.
    try {
        owner->DoParamEvent(procedure, args, always_);
    } catch (const bw::Exception&) {
    }
    args.removeFirst();
}

void TbwkDialogPage::notify(const QString& procedure) {
    QList<ScriptValue> none;
    callWithArguments(procedure, none);
}

void TbwkDialogPage::WindowActivated() {
    // The bounds are copied first so that OnActivate sees where the user left the window. The
    // hooks then run for every dialog control in AllObjects that has one.
    followWindow();
    notify(OnActivate);
    for (TbwkComponent* object : AllObjects())
        if (auto* control = dynamic_cast<TbwkDialogControl*>(object);
            control && control->ActivationHook)
            control->ActivationHook(*this);
}

void TbwkDialogPage::WindowClicked() {
    notify(OnClick);
}

bool TbwkDialogPage::WindowCloseQuery() {
    // The close permission starts true; a procedure that sets it to false keeps the window open.
    QList<ScriptValue> args{ScriptValue(true)};
    callWithArguments(OnCloseQuery, args);
    return args.value(0).toBool();
}

void TbwkDialogPage::WindowDeactivated() {
    notify(OnDeactivate);
}

void TbwkDialogPage::WindowHidden() {
    notify(OnHide);
}

namespace {

// A value the script made non-numeric leaves the key code as it was.
int keyCodeOf(const ScriptValue& value, int fallback) {
    try {
        return value.toInt();
    } catch (const bw::Exception&) {
        return fallback;
    }
}

} // namespace

void TbwkDialogPage::WindowKeyDown(int& key, int shift) {
    QList<ScriptValue> args{ScriptValue(int32_t(key)), ScriptValue(int32_t(shift))};
    callWithArguments(OnKeyDown, args);
    // A procedure that sets the key to 0 swallows the key stroke.
    key = keyCodeOf(args.value(0), key);
}

void TbwkDialogPage::WindowKeyUp(int& key, int shift) {
    QList<ScriptValue> args{ScriptValue(int32_t(key)), ScriptValue(int32_t(shift))};
    callWithArguments(OnKeyUp, args);
    key = keyCodeOf(args.value(0), key);
}

void TbwkDialogPage::WindowKeyPress(QChar& key) {
    if (OnKeyPress.isEmpty())
        return;
    QList<ScriptValue> args{ScriptValue(QString(key))};
    callWithArguments(OnKeyPress, args);
    QString text;
    try {
        text = args.value(0).toWideString();
    } catch (const bw::Exception&) {
        return; // a value that is no text leaves the key as it was
    }
    // Only the first character counts: a script returning "ab" gives 'a', and empty text gives
    // character 0, which swallows the key stroke.
    key = text.isEmpty() ? QChar(0) : text.at(0);
}

void TbwkDialogPage::WindowShown() {
    notify(OnShow);
}

void TbwkDialogPage::WindowResized() {
    notify(OnResize);
}

void TbwkDialogPage::WindowMouseMoved() {
    const TbwkReport* owner = report();
    // Pending window events are processed only for a report that is not in thread-safe mode.
    if (owner && !owner->EngineOptions.ThreadSafeMode)
        ReportWindows().ProcessEvents();
}

} // namespace bw::report
