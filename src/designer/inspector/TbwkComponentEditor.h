#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QMenu;

namespace bw::report {
class TbwkComponent;
}

namespace bw::designer {

class DesignerContext;

// Made by the designer on demand for the first selected object: opens the object's editing
// dialog (double click, Enter, Edit) and adds check items to the workspace's context menu, each
// switching one property of the selected objects.
class TbwkComponentEditor {
public:
    TbwkComponentEditor(DesignerContext& designer, report::TbwkComponent& component);
    virtual ~TbwkComponentEditor();
    TbwkComponentEditor(const TbwkComponentEditor&) = delete;
    TbwkComponentEditor& operator=(const TbwkComponentEditor&) = delete;

    // True when the object changed.
    virtual bool OpenEditor();
    // Whether OpenEditor does anything.
    virtual bool HasEditor() const;
    // Adds the editor's items to menu (through AddMenuItem).
    void AddMenuItems(QMenu& menu);
    // Runs the item with tag, checked being its new state; true when something changed.
    virtual bool RunMenuItem(int tag, bool checked);

    report::TbwkComponent& Component() const { return component_; }
    DesignerContext& Designer() const { return designer_; }

protected:
    virtual void addMenuItems();
    // A check item; the caption is a resource name ("-" adds a separator). The tag travels in
    // the action's data.
    void AddMenuItem(const QString& captionResource, int tag, bool checked);

private:
    DesignerContext& designer_;
    report::TbwkComponent& component_;
    QMenu* menu_ = nullptr;
};

// The component editor the registry names for an object's class, or none.
std::unique_ptr<TbwkComponentEditor> CreateComponentEditor(DesignerContext& designer,
                                                           report::TbwkComponent& component);

} // namespace bw::designer
