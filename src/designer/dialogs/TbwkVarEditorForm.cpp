/*
 * Edits a copy of the report's variables as a tree: a root item, the variables that come before
 * any category directly under it, then each category with its variables. Categories and variables
 * share one flat list and are told apart by a leading space on category names. Each node keeps its
 * list name under kEntryRole, while its label shows the name without that space. The value box
 * shows the variable named by shownVariable_, and StorePendingValue writes an edited value back
 * before rebuilds, selection changes, list editing, saving and accepting. rebuilding_ keeps
 * signals raised by RebuildTree or a reverted rename from becoming renames or selection handling;
 * window and splitter layout is read from and written to the report's settings file.
 */
#include "designer/dialogs/TbwkVarEditorForm.h"

#include "core/IniFile.h"
#include "designer/DesignerCaptions.h"
#include "designer/DesignerContext.h"
#include "designer/dialogs/DialogValues.h"
#include "designer/dialogs/TbwkDataTreeForm.h"
#include "designer/dialogs/TbwkStringsEditorForm.h"
#include "platform/UiServices.h"
#include "preview/DialogParts.h"
#include "report/model/TbwkReport.h"
#include "report/persist/Resources.h"

#include <QDialogButtonBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bw::designer {

using preview::ResourceText;
using namespace bw::report;

namespace {

// Item data role that holds each node's list name, with the leading space kept for categories.
constexpr int kEntryRole = Qt::UserRole;

QString dictionaryFilter() {
    return ResourceText("2909");
}

// Settings section for this dialog's geometry and splitter sizes.
const QString kSection = QStringLiteral("Form4.TbwkVarEditorForm");

} // namespace

TbwkVarEditorForm::TbwkVarEditorForm(TbwkReport& report, QWidget* parent)
    : QDialog(parent), report_(report) {
    LoadDesignerResources();
    setWindowTitle(ResourceText("2900"));
    // The dialog edits variables_; EditVariables copies it back only on OK.
    variables_.Assign(report.Variables());
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    CategoryB = AddToolButton(*this, *tools, "2901", &TbwkVarEditorForm::NewCategory);
    VariableB = AddToolButton(*this, *tools, "2902", &TbwkVarEditorForm::NewVariable);
    EditB = AddToolButton(*this, *tools, "2903");
    DeleteB = AddToolButton(*this, *tools, "2904", &TbwkVarEditorForm::DeleteNode);
    ListB = AddToolButton(*this, *tools, "2905", &TbwkVarEditorForm::EditAsList);
    LoadB = AddToolButton(*this, *tools, "2906", &TbwkVarEditorForm::Load);
    SaveB = AddToolButton(*this, *tools, "2907", &TbwkVarEditorForm::Save);
    tools->addStretch();
    layout->addLayout(tools);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    Tree = new QTreeWidget(left);
    Tree->setHeaderHidden(true);
    // Tree key presses and drops on the value box go through eventFilter.
    Tree->installEventFilter(this);
    leftLayout->addWidget(Tree);
    leftLayout->addWidget(new QLabel(ResourceText("2908"), left));
    ValueE = new QPlainTextEdit(left);
    // Starting height of the value box; restoreSettings may replace it with Split1Pos.
    ValueE->setFixedHeight(76);
    ValueE->viewport()->installEventFilter(this);
    leftLayout->addWidget(ValueE);
    DataTree = new TbwkDataTreeForm(report, split);
    // Text inserted from the data tree goes in at the value box's cursor.
    DataTree->OnInsertText = [this](const QString& text) { ValueE->insertPlainText(text); };
    split->addWidget(left);
    split->addWidget(DataTree);
    layout->addWidget(split);
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
    // Ctrl+Return runs the overridden accept, which stores the pending value first.
    auto* confirm = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(confirm, &QShortcut::activated, this, &QDialog::accept);

    connect(EditB, &QToolButton::clicked, this, [this] {
        if (QTreeWidgetItem* node = Tree->currentItem(); node && node != Root())
            Tree->editItem(node);
    });
    connect(Tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { showValue(node); });
    connect(Tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node) {
        if (!rebuilding_)
            Rename(node, node->text(0));
    });
    RebuildTree();
    resize(700, 420);
    restoreSettings(*split);
    // Layout is saved on every close, accepted or not.
    connect(this, &QDialog::finished, this, [this, split] { saveSettings(*split); });
}

