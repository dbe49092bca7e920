/*
 * A tabbed panel of four trees, for data sources with their fields, report variables, script
 * functions and script classes, from which the user inserts references by double-click or drag.
 * Each item keeps its kind and the text it needs in data roles; DragText turns these into the
 * inserted form, such as source."field", <variable> or a function call with empty arguments, and
 * SelectedText and DragData wrap fields in angle brackets. Rebuild refills every tree from the
 * report, fillData alone reruns when sorting is toggled, and collapsed_ keeps collapsed sources
 * collapsed across refills. Drags start from an event filter on the data and variable viewports;
 * InsertDroppedItem is the receiving side for plain-text boxes.
 */
#include "designer/dialogs/TbwkDataTreeForm.h"

#include "core/Error.h"
#include "core/TextCodec.h"
#include "designer/DesignerCaptions.h"
#include "designer/ObjectImages.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "preview/DialogParts.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkReport.h"
#include "report/persist/ResourceImages.h"
#include "report/persist/Resources.h"
#include "script/TktXMLDocument.h"
#include "script/bridge/TktContentsTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace bw::designer {

using preview::ResourceText;
using namespace bw::report;

namespace {

// What a tree item is, kept in its data.
enum class ItemKind { None, Field, Variable, Function, ClassMembersPending };
// Holds the ItemKind as an int; kindOf reads it back.
constexpr int kKindRole = Qt::UserRole;
constexpr int kTextRole = Qt::UserRole + 1;        // a field's source, a variable's name
constexpr int kDescriptionRole = Qt::UserRole + 2; // a function's description

// Listed under the system category and inserted as <name>, like report variables.
const QStringList& systemVariables() {
    static const QStringList names = {"Date",        "Time", "Page",  "Page#",    "TotalPages",
                                      "TotalPages#", "Line", "Line#", "CopyName#"};
    return names;
}

QTreeWidgetItem* node(QTreeWidgetItem* parent, const QString& text, ItemKind kind = ItemKind::None,
                      const QString& data = {}) {
    auto* item = new QTreeWidgetItem(parent, {text});
    // Sources, variables and categories show their object images.
    if (kind == ItemKind::Variable)
        item->setIcon(0, ObjectImageIcon(oiVariable));
    // Every item gets both roles, by default None and an empty text.
    item->setData(0, kKindRole, int(kind));
    item->setData(0, kTextRole, data);
    return item;
}

ItemKind kindOf(const QTreeWidgetItem* item) {
    // A null item counts as None, so no selection yields no insert text.
    return item ? ItemKind(item->data(0, kKindRole).toInt()) : ItemKind::None;
}

QString itemText(const script::TktXMLItem& item) {
    // Script content items carry their display text in the "text" property.
    return codec::decode936(item.prop("text"));
}

QTreeWidget* makeTree(QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    return tree;
}

} // namespace

