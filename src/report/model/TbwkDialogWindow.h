#pragma once

#include <QChar>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

namespace bw::report {

class TbwkFont;

enum TbwkBorderStyle : int { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

enum TbwkWindowPosition : int {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};

enum TbwkWindowState : int { wsNormal, wsMinimized, wsMaximized };

// The modal results a dialog window ends with.
enum TbwkModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

// What a dialog window reports to the page it belongs to. The window calls these from its own
// event handling; none of them may throw.
class TbwkDialogWindowEvents {
public:
    virtual ~TbwkDialogWindowEvents() = default;
    virtual void WindowActivated() = 0;
    virtual void WindowClicked() = 0;
    // Whether the window may close.
    virtual bool WindowCloseQuery() = 0;
    virtual void WindowDeactivated() = 0;
    virtual void WindowHidden() = 0;
    // key is the virtual-key code report scripts know (13 Enter, 27 Escape, 37 to 40 the
    // arrows, 65 "A" ...), shift the shift state as a bit set (1 Shift, 2 Alt, 4 Ctrl); the
    // handler may change the key, and 0 swallows it.
    virtual void WindowKeyDown(int& key, int shift) = 0;
    virtual void WindowKeyUp(int& key, int shift) = 0;
    // The handler may change the character; character 0 swallows the key stroke.
    virtual void WindowKeyPress(QChar& key) = 0;
    virtual void WindowShown() = 0;
    virtual void WindowResized() = 0;
    virtual void WindowMouseMoved() = 0;
};

// The window of a dialog page. The report model reaches it only through this interface: a
// program with a display registers a real window (TbwkReportWindows::CreateDialogWindow), and
// without one the page keeps a windowless stand-in, so templates with dialog pages load, save
// and prepare anywhere. Positions and sizes are whole pixels; Geometry is the outer frame.
class TbwkDialogWindow {
public:
    virtual ~TbwkDialogWindow() = default;

    virtual QRect Geometry() const = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual QSize ClientSize() const = 0;
    virtual void SetClientWidth(int width) = 0;
    virtual void SetClientHeight(int height) = 0;

    virtual void SetCaption(const QString& caption) = 0;
    // A report colour value (0x00BBGGRR, or 0xFF0000nn for a system colour).
    virtual void SetColor(int color) = 0;
    virtual void SetFont(const TbwkFont& font) = 0;
    virtual void SetPosition(TbwkWindowPosition position) = 0;
    virtual void SetWindowState(TbwkWindowState state) = 0;
    virtual void SetBorderStyle(TbwkBorderStyle style) = 0;
    virtual void SetStayOnTop(bool onTop) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Hide() = 0;

    virtual int ModalResult() const = 0;
    // A result other than mrNone ends a modal run with that result.
    virtual void SetModalResult(int result) = 0;
    // Runs the window modally; the result it ended with.
    virtual int ShowModal() = 0;

    // The page's handlers, or none: an unbound window refuses to close, so a page's window
    // stays open until the page is prepared for showing.
    TbwkDialogWindowEvents* Events() const { return events_; }
    void SetEvents(TbwkDialogWindowEvents* events) { events_ = events; }
    // Raised when the user has finished moving or resizing the window. One handler: the
    // designer's while it edits the page, the page's own while it is shown.
    const std::function<void()>& OnModified() const { return onModified_; }
    void SetOnModified(std::function<void()> handler) { onModified_ = std::move(handler); }

private:
    TbwkDialogWindowEvents* events_ = nullptr;
    std::function<void()> onModified_;
};

// The stand-in of a program without windows: it keeps the geometry (its client area is the
// whole window) and the modal result. Nobody can answer it, so showing it ends with mrCancel.
class TbwkWindowlessDialog : public TbwkDialogWindow {
public:
    QRect Geometry() const override { return geometry_; }
    void SetLeft(int left) override { geometry_.moveLeft(left); }
    void SetTop(int top) override { geometry_.moveTop(top); }
    void SetWidth(int width) override { geometry_.setWidth(width); }
    void SetHeight(int height) override { geometry_.setHeight(height); }
    QSize ClientSize() const override { return geometry_.size(); }
    void SetClientWidth(int width) override { geometry_.setWidth(width); }
    void SetClientHeight(int height) override { geometry_.setHeight(height); }
    void SetCaption(const QString&) override {}
    void SetColor(int) override {}
    void SetFont(const TbwkFont&) override {}
    void SetPosition(TbwkWindowPosition) override {}
    void SetWindowState(TbwkWindowState) override {}
    void SetBorderStyle(TbwkBorderStyle) override {}
    void SetStayOnTop(bool) override {}
    bool IsVisible() const override { return false; }
    void Hide() override {}
    int ModalResult() const override { return modalResult_; }
    void SetModalResult(int result) override { modalResult_ = result; }
    int ShowModal() override { return modalResult_ = mrCancel; }

private:
    QRect geometry_{0, 0, 0, 0};
    int modalResult_ = mrNone;
};

} // namespace bw::report
