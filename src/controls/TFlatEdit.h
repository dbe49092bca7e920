#pragma once

#include "controls/FlatFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace bw::controls {

class TFlatEdit;

// The caption label attached to a flat edit. Clicking it, or pressing its accelerator, focuses
// the edit.
class TFlatTicket : public QLabel {
    Q_OBJECT
public:
    explicit TFlatTicket(TFlatEdit* edit);
    TFlatEdit* edit() const { return edit_; }
    bool transparent() const { return transparent_; }
    void setTransparent(bool on);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TFlatEdit* edit_;
    bool transparent_ = false;
};

// A one-line edit with a flat 3-pixel frame whose colours change when it is focused or hovered,
// a caption label (the ticket) kept beside it, and a hint shown while it is empty.
class TFlatEdit : public QLineEdit, public FlatFramedControl {
    Q_OBJECT
public:
    enum TicketPosition { poLeft = 0, poTop = 1, poRight = 2, poBottom = 3 };

    explicit TFlatEdit(QWidget* parent = nullptr);
    ~TFlatEdit() override;

    TFlatTicket* ticket() const { return ticket_; }
    TicketPosition ticketPosition() const { return ticketPosition_; }
    void setTicketPosition(TicketPosition position);
    int ticketSpace() const { return ticketSpace_; }
    void setTicketSpace(int space);

    // The hint shown while the edit is empty and at rest (also its tool tip).
    QString hint() const { return hint_; }
    void setHint(const QString& hint);

    // True when the control shows its active look (focused, or hovered as the rule allows).
    bool activeLook() const;
    bool placeholderVisible() const;

    void placeTicket();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateLook() override;

    QPointer<TFlatTicket> ticket_;
    QLabel* placeholder_ = nullptr;
    TicketPosition ticketPosition_ = poLeft;
    int ticketSpace_ = 3;
    QString hint_;
};

} // namespace bw::controls
