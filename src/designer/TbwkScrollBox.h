#pragma once

#include <QScrollArea>

namespace bw::designer {

// The scroll area the designer's workspace lives in. It keeps the arrow keys and Tab for
// itself (they move and choose objects, not the focus) and passes every key it receives on to
// its content's child windows, the workspace among them.
class TbwkScrollBox : public QScrollArea {
    Q_OBJECT

public:
    explicit TbwkScrollBox(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override { return false; }
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // The wheel scrolls the page vertically by 16 pixels a notch.
    void wheelEvent(QWheelEvent* event) override;

private:
    void passOn(QKeyEvent* event);
    bool passing_ = false;
};

} // namespace bw::designer
