#pragma once

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;

namespace bw::report {
class TbwkComponent;
}

namespace bw::designer {

class DesignerContext;

// The tab-order dialog: the windowed dialog controls among a parent's children, in child
// order; moving one exchanges it with its neighbour among the parent's children. Closing
// without OK puts every child back in its order at opening.
class TbwkTabOrderEditorForm : public QDialog {
    Q_OBJECT

public:
    explicit TbwkTabOrderEditorForm(report::TbwkComponent& parent, QWidget* parentWidget = nullptr);

    void MoveUp();
    void MoveDown();
    const QList<report::TbwkComponent*>& Controls() const { return controls_; }

    void done(int result) override;

    QListWidget* ControlsLB;
    QPushButton *UpB, *DownB, *OkB, *CancelB;

private:
    void move(int by);
    void fill(int selected);

    report::TbwkComponent& parent_;
    QList<report::TbwkComponent*> opening_;
    QList<report::TbwkComponent*> controls_;
};

bool EditTabOrder(DesignerContext& designer);

} // namespace bw::designer
