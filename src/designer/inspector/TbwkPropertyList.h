#pragma once

#include "designer/inspector/TbwkPropertyEditor.h"

#include <memory>
#include <vector>

namespace bw::designer {

class TbwkPropertyList;

// One row of the inspector: its editor, whether it is expanded, and the rows under it.
struct TbwkPropertyItem {
    std::unique_ptr<TbwkPropertyEditor> Editor;
    bool Expanded = false;
    std::unique_ptr<TbwkPropertyList> SubList;
};

// The published properties of an object, sorted by name, each with the editor the registry
// chooses (or the default editor of its kind); properties without an editor are not listed.
// Sub-objects with properties of their own, and sets, get a sub-list.
class TbwkPropertyList {
public:
    TbwkPropertyList(DesignerContext& designer, Persistent& object,
                     TbwkPropertyList* parent = nullptr);

    // The lists of a selection: with several objects, the rows they share (same name and kind,
    // and an editor that allows several objects), each editing all of them.
    static std::unique_ptr<TbwkPropertyList> ForSelection(DesignerContext& designer,
                                                          const QList<Persistent*>& objects);

    // Moves the script-event rows out into a list of their own.
    std::unique_ptr<TbwkPropertyList> TakeEvents();

    std::vector<TbwkPropertyItem>& Items() { return items_; }
    const std::vector<TbwkPropertyItem>& Items() const { return items_; }
    Persistent* Object() const { return object_; }
    TbwkPropertyList* Parent() const { return parent_; }

private:
    TbwkPropertyList(DesignerContext& designer, TbwkPropertyList* parent);
    void addItem(std::unique_ptr<TbwkPropertyEditor> editor, Persistent& object,
                 const PropertyInfo& property);
    // Keeps the rows other has too and adds other's objects to their editors.
    void intersect(TbwkPropertyList& other);

    DesignerContext& designer_;
    Persistent* object_ = nullptr;
    TbwkPropertyList* parent_ = nullptr;
    std::vector<TbwkPropertyItem> items_;
};

// The editor of a property kind when the registry names none; none for kinds that are not
// listed (variants, 64-bit integers, methods, arrays).
std::unique_ptr<TbwkPropertyEditor> DefaultPropertyEditor(DesignerContext& designer,
                                                          const PropertyInfo& property);

} // namespace bw::designer
