/*
 * Builds the inspector's rows: each listed property of an object gets the editor the designer
 * registry names or the default for its kind. Sets and sub-objects whose editor can expand get a
 * nested list, and its parent pointer leads back to the owning list. For a selection, the first
 * object's list is built and then intersected with the list of each further object. This drops
 * rows that are not shared and adds the other objects to the kept editors. TakeEvents can then
 * split the event-typed rows into a second list for the same object.
 */
#include "designer/inspector/TbwkPropertyList.h"

#include "core/Component.h"
#include "core/PropertyRegistry.h"
#include "designer/DesignerRegistry.h"
#include "designer/inspector/PropertyEditors.h"

#include <algorithm>

namespace bw::designer {

// Kinds without a case get no editor, and the constructor lists no row for a null editor.
std::unique_ptr<TbwkPropertyEditor> DefaultPropertyEditor(DesignerContext& designer,
                                                          const PropertyInfo& property) {
    switch (property.Kind) {
    case PropertyKind::Integer:
        return std::make_unique<TbwkIntegerEditor>(designer);
    case PropertyKind::Char:
    case PropertyKind::WideChar:
        return std::make_unique<TbwkCharEditor>(designer);
    case PropertyKind::Enumeration:
        return std::make_unique<TbwkEnumEditor>(designer);
    case PropertyKind::Float:
        return std::make_unique<TbwkFloatEditor>(designer);
    case PropertyKind::String:
        return std::make_unique<TbwkStringEditor>(designer);
    case PropertyKind::Set:
        return std::make_unique<TbwkSetEditor>(designer);
    case PropertyKind::Reference:
        return std::make_unique<TbwkComponentReferenceEditor>(designer);
    case PropertyKind::SubObject:
        return std::make_unique<TbwkClassEditor>(designer);
    default:
        return nullptr;
    }
}

TbwkPropertyList::TbwkPropertyList(DesignerContext& designer, TbwkPropertyList* parent)
    : designer_(designer), parent_(parent) {}

TbwkPropertyList::TbwkPropertyList(DesignerContext& designer, Persistent& object,
                                   TbwkPropertyList* parent)
    : designer_(designer), object_(&object), parent_(parent) {
    const ClassInfo* cls = object.classInfo();
    if (!cls)
        return;
    std::vector<const PropertyInfo*> properties;
    for (const PropertyInfo& p : cls->Properties)
        if (p.Kind != PropertyKind::Method && p.Kind != PropertyKind::Other)
            properties.push_back(&p);
    // The stable sort keeps declaration order for names that differ only in case, such as Color
    // and color.
    std::stable_sort(properties.begin(), properties.end(), [](auto* a, auto* b) {
        return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
    });
    for (const PropertyInfo* p : properties) {
        std::unique_ptr<TbwkPropertyEditor> editor;
        // A registry entry takes precedence even when it is an empty factory. In that case the
        // property is skipped instead of falling back to the default editor.
        if (auto registered = DesignerRegistry().FindPropertyEditor(*p, *cls)) {
            if (!*registered)
                continue; // hidden
            editor = (*registered)(designer_);
        } else {
            editor = DefaultPropertyEditor(designer_, *p);
        }
        if (editor)
            addItem(std::move(editor), object, *p);
    }
}

void TbwkPropertyList::addItem(std::unique_ptr<TbwkPropertyEditor> editor, Persistent& object,
                               const PropertyInfo& property) {
    editor->AddObject(&object, &property);
    TbwkPropertyItem item;
    if (editor->Attributes() & TbwkPropertyAttribute::SubProperties) {
        if (property.Kind == PropertyKind::Set) {
            // The private constructor is used because this sub-list is not derived from a class.
            // It gets one element editor per element name (index 0 for the first), all bound to
            // the same object and set property.
            auto sub = std::unique_ptr<TbwkPropertyList>(new TbwkPropertyList(designer_, this));
            sub->object_ = &object;
            for (int i = 0; i < property.ElementNames.size(); ++i) {
                auto element = std::make_unique<TbwkSetElementEditor>(designer_, i);
                element->AddObject(&object, &property);
                sub->items_.push_back({std::move(element), false, nullptr});
            }
            item.SubList = std::move(sub);
        } else if (property.Kind == PropertyKind::SubObject) {
            // A null sub-object, or one whose own list has no rows, gives no sub-list, so the row
            // does not expand.
            if (Persistent* part = property.Read(&object).object()) {
                auto sub = std::make_unique<TbwkPropertyList>(designer_, *part, this);
                if (!sub->items_.empty())
                    item.SubList = std::move(sub);
            }
        }
    }
    item.Editor = std::move(editor);
    items_.push_back(std::move(item));
}

void TbwkPropertyList::intersect(TbwkPropertyList& other) {
    std::vector<TbwkPropertyItem> kept;
    for (TbwkPropertyItem& item : items_) {
        // Rows whose editor lacks MultiSelect are dropped as soon as a second object is
        // intersected.
        if (!(item.Editor->Attributes() & TbwkPropertyAttribute::MultiSelect))
            continue;
        const QString name = item.Editor->DisplayName();
        const PropertyInfo& property = item.Editor->Property();
        auto match = std::find_if(other.items_.begin(), other.items_.end(), [&](auto& o) {
            return o.Editor->Property().Kind == property.Kind &&
                   o.Editor->DisplayName().compare(name, Qt::CaseInsensitive) == 0;
        });
        if (match == other.items_.end())
            continue;
        // Every pair of the matched editor is appended, so after N objects the kept editor holds N
        // pairs, with the first object first.
        for (int i = 0; i < match->Editor->ObjectCount(); ++i)
            item.Editor->AddObject(match->Editor->Object(i), &match->Editor->Property(i));
        // Sub-lists are intersected recursively; when either side lacks one, the row keeps none.
        if (item.SubList && match->SubList)
            item.SubList->intersect(*match->SubList);
        else
            item.SubList.reset();
        kept.push_back(std::move(item));
    }
    items_ = std::move(kept);
}

std::unique_ptr<TbwkPropertyList>
TbwkPropertyList::ForSelection(DesignerContext& designer, const QList<Persistent*>& objects) {
    // An empty selection returns a list with no object and no rows.
    if (objects.isEmpty())
        return std::unique_ptr<TbwkPropertyList>(new TbwkPropertyList(designer, nullptr));
    auto first = std::make_unique<TbwkPropertyList>(designer, *objects.first());
    for (qsizetype i = 1; i < objects.size(); ++i) {
        // Each further list is temporary; its editors are destroyed once intersect has copied
        // their object pairs.
        TbwkPropertyList other(designer, *objects.at(i));
        first->intersect(other);
    }
    return first;
}

std::unique_ptr<TbwkPropertyList> TbwkPropertyList::TakeEvents() {
    // The events list shares this list's object and parent, and both lists keep the rows' relative
    // order.
    auto events = std::unique_ptr<TbwkPropertyList>(new TbwkPropertyList(designer_, parent_));
    events->object_ = object_;
    std::vector<TbwkPropertyItem> rest;
    for (TbwkPropertyItem& item : items_) {
        if (IsEventType(item.Editor->Property().TypeName))
            events->items_.push_back(std::move(item));
        else
            rest.push_back(std::move(item));
    }
    items_ = std::move(rest);
    return events;
}

} // namespace bw::designer
