#pragma once

#include "report/model/ReportServices.h"

#include <QFrame>
#include <QPointer>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace bw::preview {

// The progress box of a preparation without a preview, of printing and of exports: a borderless
// 271 x 101 box with a message, a bar and a cancel button, movable by dragging anywhere on it.
// While it exists and shows, the window that was active when it was made is disabled. Cancel
// sets the terminated flag, which the caller polls, and closes the box.
class TbwkProgress : public QFrame, public report::TbwkProgressWindow {
    Q_OBJECT

public:
    explicit TbwkProgress(QWidget* parent = nullptr);
    ~TbwkProgress() override;

    // Clears the terminated flag, shows or hides the bar and the cancel button, sets the bar to
    // run from 0 to maximum at 0 and the message, shows the box centred on the screen of the
    // disabled window and lets pending events run.
    enum class Bar { Hidden, Shown };
    enum class CancelButton { Hidden, Shown };
    void Start(int maximum, const QString& message, Bar bar, CancelButton cancel);
    // Moves the bar, raises the box and lets pending events run.
    void SetPosition(int position);

    void SetText(const QString& text) override;
    bool Cancelled() const override { return terminated_; }

    QLabel* MessageL;
    QProgressBar* ProgressBar;
    QPushButton* CancelB;

protected:
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void EnableDisabledWindow();

    QPointer<QWidget> disabledWindow_;
    QPoint dragOffset_;
    bool terminated_ = false;
};

// A progress box as the report's window services make one: a message, no bar, a cancel button.
std::unique_ptr<report::TbwkProgressWindow> CreateProgressWindow(report::TbwkReport& report);

} // namespace bw::preview
