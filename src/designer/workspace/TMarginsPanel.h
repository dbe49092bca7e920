#pragma once

#include <QWidget>
#include <functional>

namespace bw::designer {

// The whole sheet under the workspace, in the page colour: a frame with a shadow along its
// right and bottom edges and the margins as a dotted rectangle. Mouse events on it go on to the
// workspace in the workspace's coordinates, so a drag may start in the margins. The page colour
// is asked from the workspace at each paint.
class TMarginsPanel : public QWidget {
    Q_OBJECT

public:
    TMarginsPanel(QWidget& workspace, std::function<QColor()> pageColor, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void forward(QMouseEvent* event);
    QWidget& workspace_;
    std::function<QColor()> pageColor_;
};

} // namespace bw::designer
