#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QDropEvent;
class QMimeData;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace bw::report {
class TbwkReport;
}

namespace bw::designer {

// What an expression can use, in four tabs: the report's data sources with their fields, the
// variables (by category) and system variables, the script functions by category with their
// descriptions, and the script classes with their members. Fields are dragged from it onto
// bands (as the workspace's data-field format); a double click hands the item's text on.
class TbwkDataTreeForm : public QWidget {
    Q_OBJECT

public:
    enum class Tab { Data, Variables, Functions, Classes };

    explicit TbwkDataTreeForm(report::TbwkReport& report, QWidget* parent = nullptr);

    // Fills the trees from the report again (data sources, fields and variables may have
    // changed); collapsed data-source nodes stay collapsed.
    void Rebuild();
    Tab CurrentTab() const;
    void SetCurrentTab(Tab tab);
    // The tree of the current tab.
    QTreeWidget* CurrentTree() const;
    // The item at the top of the current tree's view, as the texts of the nodes from the root
    // down to it (empty when the tree is empty); ScrollToTop brings such an item back to the
    // top, if the tree still has it.
    QStringList TopItemPath() const;
    void ScrollToTop(const QStringList& path);
    // The text the selected item inserts into an expression: <source."field">, <variable>,
    // Name(,,) for a function with three parameters, Name for one without; empty for anything
    // else.
    QString SelectedText() const;
    // The text a drag of an item carries to the workspace: source."field" for a field, else as
    // SelectedText.
    QString DragText(QTreeWidgetItem* item) const;
    // What a drag of the item carries: the workspace's data-field format with DragText and the
    // insert-field and insert-caption options, and the expression text as plain text.
    std::unique_ptr<QMimeData> DragData(QTreeWidgetItem* item) const;
    // Takes a data-tree item dropped on a text box: its expression text goes in at the drop
    // point. False for drops of anything else.
    static bool InsertDroppedItem(QPlainTextEdit& box, QDropEvent& drop);
    // The text a function's declaration inserts (see SelectedText).
    static QString FunctionInsertText(const QString& declaration);

    QTabWidget* Tabs;
    QTreeWidget *DataTree, *VariablesTree, *FunctionsTree, *ClassesTree;
    QLabel *NoDataL, *DescriptionL;
    QStackedWidget* DataPage;
    QCheckBox *InsertFieldCB, *InsertCaptionCB, *SortCB;

    // A double click on an item with a text.
    std::function<void(const QString&)> OnInsertText;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillData();
    void fillVariables();
    void fillScript();
    QTreeWidgetItem* currentItem() const;
    void startDrag(QTreeWidgetItem* item);

    report::TbwkReport& report_;
    // The data-source nodes the user collapsed, each name followed by ",".
    QString collapsed_;
    QPoint pressAt_;
};

} // namespace bw::designer