void TbwkVarEditorForm::restoreSettings(QSplitter& split) {
    try {
        std::unique_ptr<IniFile> ini = report_.GetIniFile();
        if (!ini)
            return;
        // Marks the section visible and saves before the positions are read.
        ini->writeBool(kSection, QStringLiteral("Visible"), true);
        ini->save();
        const QRect bounds(ini->readInteger(kSection, QStringLiteral("Left"), x()),
                           ini->readInteger(kSection, QStringLiteral("Top"), y()),
                           ini->readInteger(kSection, QStringLiteral("Width"), width()),
                           ini->readInteger(kSection, QStringLiteral("Height"), height()));
        // Saved geometry is used only when both sides are above 100; a stored 80 by 300 keeps the
        // current geometry.
        if (bounds.width() > 100 && bounds.height() > 100)
            setGeometry(bounds);
        const int valueHeight = ini->readInteger(kSection, QStringLiteral("Split1Pos"), 76);
        // The stored value-box height is clamped to 20..2000.
        ValueE->setFixedHeight(std::clamp(valueHeight, 20, 2000));
        const int treeWidth = ini->readInteger(kSection, QStringLiteral("Split2Pos"), 400);
        // The tree width is clamped to 50..4000 and the left pane gets the rest of the width, at
        // least 100. A 700-wide dialog with Split2Pos 400 gives sizes 300 and 400.
        split.setSizes({std::max(width() - treeWidth, 100), std::clamp(treeWidth, 50, 4000)});
    } catch (const std::exception&) {
        // An unreadable settings store leaves the built-in layout.
    }
}

void TbwkVarEditorForm::saveSettings(const QSplitter& split) const {
    try {
        std::unique_ptr<IniFile> ini = report_.GetIniFile();
        if (!ini)
            return;
        const QRect bounds = geometry();
        ini->writeInteger(kSection, QStringLiteral("Left"), bounds.x());
        ini->writeInteger(kSection, QStringLiteral("Top"), bounds.y());
        ini->writeInteger(kSection, QStringLiteral("Width"), bounds.width());
        ini->writeInteger(kSection, QStringLiteral("Height"), bounds.height());
        ini->writeInteger(kSection, QStringLiteral("Split1Pos"), ValueE->height());
        // The data tree's width is the splitter's second size, or 400 when there is none.
        ini->writeInteger(kSection, QStringLiteral("Split2Pos"), split.sizes().value(1, 400));
        ini->save();
    } catch (const std::exception&) {
        // A settings store that cannot be written keeps the layout for this run only.
    }
}

QTreeWidgetItem* TbwkVarEditorForm::Root() const {
    // The single top-level item; it is never renamed or deleted and shows no value.
    return Tree->topLevelItem(0);
}

QString TbwkVarEditorForm::entryName(const QTreeWidgetItem* node) {
    return node->data(0, kEntryRole).toString();
}

bool TbwkVarEditorForm::isCategory(const QTreeWidgetItem* node) const {
    // A category is any non-root node whose entry begins with a space; a null node is not a
    // category.
    return node && node != Root() && entryName(node).startsWith(u' ');
}

void TbwkVarEditorForm::RebuildTree() {
    // rebuilding_ stays true until return, so the signals raised by clearing and adding items are
    // ignored.
    const QScopedValueRollback rebuilding(rebuilding_, true);
    // Any edit in the value box that was not stored beforehand is dropped here.
    shownVariable_.clear();
    ValueE->clear();
    Tree->clear();
    auto* root = new QTreeWidgetItem(Tree);
    const auto add = [](QTreeWidgetItem* parent, const QString& text, const QString& entry) {
        auto* node = new QTreeWidgetItem(parent, {text});
        node->setData(0, kEntryRole, entry);
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        return node;
    };
    QStringList categories, names;
    variables_.GetCategoriesList(categories);
    // Variables before the first category hang under the root.
    variables_.GetVariablesList(QString(), names);
    for (const QString& name : names)
        add(root, name, name);
    for (const QString& category : categories) {
        QTreeWidgetItem* node = add(root, category, u' ' + category);
        variables_.GetVariablesList(category, names);
        for (const QString& name : names)
            add(node, name, name);
    }
    // The root caption depends on whether any entry, category or variable, exists.
    root->setText(0, ResourceText(root->childCount() > 0 ? "vaVar" : "vaNoVar"));
    Tree->expandAll();
    Tree->scrollToItem(root);
}

