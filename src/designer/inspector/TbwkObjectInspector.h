#pragma once

#include "core/Ref.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QTabBar;

namespace bw {
class Persistent;
}

namespace bw::report {
class TbwkComponent;
}

namespace bw::designer {

class DesignerContext;
class TbwkInspectorGrid;
class TbwkPropertyList;

// The designer's tool window listing the published properties of the selected objects (the
// ones they share, for several) on one tab and their script events on the other; values are
// typed, picked from lists or edited in dialogs through the property editors. An object chooser
// on top lists the page's objects.
class TbwkObjectInspector : public QWidget {
    Q_OBJECT

public:
    // Throws bw::Exception when the owner is not a designer window.
    explicit TbwkObjectInspector(QWidget* owner);
    ~TbwkObjectInspector() override;

    // The objects the chooser offers ("Name: ClassName").
    void SetObjectList(const QList<report::TbwkComponent*>& objects);
    void Inspect(const QList<Persistent*>& objects);
    // Re-inspects the same selection (after a change made elsewhere).
    void UpdateProperties();
    // While the designer replaces the report: nothing is painted or edited.
    void Lock();
    void Unlock();
    // Applies a typed value that was not confirmed yet.
    void CommitEdit();

    enum class Tab { Properties = 0, Events = 1 };
    void ShowTab(Tab tab);
    Tab CurrentTab() const;

    TbwkInspectorGrid& Grid() const { return *grid_; }
    QComboBox& Chooser() const { return *chooser_; }
    QTabBar& Tabs() const { return *tabs_; }
    QLabel& Description() const { return *description_; }
    TbwkPropertyList* Properties() const { return properties_.get(); }
    TbwkPropertyList* Events() const { return events_.get(); }
    // Selects the row of a top-level property or event by name; false when there is none.
    bool SelectProperty(const QString& name);

    std::function<void()> OnModified;
    std::function<void(report::TbwkComponent*)> OnSelectionChanged;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showCurrentTab();
    void describe(int row);
    void refreshChooserEntry();
    static QString chooserText(const report::TbwkComponent& object);

    DesignerContext& designer_;
    QComboBox* chooser_ = nullptr;
    QTabBar* tabs_ = nullptr;
    TbwkInspectorGrid* grid_ = nullptr;
    QLabel* description_ = nullptr;
    QList<report::TbwkComponent*> objectList_;
    // What is inspected; an object freed since (deleted in the workspace) drops out.
    QList<Ref<Persistent>> inspected_;
    QList<Persistent*> inspectedObjects() const;
    std::unique_ptr<TbwkPropertyList> properties_;
    std::unique_ptr<TbwkPropertyList> events_;
    bool filling_ = false;
};

} // namespace bw::designer
