/*
 * Editors for the basic property kinds convert between a property's stored value and the text in
 * the inspector's value cell. ValueText renders the value, SetValueText parses typed text and
 * writes it through the base-class setters, and ValueList fills the drop-down choices. Bad text
 * either raises bw::Exception or goes to InvalidValue. A set is shown as one text and its elements
 * are edited by TbwkSetElementEditor, which flips a single bit in each object. The component
 * reference editor finds its choices by walking every object of the owning report and filtering
 * them by the property's class.
 */
#include "designer/inspector/PropertyEditors.h"

#include "core/Error.h"
#include "core/Numbers.h"
#include "core/PropertyRegistry.h"
#include "report/model/TbwkComponent.h"
#include "script/builtins/TktFormatting.h"

#include <QDate>
#include <QPainter>

namespace bw::designer {

using namespace bw::numbers;

using report::TbwkComponent;

// ---- numbers and texts

QString TbwkIntegerEditor::ValueText() const {
    return QString::number(OrdinalValue());
}

void TbwkIntegerEditor::SetValueText(const QString& text) {
    // Text that does not parse as a 32-bit integer raises an exception naming the text, and
    // nothing is written.
    const std::optional<int32_t> value = tryParseInt(text);
    if (!value)
        throw bw::Exception(invalidIntegerMessage(text));
    SetOrdinalValue(*value);
}

QString TbwkFloatEditor::ValueText() const {
    return formatFloat(FloatValue());
}

void TbwkFloatEditor::SetValueText(const QString& text) {
    SetFloatValue(strToFloat(text));
}

QString TbwkCharEditor::ValueText() const {
    const int64_t code = OrdinalValue();
    // Codes below 33, the control characters and the space, are shown as "#" and the decimal code
    // so they stay visible: 9 gives "#9", 32 gives "#32", while 65 gives "A".
    if (code < 33)
        return QStringLiteral("#%1").arg(code);
    return QString(QChar(char16_t(code)));
}

void TbwkCharEditor::SetValueText(const QString& text) {
    if (text.isEmpty()) {
        // Empty text clears the character to code 0.
        SetOrdinalValue(0);
        return;
    }
    // A one-byte character property takes no character beyond the byte range.
    const int64_t limit = Property().Kind == PropertyKind::Char ? 0xFF : 0xFFFF;
    // A single character is taken as itself, so "A" stores 65, provided its code fits the limit.
    if (text.size() == 1 && text.at(0).unicode() <= limit) {
        SetOrdinalValue(text.at(0).unicode());
        return;
    }
    // Otherwise "#" and a decimal code are accepted within 0..limit. "#9" stores 9, while "#300"
    // fails on a one-byte property; text of several characters without "#" falls to InvalidValue.
    if (text.startsWith(u'#')) {
        const std::optional<int32_t> code = tryParseInt(text.mid(1));
        if (code && *code >= 0 && *code <= limit) {
            SetOrdinalValue(*code);
            return;
        }
    }
    InvalidValue();
}

QString TbwkStringEditor::ValueText() const {
    return StringValue();
}

void TbwkStringEditor::SetValueText(const QString& text) {
    SetStringValue(text);
}

// ---- enumerations and sets

TbwkPropertyAttributes TbwkEnumEditor::Attributes() const {
    return TbwkPropertyAttribute::ValueList | TbwkPropertyAttribute::SortList |
           TbwkPropertyAttribute::MultiSelect;
}

QString TbwkEnumEditor::ValueText() const {
    // The property's metadata turns the ordinal into its element name.
    return Property().EnumName(OrdinalValue());
}

void TbwkEnumEditor::ValueList() {
    // The choices are the property's element names, sorted case-insensitively only when the
    // attributes carry SortList, so a subclass that drops SortList keeps the declaration order.
    MutableValues() = Property().ElementNames;
    if (Attributes() & TbwkPropertyAttribute::SortList)
        MutableValues().sort(Qt::CaseInsensitive);
}

void TbwkEnumEditor::SetValueText(const QString& text) {
    // Surrounding blanks are trimmed before the name is looked up; an unknown name goes to
    // InvalidValue.
    const std::optional<int64_t> value = Property().EnumValue(text.trimmed());
    if (!value)
        InvalidValue();
    SetOrdinalValue(*value);
}

TbwkPropertyAttributes TbwkBooleanEditor::Attributes() const {
    return TbwkPropertyAttribute::ValueList | TbwkPropertyAttribute::MultiSelect |
           TbwkPropertyAttribute::OwnerDraw;
}

void TbwkBooleanEditor::ValueList() {
    // A fixed order, False then True, matching ordinals 0 and 1, with no sorting.
    MutableValues() = {QStringLiteral("False"), QStringLiteral("True")};
}

namespace {

// A 13-pixel check box whose mark is three 2-pixel strokes.
void drawCheckBox(QPainter& painter, const QRect& row, bool checked) {
    // A 12x12 box, 2 pixels in from the left and centred vertically: for a 20-pixel row its top is
    // row.y() + 3.
    const QRect box(row.x() + 2, row.y() + (row.height() - 13) / 2, 12, 12);
    // save and restore keep the caller's pen and brush for the text drawn after the box.
    painter.save();
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    if (checked) {
        painter.setPen(QPen(Qt::black, 2));
        // The mark starts 3 pixels in and 5 down from the box corner; the third stroke, one pixel
        // lower than the first, thickens the short arm.
        const int x = box.x() + 3, y = box.y() + 5;
        painter.drawLine(x, y, x + 2, y + 2);
        painter.drawLine(x + 2, y + 2, x + 6, y - 2);
        painter.drawLine(x, y + 1, x + 2, y + 3);
    }
    painter.restore();
}

} // namespace

void TbwkBooleanEditor::DrawValue(QPainter& painter, const QRect& rect) {
    // Any non-zero ordinal counts as checked.
    drawCheckBox(painter, rect, OrdinalValue() != 0);
    // The text starts just past the box, at the row height less 2 from the cell's left edge.
    painter.drawText(QRect(rect.x() + RowHeight() - 2, rect.y(), rect.width(), rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ValueText());
}

void TbwkBooleanEditor::DrawListItem(QPainter& painter, const QRect& rect, const QString& entry) {
    // List rows are cleared first, and the check state comes from the entry text rather than from
    // the property.
    painter.fillRect(rect, painter.background());
    drawCheckBox(painter, rect, entry == QLatin1String("True"));
    painter.drawText(QRect(rect.x() + RowHeight() + 4, rect.y() + 1, rect.width(), rect.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, entry);
}

TbwkPropertyAttributes TbwkSetEditor::Attributes() const {
    return TbwkPropertyAttribute::MultiSelect | TbwkPropertyAttribute::SubProperties |
           TbwkPropertyAttribute::ReadOnly;
}

QString TbwkSetEditor::ValueText() const {
    const int64_t bits = OrdinalValue();
    QStringList names;
    // At most 64 elements fit the 64-bit ordinal. For example, bits 5 (binary 101) with elements
    // a, b, c gives "[a,c]", and an empty set gives "[]".
    for (int i = 0; i < Property().ElementNames.size() && i < 64; ++i)
        if (bits & (int64_t(1) << i))
            names.append(Property().ElementNames.at(i));
    return u'[' + names.join(u',') + u']';
}

TbwkSetElementEditor::TbwkSetElementEditor(DesignerContext& designer, int element)
    : TbwkPropertyEditor(designer), element_(element) {}

TbwkPropertyAttributes TbwkSetElementEditor::Attributes() const {
    return TbwkPropertyAttribute::ValueList | TbwkPropertyAttribute::SortList |
           TbwkPropertyAttribute::MultiSelect;
}

QString TbwkSetElementEditor::DisplayName() const {
    // An element index past the name list yields an empty name.
    return Property().ElementNames.value(element_);
}

QString TbwkSetElementEditor::ValueText() const {
    // Element 2 tests bit 4, so bits 6 shows "True" and bits 3 shows "False".
    return (OrdinalValue() & (int64_t(1) << element_)) ? QStringLiteral("True")
                                                       : QStringLiteral("False");
}

void TbwkSetElementEditor::ValueList() {
    MutableValues() = {QStringLiteral("False"), QStringLiteral("True")};
}

void TbwkSetElementEditor::SetValueText(const QString& text) {
    const QString t = text.trimmed();
    // Only "True" or "False", in any letter case and with blanks trimmed, are accepted.
    const bool on = t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    if (!on && t.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0)
        InvalidValue();
    const int64_t bit = int64_t(1) << element_;
    // Each object's own bits are read and only this element's bit changes, so sets that differ
    // between objects keep their other elements. For element 2, bits 1 becomes 5 with True and
    // stays 1 with False.
    ForEachObject([&](Persistent& o, const PropertyInfo& p) {
        const int64_t bits = p.Read(&o).ordinal();
        p.Write(&o, PropertyValue(on ? bits | bit : bits & ~bit));
    });
}

// ---- objects

TbwkPropertyAttributes TbwkClassEditor::Attributes() const {
    return TbwkPropertyAttribute::MultiSelect | TbwkPropertyAttribute::SubProperties |
           TbwkPropertyAttribute::ReadOnly;
}

QString TbwkClassEditor::ValueText() const {
    // A property of type TbwkFont, for example, shows "(TbwkFont)".
    return u'(' + Property().TypeName + u')';
}

TbwkPropertyAttributes TbwkComponentReferenceEditor::Attributes() const {
    return TbwkPropertyAttribute::ValueList | TbwkPropertyAttribute::SortList |
           TbwkPropertyAttribute::MultiSelect;
}

QString TbwkComponentReferenceEditor::ValueText() const {
    // An empty reference, or a value that is not a component, shows as empty text.
    const auto* target = dynamic_cast<const bw::Component*>(ObjectValue());
    return target ? target->Name() : QString();
}

QList<bw::Component*> TbwkComponentReferenceEditor::Candidates() const {
    QList<bw::Component*> found;
    const PropertyInfo& p = Property();
    // The wanted class comes from the property's object class, or else from a registry lookup by
    // type name; when neither yields one, every component except the inspected one fits.
    const ClassInfo* wanted =
        p.ObjectClass ? p.ObjectClass : ClassRegistry::instance().find(p.TypeName);
    const auto fits = [&](TbwkComponent* c) {
        return c != Object() &&
               (!wanted || (c->classInfo() && c->classInfo()->InheritsFrom(wanted)));
    };
    // Candidates come from the object's report, or from the object itself when it has no report;
    // an object that is not a report component yields none.
    auto* self = dynamic_cast<TbwkComponent*>(Object());
    TbwkComponent* root = self ? (self->Report() ? self->Report() : self) : nullptr;
    if (!root)
        return found;
    for (TbwkComponent* c : root->AllObjects())
        if (fits(c))
            found.append(c);
    return found;
}

void TbwkComponentReferenceEditor::ValueList() {
    QStringList& names = MutableValues();
    names.clear();
    for (bw::Component* c : Candidates())
        names.append(c->Name());
    // The names are sorted case-insensitively whatever order Candidates returns.
    names.sort(Qt::CaseInsensitive);
}

void TbwkComponentReferenceEditor::SetValueText(const QString& text) {
    const QString name = text.trimmed();
    // Blank text clears the reference.
    if (name.isEmpty()) {
        SetObjectValue(nullptr);
        return;
    }
    // Names are compared by Component::SameName and the first matching candidate wins; a name
    // outside the candidates, such as the inspected object's own, goes to InvalidValue.
    for (bw::Component* c : Candidates()) {
        if (bw::Component::SameName(c->Name(), name)) {
            SetObjectValue(c);
            return;
        }
    }
    InvalidValue();
}

TbwkPropertyAttributes TbwkNameEditor::Attributes() const {
    // Empty attributes leave out ValueList, Dialog and MultiSelect, so the name is a plain typed
    // string.
    return {};
}

// ---- dates

TbwkDateTimeEditor::TbwkDateTimeEditor(DesignerContext& designer, Part part)
    : TbwkPropertyEditor(designer), part_(part) {}

QString TbwkDateTimeEditor::ValueText() const {
    const double days = FloatValue();
    // A zero value shows as empty, the counterpart of SetValueText storing 0 for blank text.
    if (days == 0)
        return {};
    // The part picks date-only or time-only text; DateTime falls through to the combined form.
    switch (part_) {
    case Part::Date:
        return script::builtins::dateToStr(days);
    case Part::Time:
        return script::builtins::timeToStr(days);
    case Part::DateTime:
        break;
    }
    return script::builtins::dateTimeToStr(days);
}

void TbwkDateTimeEditor::SetValueText(const QString& text) {
    // Blank text stores 0.
    if (text.trimmed().isEmpty()) {
        SetFloatValue(0);
        return;
    }
    // The current year is handed to the date parsers along with the trimmed text.
    const int year = QDate::currentDate().year();
    std::optional<double> days;
    switch (part_) {
    case Part::Date:
        days = script::builtins::parseDate(text.trimmed(), year);
        break;
    case Part::Time:
        days = script::builtins::parseTime(text.trimmed());
        break;
    case Part::DateTime:
        days = script::builtins::parseDateTime(text.trimmed(), year);
        break;
    }
    // A failed parse raises an exception quoting the untrimmed text, and nothing is stored.
    if (!days)
        throw bw::Exception(QStringLiteral("'%1' is not a valid date and time").arg(text));
    SetFloatValue(*days);
}

} // namespace bw::designer