QString TbwkVarEditorForm::uniqueName(const QString& stem) const {
    // Appends 1, 2 and so on to the stem until the name is free in the flat list; with New
    // Variable1 taken, the result is New Variable2.
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (variables_.IndexOf(name) < 0)
            return name;
    }
}

void TbwkVarEditorForm::NewCategory() {
    StorePendingValue();
    // The leading space makes the new entry a category; the tree finds it by its label, which is
    // the name without the space.
    const QString name = uniqueName(QStringLiteral(" New Category"));
    variables_.Add()->Name = name;
    RebuildTree();
    Tree->setCurrentItem(
        Tree->findItems(name.mid(1), Qt::MatchExactly | Qt::MatchRecursive).value(0));
}

void TbwkVarEditorForm::NewVariable() {
    QTreeWidgetItem* root = Root();
    // Needs at least one entry under the root; the Insert key adds a category instead in that
    // case.
    if (root->childCount() == 0)
        return;
    StorePendingValue();
    QTreeWidgetItem* node = Tree->currentItem();
    // The target is the selected category, or the category of a selected variable. With the root
    // or nothing selected it is the last top-level node, if that is a category. A variable
    // directly under the root leaves it empty.
    QString category;
    if (isCategory(node))
        category = node->text(0);
    else if (node && node != root && isCategory(node->parent()))
        category = node->parent()->text(0);
    else if (!node || node == root) {
        QTreeWidgetItem* last = root->child(root->childCount() - 1);
        category = isCategory(last) ? last->text(0) : QString();
    }
    const QString name = uniqueName(QStringLiteral("New Variable"));
    if (category.isEmpty())
        variables_.Insert(0)->Name = name; // uncategorised entries stand before every category
    else
        variables_.AddVariable(category, name, QString());
    RebuildTree();
    // Selects the new node by its exact label; value(0) gives nullptr when nothing matches.
    Tree->setCurrentItem(Tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0));
}

void TbwkVarEditorForm::Rename(QTreeWidgetItem* node, const QString& text) {
    if (!node || node == Root())
        return;
    const QString old = entryName(node);
    // The node's kind comes from its stored entry, so a category's label gets its space back
    // before the names are compared.
    const bool category = old.startsWith(u' ');
    const QString wanted = category ? u' ' + text : text;
    if (wanted == old || Root()->childCount() == 0)
        return;
    const int index = variables_.IndexOf(old);
    // Duplicate, unknown or blank names are refused. The label goes back to the old text with
    // rebuilding_ set, so that change is not another rename, and an error box is shown.
    if (variables_.IndexOf(wanted) >= 0 || index < 0 || text.trimmed().isEmpty()) {
        const QScopedValueRollback rebuilding(rebuilding_, true);
        node->setText(0, category ? old.mid(1) : old);
        platform::ui().messageBox(ResourceText("vaDupName"), QString(),
                                  platform::MessageIcon::Error, platform::Ok);
        return;
    }
    // The node's role and the shown variable follow the new name, so later lookups use it.
    variables_.Items(index)->Name = wanted;
    node->setData(0, kEntryRole, wanted);
    if (shownVariable_ == old)
        shownVariable_ = wanted;
}

void TbwkVarEditorForm::DeleteNode() {
    QTreeWidgetItem* node = Tree->currentItem();
    if (!node || node == Root())
        return;
    const QString entry = entryName(node);
    if (entry == shownVariable_)
        shownVariable_.clear();
    // A category is deleted by its name without the space, a variable only while it is still in
    // the list.
    if (entry.startsWith(u' '))
        variables_.DeleteCategory(entry.mid(1));
    else if (variables_.IndexOf(entry) >= 0)
        variables_.DeleteVariable(entry);
    RebuildTree();
}

QStringList TbwkVarEditorForm::AsLines() const {
    QStringList lines;
    for (int i = 0; i < variables_.Count(); ++i) {
        const QString& name = variables_.Items(i)->Name;
        // Flips the marker for the list editor: categories lose their leading space and variables
        // gain one. A category Totals appears as the line Totals, a variable Price as the line "
        // Price".
        lines << (name.startsWith(u' ') ? name.mid(1) : u' ' + name);
    }
    return lines;
}

