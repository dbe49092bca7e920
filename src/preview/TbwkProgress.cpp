/*
 * Shows a small borderless progress box for long work that runs on the caller's thread. The
 * constructor disables the window that was active, and hideEvent and the destructor enable it
 * again; Start disables it once more because an earlier hide had enabled it. Start, SetPosition
 * and SetText each run pending events, so the box paints and a Cancel click is handled between the
 * caller's steps. Cancel sets terminated_, which Cancelled reports, and closes the box;
 * disabledWindow_ is a QPointer, so it reads null once that window is deleted.
 */
#include "preview/TbwkProgress.h"

#include "report/persist/Resources.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace bw::preview {

namespace {

constexpr int kWidth = 271, kHeight = 101;
constexpr int kMessageTopWithBar = 15, kMessageTopWithoutBar = 35;

} // namespace

TbwkProgress::TbwkProgress(QWidget* parent) : QFrame(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setFrameStyle(QFrame::Box | QFrame::Raised);
    setFixedSize(kWidth, kHeight);
    MessageL = new QLabel(this);
    MessageL->setAlignment(Qt::AlignCenter);
    MessageL->setGeometry(8, kMessageTopWithBar, kWidth - 16, 17);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    ProgressBar->setGeometry(8, 38, kWidth - 16, 16);
    CancelB = new QPushButton(report::Resources().Get(QStringLiteral("2")), this);
    CancelB->setGeometry((kWidth - 75) / 2, 64, 75, 25);
    connect(CancelB, &QPushButton::clicked, this, [this] {
        terminated_ = true;
        close();
    });

    disabledWindow_ = QApplication::activeWindow();
    // When the box itself is the active window there is no other window to disable.
    if (disabledWindow_ == this)
        disabledWindow_ = nullptr;
    if (disabledWindow_)
        disabledWindow_->setEnabled(false);
}

TbwkProgress::~TbwkProgress() {
    EnableDisabledWindow();
}

void TbwkProgress::Start(int maximum, const QString& message, Bar bar, CancelButton cancel) {
    terminated_ = false;
    CancelB->setVisible(cancel == CancelButton::Shown);
    ProgressBar->setVisible(bar == Bar::Shown);
    MessageL->move(MessageL->x(), bar == Bar::Shown ? kMessageTopWithBar : kMessageTopWithoutBar);
    ProgressBar->setRange(0, maximum);
    ProgressBar->setValue(0);
    MessageL->setText(message);

    QScreen* screen =
        disabledWindow_ ? disabledWindow_->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect area(QPoint(), size());
        // Centred on the available area of the disabled window's screen, or of the primary screen
        // when there is no such window.
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
    }
    if (disabledWindow_)
        disabledWindow_->setEnabled(false);
    show();
    QCoreApplication::processEvents();
}

void TbwkProgress::SetPosition(int position) {
    ProgressBar->setValue(position);
    raise();
    QCoreApplication::processEvents();
}

void TbwkProgress::SetText(const QString& text) {
    MessageL->setText(text);
    QCoreApplication::processEvents();
}

void TbwkProgress::hideEvent(QHideEvent* event) {
    EnableDisabledWindow();
    QFrame::hideEvent(event);
}

void TbwkProgress::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QFrame::mousePressEvent(event);
}

void TbwkProgress::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragOffset_);
    QFrame::mouseMoveEvent(event);
}

void TbwkProgress::EnableDisabledWindow() {
    if (disabledWindow_)
        disabledWindow_->setEnabled(true);
}

std::unique_ptr<report::TbwkProgressWindow> CreateProgressWindow(report::TbwkReport&) {
    auto progress = std::make_unique<TbwkProgress>();
    progress->Start(0, QString(), TbwkProgress::Bar::Hidden, TbwkProgress::CancelButton::Shown);
    return progress;
}

} // namespace bw::preview
