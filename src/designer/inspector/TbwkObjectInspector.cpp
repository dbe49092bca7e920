/*
 * Builds the inspector window from top to bottom: an object chooser, a Properties/Events tab bar,
 * the property grid and a description label. Inspect builds one property list for the selected
 * objects and moves its events into a second list. showCurrentTab then hands the grid whichever
 * list the current tab selects. Grid edits come back through OnModified, which rewrites the
 * chooser entry before forwarding; a choice in the chooser is reported through OnSelectionChanged.
 * filling_ and signal blockers keep chooser changes made in code from being reported as choices.
 */
#include "designer/inspector/TbwkObjectInspector.h"

#include "core/Error.h"
#include "core/PropertyRegistry.h"
#include "designer/DesignerContext.h"
#include "designer/inspector/TbwkInspectorGrid.h"
#include "designer/inspector/TbwkPropertyList.h"
#include "report/model/TbwkComponent.h"
#include "report/persist/Resources.h"

#include <QComboBox>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace bw::designer {

using report::TbwkComponent;

namespace {

DesignerContext& designerOf(QWidget* owner) {
    auto* designer = dynamic_cast<DesignerContext*>(owner);
    // designerOf runs in the initializer list, so an owner that is not a DesignerContext throws
    // before any child widget is made.
    if (!designer)
        throw bw::Exception(
            QStringLiteral("The Owner of the object inspector should be TbwkCustomDesigner"));
    return *designer;
}

} // namespace

