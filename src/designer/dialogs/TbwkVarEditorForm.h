#pragma once

#include "report/model/TbwkVariables.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace bw::report {
class TbwkReport;
}

namespace bw::designer {

class TbwkDataTreeForm;

// The variables editor: a copy of the report's variables as a tree of categories and
// variables, the selected variable's value in an expression box beside the data tree, and the
// commands new category, new variable, rename, delete, edit as a list, load and save. OK gives
// the copy to the report.
class TbwkVarEditorForm : public QDialog {
    Q_OBJECT

public:
    explicit TbwkVarEditorForm(report::TbwkReport& report, QWidget* parent = nullptr);

    report::TbwkVariables& Variables() { return variables_; }
    QTreeWidgetItem* Root() const;
    // The tree from the copy; the root's text says whether variables exist.
    void RebuildTree();
    void NewCategory();
    void NewVariable();
    // Renames the node's entry; a name in use shows "vaDupName" and keeps the old text.
    void Rename(QTreeWidgetItem* node, const QString& text);
    void DeleteNode();
    // The lines editor's text as the collection (categories plain, variables after a blank).
    QStringList AsLines() const;
    void FromLines(const QStringList& lines);
    void EditAsList();
    void Load();
    void Save();
    // Stores a changed expression box as the value of the variable it shows.
    void StorePendingValue();

    void accept() override;

    QTreeWidget* Tree;
    QPlainTextEdit* ValueE;
    TbwkDataTreeForm* DataTree;
    QToolButton *CategoryB, *VariableB, *EditB, *DeleteB, *ListB, *LoadB, *SaveB;
    QPushButton *OkB, *CancelB;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The entry's name of a node: a category's with its leading blank.
    static QString entryName(const QTreeWidgetItem* node);
    bool isCategory(const QTreeWidgetItem* node) const;
    void showValue(QTreeWidgetItem* node);
    QString uniqueName(const QString& stem) const;
    // The window's bounds, the expression box's height and the data tree's width, kept in
    // section "Form4.TbwkVarEditorForm" of the settings store.
    void restoreSettings(QSplitter& split);
    void saveSettings(const QSplitter& split) const;

    report::TbwkReport& report_;
    report::TbwkVariables variables_;
    // The variable whose value the box shows (empty: none).
    QString shownVariable_;
    bool rebuilding_ = false;
};

bool EditVariables(class DesignerContext& designer);

} // namespace bw::designer
