/*
 * Supplies the base behaviour every property editor inherits: a list of (object, descriptor)
 * pairs, reads from the first pair, writes to each pair whose property is writable, and defaults
 * for text, value list, drawing and cycling. Edit is built only from ValueList, ValueText and
 * SetValueText, so a subclass that overrides those three gets cycling without overriding Edit.
 */
#include "designer/inspector/TbwkPropertyEditor.h"

#include "core/Error.h"
#include "core/PropertyRegistry.h"
#include "report/persist/Resources.h"

#include <QPainter>

namespace bw::designer {

TbwkPropertyEditor::TbwkPropertyEditor(DesignerContext& designer) : designer_(designer) {}

TbwkPropertyEditor::~TbwkPropertyEditor() = default;

// With values A, B, C: text B gives C, text C wraps to A, and text not in the list (index -1) also
// gives A.
bool TbwkPropertyEditor::Edit() {
    ValueList();
    if (values_.isEmpty())
        return false;
    const qsizetype at = values_.indexOf(ValueText());
    SetValueText(values_.at(at < 0 || at + 1 >= values_.size() ? 0 : at + 1));
    return true;
}

TbwkPropertyAttributes TbwkPropertyEditor::Attributes() const {
    return TbwkPropertyAttribute::MultiSelect;
}

QString TbwkPropertyEditor::DisplayName() const {
    return Property().Name;
}

int TbwkPropertyEditor::ExtraListWidth() const {
    return rowHeight_ + 2;
}

QString TbwkPropertyEditor::ValueText() const {
    return QStringLiteral("(Unknown)");
}

void TbwkPropertyEditor::ValueList() {
    values_.clear();
}

void TbwkPropertyEditor::SetValueText(const QString&) {}

// The text starts a row height plus 4 pixels in and 1 pixel down, which leaves a square at the
// left of the entry.
void TbwkPropertyEditor::DrawListItem(QPainter& painter, const QRect& rect, const QString& entry) {
    painter.fillRect(rect, painter.background());
    painter.drawText(QRect(rect.x() + rowHeight_ + 4, rect.y() + 1, rect.width(), rect.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, entry);
}

void TbwkPropertyEditor::DrawValue(QPainter& painter, const QRect& rect) {
    painter.drawText(QRect(rect.x() + rowHeight_ - 2, rect.y(), rect.width(), rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ValueText());
}

void TbwkPropertyEditor::AddObject(Persistent* object, const PropertyInfo* property) {
    Q_ASSERT(object && property);
    objects_.append({object, property});
}

PropertyValue TbwkPropertyEditor::Value() const {
    return Property().Read(Object());
}

void TbwkPropertyEditor::SetValue(const PropertyValue& value) {
    ForEachObject([&value](Persistent& o, const PropertyInfo& p) { p.Write(&o, value); });
}

void TbwkPropertyEditor::ForEachObject(
    const std::function<void(Persistent&, const PropertyInfo&)>& write) {
    // Read-only descriptors are skipped silently, so in a mixed selection only the writable
    // objects change.
    for (const auto& [object, property] : objects_) {
        if (property->IsReadOnly())
            continue;
        write(*object, *property);
    }
}

void TbwkPropertyEditor::InvalidValue() {
    throw bw::Exception(report::Resources().Get(QStringLiteral("prInvProp")));
}

} // namespace bw::designer