TbwkDataTreeForm::TbwkDataTreeForm(TbwkReport& report, QWidget* parent)
    : QWidget(parent), report_(report) {
    LoadDesignerResources();
    setWindowTitle(ResourceText("2100"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Tabs = new QTabWidget(this);
    layout->addWidget(Tabs);

    auto* dataTab = new QWidget(Tabs);
    auto* dataLayout = new QVBoxLayout(dataTab);
    DataPage = new QStackedWidget(dataTab);
    // The stack holds the tree and the no-data label; fillData shows the label when the report has
    // no sources.
    DataTree = makeTree(DataPage);
    NoDataL = new QLabel(
        ResourceText("dtNoData") + QStringLiteral(".\n\n") + ResourceText("dtNoData1"), DataPage);
    NoDataL->setWordWrap(true);
    DataPage->addWidget(DataTree);
    DataPage->addWidget(NoDataL);
    dataLayout->addWidget(DataPage);
    InsertFieldCB = new QCheckBox(ResourceText("2104"), dataTab);
    // Field starts on and caption off; DragData reads both at drag time.
    InsertFieldCB->setChecked(true);
    InsertCaptionCB = new QCheckBox(ResourceText("2105"), dataTab);
    SortCB = new QCheckBox(ResourceText("6004"), dataTab);
    for (QCheckBox* box : {InsertFieldCB, InsertCaptionCB, SortCB})
        dataLayout->addWidget(box);
    Tabs->addTab(dataTab, ResourceText("2101"));

    VariablesTree = makeTree(Tabs);
    Tabs->addTab(VariablesTree, ResourceText("2102"));

    auto* functionsTab = new QWidget(Tabs);
    auto* functionsLayout = new QVBoxLayout(functionsTab);
    FunctionsTree = makeTree(functionsTab);
    DescriptionL = new QLabel(functionsTab);
    DescriptionL->setWordWrap(true);
    functionsLayout->addWidget(FunctionsTree);
    functionsLayout->addWidget(DescriptionL);
    Tabs->addTab(functionsTab, ResourceText("2103"));

    ClassesTree = makeTree(Tabs);
    Tabs->addTab(ClassesTree, ResourceText("2106"));

    for (QTreeWidget* tree : {DataTree, VariablesTree, FunctionsTree, ClassesTree}) {
        tree->viewport()->installEventFilter(this);
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] {
            // Items without insert text, such as sources, categories and class members, do nothing
            // on double-click.
            if (const QString text = SelectedText(); !text.isEmpty() && OnInsertText)
                OnInsertText(text);
        });
    }
    connect(DataTree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        // collapsed_ is a comma-terminated list of source names; the root has no parent and is
        // left out. Collapsing "Orders" then "Items" gives "Orders,Items,"; expanding "Orders"
        // leaves "Items,".
        if (item->parent())
            collapsed_ += item->text(0) + u',';
    });
    connect(DataTree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { collapsed_.remove(item->text(0) + u','); });
    // Sorting affects only the data tree, so only it is refilled.
    connect(SortCB, &QCheckBox::toggled, this, [this] { fillData(); });
    connect(FunctionsTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Function items show their declaration and description; categories clear the label.
        DescriptionL->setText(kindOf(item) == ItemKind::Function
                                  ? item->text(0) + QStringLiteral("\n") +
                                        item->data(0, kDescriptionRole).toString()
                                  : QString());
    });
    connect(ClassesTree, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) {
        // The members wait in the placeholder's data until the class is first opened.
        if (item->childCount() != 1 || kindOf(item->child(0)) != ItemKind::ClassMembersPending)
            return;
        const QStringList members = item->child(0)->data(0, kTextRole).toStringList();
        delete item->takeChild(0);
        for (const QString& member : members)
            node(item, member);
    });
    Rebuild();
}

void TbwkDataTreeForm::Rebuild() {
    // The three fills are independent of each other.
    fillData();
    fillVariables();
    fillScript();
}