TbwkObjectInspector::TbwkObjectInspector(QWidget* owner)
    : QWidget(owner), designer_(designerOf(owner)) {
    setObjectName(QStringLiteral("ObjectInspector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    chooser_ = new QComboBox(this);
    layout->addWidget(chooser_);
    tabs_ = new QTabBar(this);
    tabs_->addTab(report::Resources().Get(QStringLiteral("oiProp")));
    tabs_->addTab(report::Resources().Get(QStringLiteral("oiEvent")));
    layout->addWidget(tabs_);
    // A prepared page has no script.
    tabs_->setTabEnabled(int(Tab::Events), designer_.Target() != TbwkDesignTarget::PreparedPage);
    grid_ = new TbwkInspectorGrid(this);
    layout->addWidget(grid_, 1);
    description_ = new QLabel(this);
    description_->setWordWrap(true);
    // Room for at least three lines: the bold name and its description.
    description_->setMinimumHeight(3 * fontMetrics().height());
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(description_);

    // An edit can rename the object, so its chooser entry is rewritten before the owner is told.
    grid_->OnModified = [this] {
        refreshChooserEntry();
        if (OnModified)
            OnModified();
    };
    grid_->OnRowSelected = [this](int row) { describe(row); };
    connect(tabs_, &QTabBar::currentChanged, this, [this] { showCurrentTab(); });
    connect(chooser_, &QComboBox::activated, this, [this](int index) {
        // Activations while the chooser is being filled, and indexes outside objectList_, are
        // ignored.
        if (filling_ || index < 0 || index >= objectList_.size())
            return;
        TbwkComponent* object = objectList_.at(index);
        if (OnSelectionChanged)
            OnSelectionChanged(object);
    });
}

TbwkObjectInspector::~TbwkObjectInspector() = default;

QString TbwkObjectInspector::chooserText(const TbwkComponent& object) {
    // An object named Text1 gives "Text1: " followed by its class name; with no class info nothing
    // follows the colon.
    return object.Name() + QStringLiteral(": ") +
           (object.classInfo() ? object.classInfo()->Name : QString());
}

void TbwkObjectInspector::SetObjectList(const QList<TbwkComponent*>& objects) {
    QScopedValueRollback<bool> guard(filling_, true);
    objectList_ = objects;
    const QSignalBlocker block(chooser_);
    chooser_->clear();
    for (TbwkComponent* object : objects)
        chooser_->addItem(chooserText(*object));
    // No entry is selected until Inspect picks one.
    chooser_->setCurrentIndex(-1);
}

void TbwkObjectInspector::Inspect(const QList<Persistent*>& objects) {
    // The grid's rows point into properties_ and events_, so the grid drops them before those
    // lists are replaced.
    grid_->SetList(nullptr);
    inspected_.clear();
    for (Persistent* object : objects)
        inspected_.append(Ref<Persistent>(object));
    properties_ = TbwkPropertyList::ForSelection(designer_, objects);
    events_ = properties_->TakeEvents();
    // One object is shown in the chooser (added when it is missing); several show none.
    QScopedValueRollback<bool> guard(filling_, true);
    const QSignalBlocker block(chooser_);
    // Only a single TbwkComponent appears in the chooser; several objects, or one that is not a
    // component, leave it blank.
    auto* single = objects.size() == 1 ? dynamic_cast<TbwkComponent*>(objects.first()) : nullptr;
    if (single) {
        qsizetype at = objectList_.indexOf(single);
        if (at < 0) {
            objectList_.append(single);
            chooser_->addItem(chooserText(*single));
            at = objectList_.size() - 1;
        }
        chooser_->setCurrentIndex(int(at));
    } else {
        chooser_->setCurrentIndex(-1);
    }
    showCurrentTab();
}

QList<Persistent*> TbwkObjectInspector::inspectedObjects() const {
    QList<Persistent*> alive;
    for (const Ref<Persistent>& object : inspected_)
        if (object)
            alive.append(object.get());
    return alive;
}

void TbwkObjectInspector::UpdateProperties() {
    // Freed objects are left out, so the lists are rebuilt for the surviving objects only.
    Inspect(inspectedObjects());
}

void TbwkObjectInspector::showCurrentTab() {
    grid_->SetList(CurrentTab() == Tab::Events ? events_.get() : properties_.get());
}

void TbwkObjectInspector::ShowTab(Tab tab) {
    if (tab == Tab::Events && designer_.Target() == TbwkDesignTarget::PreparedPage)
        return; // a prepared page has no script
    tabs_->setCurrentIndex(int(tab));
}

TbwkObjectInspector::Tab TbwkObjectInspector::CurrentTab() const {
    // Any index other than 1, including -1, reads as Properties.
    return tabs_->currentIndex() == 1 ? Tab::Events : Tab::Properties;
}

bool TbwkObjectInspector::SelectProperty(const QString& name) {
    const auto& rows = grid_->Rows();
    for (int i = 0; i < rows.size(); ++i) {
        // Only top-level rows are searched, and the first match is selected.
        if (rows.at(i).level == 0 && rows.at(i).item->Editor->DisplayName() == name) {
            grid_->SelectRow(i);
            return true;
        }
    }
    return false;
}

void TbwkObjectInspector::Lock() {
    grid_->SetLocked(true);
}

void TbwkObjectInspector::Unlock() {
    grid_->SetLocked(false);
}

void TbwkObjectInspector::CommitEdit() {
    // Typed text is not applied while the grid is locked.
    if (!grid_->Locked())
        grid_->ApplyTypedText();
}

void TbwkObjectInspector::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    CommitEdit();
}

void TbwkObjectInspector::describe(int row) {
    // The description follows the grid's current editor; a row of -1 clears it.
    TbwkPropertyEditor* editor = row >= 0 ? grid_->CurrentEditor() : nullptr;
    if (!editor) {
        description_->clear();
        return;
    }
    const QString name = editor->DisplayName();
    const report::TbwkResources& resources = report::Resources();
    const QString className =
        editor->Object()->classInfo() ? editor->Object()->classInfo()->Name : QString();
    // A class-specific text first, then the property's; a property without a text shows its
    // name alone rather than the resource name looked up.
    const QString specific = QStringLiteral("prop") + name + u'.' + className;
    // A property Width on class Shape looks up "propWidth.Shape" first, then "propWidth".
    const QString general = QStringLiteral("prop") + name;
    const QString text = resources.Exists(specific)  ? resources.Get(specific)
                         : resources.Exists(general) ? resources.Get(general)
                                                     : QString();
    // Both parts are HTML-escaped, so markup in a name or a resource text shows as plain
    // characters.
    description_->setText(
        QStringLiteral("<b>%1</b><br>%2").arg(name.toHtmlEscaped(), text.toHtmlEscaped()));
}

void TbwkObjectInspector::refreshChooserEntry() {
    const QList<Persistent*> inspected = inspectedObjects();
    // Only one surviving inspected object that is also in objectList_ gets its entry rewritten.
    if (inspected.size() != 1)
        return;
    auto* single = dynamic_cast<TbwkComponent*>(inspected.first());
    const qsizetype at = objectList_.indexOf(single);
    if (single && at >= 0)
        chooser_->setItemText(int(at), chooserText(*single));
}

} // namespace bw::designer
