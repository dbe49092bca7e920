/*
 * Shows the report's object hierarchy as a tree and maps between tree nodes and report objects.
 * Rebuild clears the tree and refills it recursively from each object's Objects list, storing each
 * object and its node at the same index in objects_ and nodes_. NodeOf and the selection handler
 * look things up through that pairing. During a rebuild the rebuilding_ flag keeps the
 * programmatic selection from calling OnSelect, and the Delete key in the tree is passed to
 * OnDelete.
 */
#include "designer/dialogs/TbwkReportTreeForm.h"

#include "designer/DesignerCaptions.h"
#include "designer/DesignerRegistry.h"
#include "designer/ObjectImages.h"
#include "preview/DialogParts.h"
#include "report/model/ReportClassFlags.h"
#include "report/model/TbwkDialogComponent.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/persist/ResourceImages.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bw::designer {

using namespace bw::report;

namespace {

// The object image of a node: the report, pages and bands have their own; any other object
// has its palette image, or that of the nearest palette class it derives from, or none (-1).
int objectImage(const TbwkComponent& object) {
    // The fixed kinds are tested in this order, so data and dialog pages get their own image
    // before the general page test.
    const ClassInfo* cls = object.classInfo();
    if (cls->HasFlag(kClassReport))
        return oiReport;
    if (cls->HasFlag(kClassDataPage))
        return oiDataPage;
    if (cls->HasFlag(kClassDialogPage))
        return oiDialogPage;
    if (cls->HasFlag(kClassPage))
        return oiReportPage;
    if (cls->HasFlag(kClassBand))
        return oiBand;
    const QList<TbwkObjectItem>& items = DesignerRegistry().Objects();
    // Walks from the object's class up through its parents; the first class found in the palette
    // list gives the image, so the most derived palette class wins.
    for (; cls; cls = cls->Parent)
        for (const TbwkObjectItem& item : items)
            if (item.cls == cls)
                return item.imageIndex;
    return -1;
}

} // namespace

TbwkReportTreeForm::TbwkReportTreeForm(TbwkReport& report, QWidget* parent)
    : QWidget(parent), report_(report) {
    LoadDesignerResources();
    setWindowTitle(preview::ResourceText("2200"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Tree = new QTreeWidget(this);
    Tree->setHeaderHidden(true);
    Tree->installEventFilter(this);
    layout->addWidget(Tree);
    connect(Tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Selection changes made during Rebuild, a cleared selection, or a missing callback are
        // ignored.
        if (rebuilding_ || !item || !OnSelect)
            return;
        const qsizetype index = nodes_.indexOf(item);
        if (index >= 0)
            OnSelect(objects_.at(index));
    });
}

void TbwkReportTreeForm::addChildren(QTreeWidgetItem* parent, TbwkComponent& object,
                                     bool dataPage) {
    for (TbwkComponent* child : object.Objects()) {
        // The data page shows its dialog components alone.
        if (dataPage && !dynamic_cast<TbwkDialogComponent*>(child))
            continue;
        auto* node = new QTreeWidgetItem(parent, {child->Name()});
        node->setIcon(0, ObjectImageIcon(objectImage(*child)));
        objects_.append(child);
        nodes_.append(node);
        addChildren(node, *child, dynamic_cast<TbwkDataPage*>(child) != nullptr);
    }
}

void TbwkReportTreeForm::Rebuild(TbwkComponent* selected) {
    // The flag returns to its previous value when Rebuild ends, on any path out.
    const QScopedValueRollback rebuilding(rebuilding_, true);
    // Painting is held off while the tree is cleared and refilled, and turned back on at the end.
    Tree->setUpdatesEnabled(false);
    Tree->clear();
    objects_.clear();
    nodes_.clear();
    auto* root = new QTreeWidgetItem(Tree, {QStringLiteral("Report")});
    root->setIcon(0, ObjectImageIcon(objectImage(report_)));
    objects_.append(&report_);
    nodes_.append(root);
    addChildren(root, report_, false);
    Tree->expandAll();
    // An object that is not in the tree, or a null one, leaves no current item.
    if (QTreeWidgetItem* node = NodeOf(selected)) {
        Tree->setCurrentItem(node);
        Tree->scrollToItem(node, QAbstractItemView::PositionAtTop);
    }
    Tree->setUpdatesEnabled(true);
}

QTreeWidgetItem* TbwkReportTreeForm::NodeOf(const TbwkComponent* object) const {
    const qsizetype index = objects_.indexOf(const_cast<TbwkComponent*>(object));
    return index >= 0 ? nodes_.at(index) : nullptr;
}

bool TbwkReportTreeForm::eventFilter(QObject* watched, QEvent* event) {
    // The key is consumed only when OnDelete is set; otherwise the tree handles it as usual.
    if (watched == Tree && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && OnDelete) {
        OnDelete();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace bw::designer
