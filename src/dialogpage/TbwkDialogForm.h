#pragma once

#include "report/model/TbwkDialogWindow.h"

#include <QDialog>

namespace bw::report {
class TbwkDialogPage;
}

namespace bw::dialogpage {

// The window of a dialog page. Its stored layout is a blank caption, a client area of 115 × 59
// in the button-face colour and Tahoma 8; in thread-safe mode it keeps the platform's defaults
// instead. It sees key strokes before its controls (and Tab), reports its events to the page
// once the page has bound them, and refuses to close until then.
class TbwkDialogForm : public QDialog, public report::TbwkDialogWindow {
public:
    explicit TbwkDialogForm(bool threadSafe, QWidget* parent = nullptr);
    ~TbwkDialogForm() override;

    bool ThreadSafe() const { return threadSafe_; }

    // TbwkDialogWindow
    QRect Geometry() const override;
    void SetLeft(int left) override;
    void SetTop(int top) override;
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    QSize ClientSize() const override;
    void SetClientWidth(int width) override;
    void SetClientHeight(int height) override;
    void SetCaption(const QString& caption) override;
    void SetColor(int color) override;
    void SetFont(const report::TbwkFont& font) override;
    void SetPosition(report::TbwkWindowPosition position) override;
    void SetWindowState(report::TbwkWindowState state) override;
    void SetBorderStyle(report::TbwkBorderStyle style) override;
    void SetStayOnTop(bool onTop) override;
    bool IsVisible() const override;
    void Hide() override;
    int ModalResult() const override { return modalResult_; }
    void SetModalResult(int result) override;
    int ShowModal() override;

    // Ends the window with result r (as a modal result) when the page lets it close.
    void done(int r) override;
    void reject() override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void childEvent(QChildEvent* e) override;

private:
    bool mayClose();
    // The key stroke through the page's handlers first; true when they swallowed it. A changed
    // character is sent on to target in place of the original.
    bool previewKey(QObject* target, QKeyEvent* key);
    void watchChildren(QObject* parent);

    bool threadSafe_;
    int modalResult_ = report::mrNone;
    report::TbwkWindowPosition position_ = report::poScreenCenter;
    report::TbwkWindowState state_ = report::wsNormal;
    bool closeAsked_ = false;
    bool resending_ = false;
};

} // namespace bw::dialogpage