void TbwkDataTreeForm::fillData() {
    DataTree->clear();
    QList<QPair<QString, TbwkComponent*>> sources = report_.GetDataSetList();
    DataPage->setCurrentWidget(sources.isEmpty() ? static_cast<QWidget*>(NoDataL) : DataTree);
    // A stable sort by name keeps the report's order among equal names.
    if (SortCB->isChecked())
        std::stable_sort(sources.begin(), sources.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    // The root is created even when the no-data label is showing.
    auto* root = new QTreeWidgetItem(DataTree, {ResourceText("dtData")});
    for (const auto& [name, component] : sources) {
        QTreeWidgetItem* sourceNode = node(root, name);
        sourceNode->setIcon(0, ObjectImageIcon(oiDataSet));
        QStringList fields;
        // Only TbwkDataSet components list fields; any other component appears without children.
        if (auto* source = dynamic_cast<TbwkDataSet*>(component)) {
            try {
                source->GetFieldList(fields);
            } catch (const Exception&) {
                fields.clear(); // a source that cannot list its fields shows none
            }
        }
        if (SortCB->isChecked())
            fields.sort();
        for (const QString& field : fields)
            node(sourceNode, field, ItemKind::Field, name);
        // With collapsed_ "Orders,", the Orders source comes back collapsed after a refill.
        sourceNode->setExpanded(!collapsed_.split(u',').contains(name));
    }
    root->setExpanded(true);
}

void TbwkDataTreeForm::fillVariables() {
    VariablesTree->clear();
    auto* root = new QTreeWidgetItem(VariablesTree, {ResourceText("dtVar")});
    const TbwkVariables& variables = report_.Variables();
    QStringList categories;
    variables.GetCategoriesList(categories);
    const auto addVariables = [](QTreeWidgetItem* parent, const QStringList& names) {
        for (const QString& name : names)
            node(parent, name, ItemKind::Variable, name);
    };
    // Uncategorised names sit directly under the root only when there are no categories; otherwise
    // only each category's list is read.
    if (categories.isEmpty()) {
        QStringList names;
        variables.GetVariablesList(QString(), names);
        addVariables(root, names);
    }
    for (const QString& category : categories) {
        QStringList names;
        variables.GetVariablesList(category, names);
        QTreeWidgetItem* categoryNode = node(root, category);
        categoryNode->setIcon(0, ObjectImageIcon(oiCategory));
        addVariables(categoryNode, names);
    }
    QTreeWidgetItem* system = node(root, ResourceText("dtSysVar"));
    system->setIcon(0, ObjectImageIcon(oiCategory));
    // The system category always comes last.
    addVariables(system, systemVariables());
    VariablesTree->expandAll();
}

void TbwkDataTreeForm::fillScript() {
    FunctionsTree->clear();
    ClassesTree->clear();
    script::TktXMLItem contents;
    script::contentsTree(report_.Script(), contents, script::TktContents::Everything);

    auto* functionsRoot = new QTreeWidgetItem(FunctionsTree, {ResourceText("dtFunc")});
    const auto addFunction = [](QTreeWidgetItem* parent, const script::TktXMLItem& item) {
        const QString declaration = itemText(item);
        const qsizetype blank = declaration.indexOf(u' ');
        QTreeWidgetItem* leaf =
            node(parent, blank >= 0 ? declaration.mid(blank + 1) : declaration, ItemKind::Function);
        leaf->setData(0, kDescriptionRole,
                      Resources().Get(codec::decode936(item.prop("description"))));
    };
    for (const script::TktXMLItem* entry : contents.findItem("Functions")->items()) {
        // A childless "item" entry is a function directly under the root; any other entry is a
        // category, and one named "hidden" in any case is skipped.
        if (entry->count() == 0 && entry->name == "item") {
            addFunction(functionsRoot, *entry);
            continue;
        }
        const QString category = itemText(*entry);
        if (category.compare(QLatin1String("hidden"), Qt::CaseInsensitive) == 0)
            continue;
        QTreeWidgetItem* group = node(functionsRoot, Resources().Get(category));
        group->setIcon(0, ObjectImageIcon(oiCategory));
        for (const script::TktXMLItem* function : entry->items())
            addFunction(group, *function);
    }
    functionsRoot->setExpanded(true);

    auto* classesRoot = new QTreeWidgetItem(ClassesTree, {ResourceText("2106")});
    for (const script::TktXMLItem* cls : contents.findItem("Classes")->items()) {
        QTreeWidgetItem* classNode = node(classesRoot, itemText(*cls));
        QStringList members;
        for (const script::TktXMLItem* member : cls->items())
            members << itemText(*member);
        // Classes without members get no placeholder, so they show no expand arrow.
        if (!members.isEmpty())
            node(classNode, QStringLiteral("more..."), ItemKind::ClassMembersPending)
                ->setData(0, kTextRole, members);
    }
    classesRoot->setExpanded(true);
}

TbwkDataTreeForm::Tab TbwkDataTreeForm::CurrentTab() const {
    // Tab values follow the tab order of data, variables, functions, classes, which CurrentTree
    // relies on too.
    return Tab(Tabs->currentIndex());
}

void TbwkDataTreeForm::SetCurrentTab(Tab tab) {
    Tabs->setCurrentIndex(int(tab));
}

QTreeWidget* TbwkDataTreeForm::CurrentTree() const {
    QTreeWidget* trees[] = {DataTree, VariablesTree, FunctionsTree, ClassesTree};
    return trees[Tabs->currentIndex()];
}

QStringList TbwkDataTreeForm::TopItemPath() const {
    // Starts from the first visible row and walks up, so the path runs from the top level down,
    // for example Data, Orders, Amount; an empty tree gives an empty path.
    QStringList path;
    for (QTreeWidgetItem* item = CurrentTree()->itemAt(0, 0); item; item = item->parent())
        path.prepend(item->text(0));
    return path;
}

void TbwkDataTreeForm::ScrollToTop(const QStringList& path) {
    QTreeWidget* tree = CurrentTree();
    QTreeWidgetItem* item = nullptr;
    // Each step takes the first child with that text; a missing step leaves the scroll position as
    // it was, and an empty path does nothing.
    for (const QString& text : path) {
        QTreeWidgetItem* next = nullptr;
        const int count = item ? item->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem* child = item ? item->child(i) : tree->topLevelItem(i);
            if (child->text(0) == text)
                next = child;
        }
        if (!next)
            return;
        item = next;
    }
    if (item)
        tree->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

QTreeWidgetItem* TbwkDataTreeForm::currentItem() const {
    return CurrentTree()->currentItem();
}

QString TbwkDataTreeForm::FunctionInsertText(const QString& declaration) {
    const qsizetype open = declaration.indexOf(u'(');
    // Without a parenthesis only the part before the first colon is kept: "Pi: Extended" gives
    // "Pi".
    if (open < 0)
        return declaration.section(u':', 0, 0).trimmed();
    // Every comma and semicolon in the declaration counts, so "Max(a, b: Integer): Integer" gives
    // "Max(,)".
    const qsizetype separators = declaration.count(u',') + declaration.count(u';');
    return declaration.left(open) + u'(' + QString(separators, u',') + u')';
}

QString TbwkDataTreeForm::DragText(QTreeWidgetItem* item) const {
    switch (kindOf(item)) {
    case ItemKind::Field:
        // A field of Orders named Amount gives Orders."Amount".
        return item->data(0, kTextRole).toString() + QStringLiteral(".\"") + item->text(0) + u'"';
    case ItemKind::Variable:
        return u'<' + item->data(0, kTextRole).toString() + u'>';
    case ItemKind::Function:
        return FunctionInsertText(item->text(0));
    case ItemKind::None:
    case ItemKind::ClassMembersPending:
        break;
    }
    return {};
}

QString TbwkDataTreeForm::SelectedText() const {
    QTreeWidgetItem* item = currentItem();
    const QString text = DragText(item);
    // Fields get angle brackets here, giving <Orders."Amount">; variables already carry them.
    return kindOf(item) == ItemKind::Field ? u'<' + text + u'>' : text;
}

bool TbwkDataTreeForm::eventFilter(QObject* watched, QEvent* event) {
    // Only the data and variables viewports start drags; the other trees' events pass straight
    // through.
    if (watched == DataTree->viewport() || watched == VariablesTree->viewport()) {
        auto* tree = static_cast<QTreeWidget*>(watched->parent());
        if (event->type() == QEvent::MouseButtonPress)
            pressAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (event->type() == QEvent::MouseMove &&
            (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) &&
            (static_cast<QMouseEvent*>(event)->position().toPoint() - pressAt_).manhattanLength() >=
                QApplication::startDragDistance()) {
            if (QTreeWidgetItem* item = tree->itemAt(pressAt_); !DragText(item).isEmpty()) {
                startDrag(item);
                // Returning true consumes the move so the tree does not begin its own selection
                // drag; an item with no drag text lets it pass.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::unique_ptr<QMimeData> TbwkDataTreeForm::DragData(QTreeWidgetItem* item) const {
    auto data = std::make_unique<QMimeData>();
    // The custom format holds the unbracketed form, the options format "field ", "caption", both
    // or nothing, and the plain text the bracketed form that SelectedText also gives.
    data->setData(kDataFieldMime, DragText(item).toUtf8());
    QByteArray options;
    if (InsertFieldCB->isChecked())
        options += "field ";
    if (InsertCaptionCB->isChecked())
        options += "caption";
    data->setData(kDataFieldOptionsMime, options);
    const QString text = DragText(item);
    data->setText(kindOf(item) == ItemKind::Field ? u'<' + text + u'>' : text);
    return data;
}

void TbwkDataTreeForm::startDrag(QTreeWidgetItem* item) {
    auto* drag = new QDrag(this);
    // setMimeData gives the data's ownership to the QDrag; exec blocks until the drop ends and
    // offers only copying.
    drag->setMimeData(DragData(item).release());
    drag->exec(Qt::CopyAction);
}

} // namespace bw::designer

namespace bw::designer {

bool TbwkDataTreeForm::InsertDroppedItem(QPlainTextEdit& box, QDropEvent& drop) {
    // Drops without the data-field format return false so the caller can handle them its own way.
    if (!drop.mimeData()->hasFormat(kDataFieldMime))
        return false;
    box.setTextCursor(box.cursorForPosition(drop.position().toPoint()));
    // Inserts the plain-text form at the drop point, so a field arrives with its angle brackets.
    box.insertPlainText(drop.mimeData()->text());
    drop.acceptProposedAction();
    return true;
}

} // namespace bw::designer
