#pragma once

#include "core/PropertyRegistry.h"

#include <QFlags>
#include <QList>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>

class QPainter;

namespace bw::designer {

class DesignerContext;

// What a property editor offers the inspector's row.
enum class TbwkPropertyAttribute : int {
    ValueList = 1,      // a drop-down button offers ValueList
    SortList = 2,       // the value list is sorted
    Dialog = 4,         // a "..." button (and Enter, double click) runs Edit
    MultiSelect = 8,    // the row is shown when several objects are selected
    SubProperties = 16, // the row can expand
    ReadOnly = 32,      // the value text cannot be typed
    OwnerDraw = 64,     // the editor draws the value cell and the list entries
};
Q_DECLARE_FLAGS(TbwkPropertyAttributes, TbwkPropertyAttribute)

// Turns one property of the inspected objects into text and back, offers a list of values,
// draws samples or opens a dialog. Reading uses the first object; writing goes through the
// property's setter of every object, so restrictions and side effects of setters apply.
// A value that cannot be taken throws bw::Exception with the message to show; the property is
// left unchanged.
class TbwkPropertyEditor {
public:
    explicit TbwkPropertyEditor(DesignerContext& designer);
    virtual ~TbwkPropertyEditor();
    TbwkPropertyEditor(const TbwkPropertyEditor&) = delete;
    TbwkPropertyEditor& operator=(const TbwkPropertyEditor&) = delete;

    // True when the value changed. The base steps to the value after the current one in the
    // value list (after the last, the first).
    virtual bool Edit();
    virtual TbwkPropertyAttributes Attributes() const;
    virtual QString DisplayName() const;
    virtual int ExtraListWidth() const;
    virtual QString ValueText() const;
    // Fills Values(); the base clears them.
    virtual void ValueList();
    virtual void SetValueText(const QString& text);
    // One entry of the drop-down list (an entry of Values()) and the value cell.
    virtual void DrawListItem(QPainter& painter, const QRect& rect, const QString& entry);
    virtual void DrawValue(QPainter& painter, const QRect& rect);

    // The inspected objects and their descriptors, one pair per selected object.
    void AddObject(Persistent* object, const PropertyInfo* property);
    int ObjectCount() const { return int(objects_.size()); }
    Persistent* Object(int index = 0) const { return objects_.at(index).first; }
    const PropertyInfo& Property(int index = 0) const { return *objects_.at(index).second; }

    // Filled by ValueList, sorted when the editor has the sort attribute.
    const QStringList& Values() const { return values_; }
    void SetRowHeight(int height) { rowHeight_ = height; }
    int RowHeight() const { return rowHeight_; }
    DesignerContext& Designer() const { return designer_; }

protected:
    // The first object's value; setting writes every object's. The typed forms are shorthands
    // for the property kinds' alternatives of PropertyValue.
    PropertyValue Value() const;
    void SetValue(const PropertyValue& value);
    int64_t OrdinalValue() const { return Value().ordinal(); }
    void SetOrdinalValue(int64_t value) { SetValue(PropertyValue(value)); }
    double FloatValue() const { return Value().floating(); }
    void SetFloatValue(double value) { SetValue(PropertyValue(value)); }
    QString StringValue() const { return Value().text(); }
    void SetStringValue(const QString& value) { SetValue(PropertyValue(value)); }
    Persistent* ObjectValue() const { return Value().object(); }
    void SetObjectValue(Persistent* value) { SetValue(PropertyValue(value)); }
    QStringList LinesValue() const { return Value().lines(); }
    void SetLinesValue(const QStringList& value) { SetValue(PropertyValue(value)); }
    // Writes through a callback per object (for values a setter cannot carry alone).
    void ForEachObject(const std::function<void(Persistent&, const PropertyInfo&)>& write);

    QStringList& MutableValues() { return values_; }
    // The message of an invalid typed value (resource "prInvProp").
    [[noreturn]] static void InvalidValue();

private:
    DesignerContext& designer_;
    QList<std::pair<Persistent*, const PropertyInfo*>> objects_;
    QStringList values_;
    int rowHeight_ = 16;
};

// Makes a property editor for a designer window; an empty factory hides the property.
using TbwkPropertyEditorFactory =
    std::function<std::unique_ptr<TbwkPropertyEditor>(DesignerContext&)>;

template <class Editor> TbwkPropertyEditorFactory EditorFactory() {
    return [](DesignerContext& designer) -> std::unique_ptr<TbwkPropertyEditor> {
        return std::make_unique<Editor>(designer);
    };
}

} // namespace bw::designer

Q_DECLARE_OPERATORS_FOR_FLAGS(bw::designer::TbwkPropertyAttributes)

namespace bw::designer {
// Other flag types of the designer declare their operators in this namespace, which would hide
// the global ones of the attributes.
using ::operator|;
} // namespace bw::designer
