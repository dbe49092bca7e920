#pragma once

#include "core/ScriptValue.h"
#include "report/model/TbwkDialogWindow.h"
#include "report/model/TbwkPage.h"

#include <QList>
#include <memory>

namespace bw::report {

class TbwkReport;

// A page that owns a dialog window the engine shows before the report runs, so that a report
// can ask for input. The objects on it are dialog controls (TbwkDialogControl) and use their own
// coordinates as absolute ones. The window comes from the registered window services
// (TbwkReportWindows::CreateDialogWindow); the page passes its properties on to it and runs
// the script procedures named by its On... properties when the window reports events, with
// the page as the sender.
class TbwkDialogPage : public TbwkPage, private TbwkDialogWindowEvents {
    BW_DECLARE_CLASS

public:
    // The system's button-face colour, the page's default colour.
    static constexpr int kButtonFace = int(0xFF00000F);

    explicit TbwkDialogPage(bw::Component* AOwner = nullptr);
    // Frees the objects on the page, then the window, holding the template load lock, so a
    // page is never freed while another thread reads a template.
    ~TbwkDialogPage() override;

    TbwkDialogWindow& Window() const { return *window_; }

    TbwkBorderStyle BorderStyle() const { return borderStyle_; }
    // Stored only: the window gets it when it is shown.
    void SetBorderStyle(TbwkBorderStyle style);
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    int Color() const { return color_; }
    void SetColor(int color);
    TbwkWindowPosition Position() const { return position_; }
    void SetPosition(TbwkWindowPosition position);
    TbwkWindowState WindowState() const { return windowState_; }
    void SetWindowState(TbwkWindowState state);
    // The window's current client size.
    double ClientWidth() const;
    double ClientHeight() const;
    // Sizes the window's client area, remembers the value and takes the window's resulting
    // outer size as the page's Width (Height).
    void SetClientWidth(double value);
    void SetClientHeight(double value);
    int ModalResult() const { return window_->ModalResult(); }
    void SetModalResult(int result) { window_->SetModalResult(result); }

    QString OnActivate, OnClick, OnCloseQuery, OnDeactivate, OnHide, OnKeyDown, OnKeyPress, OnKeyUp,
        OnShow, OnResize;

    // Each stores the value and moves or sizes the window (whole pixels). While the page loads,
    // a client size the template set decides the window's size instead of Width and Height.
    void SetLeft(double value) override;
    void SetTop(double value) override;
    void SetWidth(double value) override;
    void SetHeight(double value) override;
    void FontChanged() override;

    // Binds the window's events to the page: the page's procedures then run with the always
    // flag "not EngineOptions.DestroyForms", so with the default they run only while the engine
    // runs. The window is hidden and takes Position and WindowState.
    void PrepareWindow();
    // PrepareWindow, then runs the window modally with the page's border style, the page
    // following a move or resize by the user; afterwards the window stays on top. The result is
    // the window's modal result.
    int ShowWindowModal();
    // Whether a dialog control stands directly on the page (the engine shows only such pages).
    bool HoldsControls() const;

    QString GetDescription() const override;

private:
    // TbwkDialogWindowEvents
    void WindowActivated() override;
    void WindowClicked() override;
    bool WindowCloseQuery() override;
    void WindowDeactivated() override;
    void WindowHidden() override;
    void WindowKeyDown(int& key, int shift) override;
    void WindowKeyUp(int& key, int shift) override;
    void WindowKeyPress(QChar& key) override;
    void WindowShown() override;
    void WindowResized() override;
    void WindowMouseMoved() override;

    TbwkReport* report() const;
    // Copies the window's bounds into Left, Top, Width and Height.
    void followWindow();
    // Runs procedure with the page as its only argument.
    void notify(const QString& procedure);
    // Runs procedure with the page and the further arguments; what it changed comes back.
    void callWithArguments(const QString& procedure, QList<ScriptValue>& args);

    std::unique_ptr<TbwkDialogWindow> window_;
    TbwkBorderStyle borderStyle_ = bsSizeable;
    QString caption_;
    int color_ = kButtonFace;
    TbwkWindowPosition position_ = poScreenCenter;
    TbwkWindowState windowState_ = wsNormal;
    double clientWidth_ = 0, clientHeight_ = 0;
    bool always_ = false;
};

} // namespace bw::report