void TbwkVarEditorForm::FromLines(const QStringList& lines) {
    TbwkVariables rebuilt;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // Reverses AsLines. Blank lines are dropped, and each name takes its value from the
        // current list when the same entry exists there, or starts empty otherwise.
        const QString name = line.startsWith(u' ') ? line.mid(1) : u' ' + line;
        if (rebuilt.IndexOf(name) >= 0)
            continue; // a name given twice keeps its first place
        TbwkVariable* entry = rebuilt.Add();
        entry->Name = name;
        if (const int old = variables_.IndexOf(name); old >= 0)
            entry->Value = variables_.Items(old)->Value;
        else
            entry->Value = QString();
    }
    variables_.Assign(rebuilt);
    RebuildTree();
    Tree->setCurrentItem(Root());
}

void TbwkVarEditorForm::EditAsList() {
    // Storing first means FromLines copies a value that was just typed.
    StorePendingValue();
    TbwkStringsEditorForm dialog(AsLines(), this);
    if (dialog.exec() == QDialog::Accepted)
        FromLines(dialog.Lines());
}

void TbwkVarEditorForm::Load() {
    QString fileName;
    if (!platform::ui().askFileName(platform::FileDialogKind::Open, ResourceText("2906"),
                                    dictionaryFilter(), fileName))
        return;
    // No pending value is stored here; RebuildTree then clears the value box.
    DialogChecksPass(nullptr, [&] { variables_.LoadFromFile(fileName); });
    RebuildTree();
}

void TbwkVarEditorForm::Save() {
    // Selecting the root goes through showValue, which stores the shown value and empties the box
    // before the file is written.
    Tree->setCurrentItem(Root());
    StorePendingValue();
    QString fileName;
    if (!platform::ui().askFileName(platform::FileDialogKind::Save, ResourceText("2907"),
                                    ResourceText("2910"), fileName))
        return;
    DialogChecksPass(nullptr, [&] { variables_.SaveToFile(fileName); });
}

void TbwkVarEditorForm::StorePendingValue() {
    // Writes only when a variable is shown and its text was changed since it was shown; the flag
    // is then reset, so a second call does nothing.
    if (shownVariable_.isEmpty() || !ValueE->document()->isModified())
        return;
    if (const int index = variables_.IndexOf(shownVariable_); index >= 0)
        variables_.Items(index)->Value = ValueE->toPlainText();
    ValueE->document()->setModified(false);
}

void TbwkVarEditorForm::showValue(QTreeWidgetItem* node) {
    // Selection changes during RebuildTree are ignored.
    if (rebuilding_)
        return;
    StorePendingValue();
    shownVariable_.clear();
    QString text;
    // The root and categories show an empty box and set no variable.
    if (node && node != Root() && !isCategory(node)) {
        shownVariable_ = entryName(node);
        if (const int index = variables_.IndexOf(shownVariable_); index >= 0)
            text = variables_.Items(index)->Value.toString();
    }
    ValueE->setPlainText(text);
    // Clearing the flag means a value that was only displayed does not count as an edit.
    ValueE->document()->setModified(false);
}

bool TbwkVarEditorForm::eventFilter(QObject* watched, QEvent* event) {
    // A drop on the value box is consumed when the data tree inserts it; any other drop gets
    // default handling.
    if (watched == ValueE->viewport() && event->type() == QEvent::Drop &&
        TbwkDataTreeForm::InsertDroppedItem(*ValueE, *static_cast<QDropEvent*>(event)))
        return true;
    if (watched == Tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QTreeWidgetItem* node = Tree->currentItem();
        // F2 or Return edits any node but the root, Delete removes the current node, and Insert
        // adds a variable when entries exist or a category otherwise.
        if ((key == Qt::Key_F2 || key == Qt::Key_Return) && node && node != Root()) {
            Tree->editItem(node);
            return true;
        }
        if (key == Qt::Key_Delete) {
            DeleteNode();
            return true;
        }
        if (key == Qt::Key_Insert) {
            Root()->childCount() > 0 ? NewVariable() : NewCategory();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TbwkVarEditorForm::accept() {
    // Selecting the root stores the shown value through showValue before the dialog closes.
    Tree->setCurrentItem(Root());
    StorePendingValue();
    QDialog::accept();
}

bool EditVariables(DesignerContext& designer) {
    TbwkVarEditorForm dialog(designer.Report(), designer.Window());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog's copy replaces the report's variables only on OK.
    designer.Report().Variables().Assign(dialog.Variables());
    return true;
}

} // namespace bw::designer
