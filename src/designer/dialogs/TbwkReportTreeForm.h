#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace bw::report {
class TbwkComponent;
class TbwkReport;
} // namespace bw::report

namespace bw::designer {

// The report tree tool window: a node per object of the report (on the data page only its
// dialog components), named by the object, the report itself as "Report". Choosing a node
// selects its object in the designer.
class TbwkReportTreeForm : public QWidget {
    Q_OBJECT

public:
    explicit TbwkReportTreeForm(report::TbwkReport& report, QWidget* parent = nullptr);

    // Builds the tree again and selects the node of selected (without reacting to it).
    void Rebuild(report::TbwkComponent* selected);
    // The node of an object, or none.
    QTreeWidgetItem* NodeOf(const report::TbwkComponent* object) const;

    QTreeWidget* Tree;
    // A node chosen by the user: its object.
    std::function<void(report::TbwkComponent*)> OnSelect;
    // Del in the tree.
    std::function<void()> OnDelete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addChildren(QTreeWidgetItem* parent, report::TbwkComponent& object, bool dataPage);

    report::TbwkReport& report_;
    // The objects shown and their nodes, in parallel.
    QList<report::TbwkComponent*> objects_;
    QList<QTreeWidgetItem*> nodes_;
    bool rebuilding_ = false;
};

} // namespace bw::designer
