/*
 * Turns objects into XML. writeElement gives each object an element named by its class, or
 * "inherited", filled with attributes from ObjToXML, and adds one child element per child object
 * when the Children option is set. ObjToXML writes each stored property as an attribute, recursing
 * into sub-objects under a dotted prefix, then adds the object text and the PropData hex block.
 * With an ancestor of the same class, only values that differ from the ancestor's are written.
 * isWritten decides what goes out, attributeText and TemplatePropertyText give its text, and
 * referenceName names referenced objects.
 */
#include "report/model/XMLSerializer.h"

#include "core/Component.h"
#include "core/Error.h"
#include "core/Numbers.h"
#include "core/PropData.h"
#include "core/TextCodec.h"
#include "report/model/TbwkComponent.h"
#include "report/model/XMLSerializerParts.h"
#include "report/persist/HexText.h"
#include "report/persist/ReportClasses.h"
#include "report/persist/Resources.h"
#include "report/persist/WideStrings.h"
#include "report/persist/XMLDocument.h"
#include "report/persist/XMLEscape.h"

#include <QHash>
#include <QIODevice>
#include <QScopedValueRollback>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

// Writing objects as XML elements and attributes.
namespace bw::report {

using serializer::DefinedProperties;
using serializer::isTextObject;

namespace {

// Text is turned into bytes with encode936 and then XML-escaped; names, strings, string lists and
// reference names are written this way.
QByteArray escapedAnsi(const QString& text) {
    return StrToXML(bw::codec::encode936(text));
}

// Marks an object (and its ancestor) as being written for the duration of ObjToXML.
class BeingWrittenScope {
public:
    // Either pointer may be null or not a TbwkComponent, and that side is then left alone; the
    // Refs let the destructor skip an object freed while it was written.
    BeingWrittenScope(Persistent* object, Persistent* ancestor)
        : a_(dynamic_cast<TbwkComponent*>(object)), b_(dynamic_cast<TbwkComponent*>(ancestor)) {
        if (a_)
            a_->BeingWritten = true;
        if (b_)
            b_->BeingWritten = true;
    }
    ~BeingWrittenScope() {
        if (a_)
            a_->BeingWritten = false;
        if (b_)
            b_->BeingWritten = false;
    }

private:
    Ref<TbwkComponent> a_, b_;
};

} // namespace

void TbwkXMLSerializer::WriteRootComponent(TbwkComponent* root, TbwkSaveOptions options,
                                           TbwkXMLItem* target) {
    if (!Owner)
        Owner = root;
    std::unique_ptr<TbwkXMLDocument> document;
    if (!target) {
        document = std::make_unique<TbwkXMLDocument>();
        document->IndentOutput = true;
        target = document->Root();
    }
    writeElement(target, root, true, options);
    if (document && stream_)
        document->SaveToStream(*stream_);
}

void TbwkXMLSerializer::writeElement(TbwkXMLItem* item, TbwkComponent* object, bool isRoot,
                                     TbwkSaveOptions options) {
    // AncestorLookup, when set, supplies the object of the same name whose values serve as
    // defaults; without one, isWritten compares with the class defaults instead.
    TbwkComponent* ancestor = AncestorLookup ? AncestorLookup(object->Name()) : nullptr;
    // The root element always keeps its class name, and the ClassNames option keeps class names on
    // every element.
    const bool inherited =
        !isRoot && !options.testFlag(TbwkSaveOption::ClassNames) && object->IsAncestorObject();
    item->Name = inherited ? QByteArray("inherited") : object->classInfo()->Name.toLatin1();
    QByteArray text;
    // The root carries no Name attribute; readElement reads the top element into the given root
    // anyway.
    if (!isRoot)
        text = XMLAttribute("Name", escapedAnsi(object->Name()));
    text += ObjToXML(object, QByteArray(), ancestor);
    item->Text = text;
    // Without the Children option only this object is written.
    if (!options.testFlag(TbwkSaveOption::Children))
        return;
    for (TbwkComponent* child : object->Objects())
        writeElement(item->Add(), child, false, options);
}

QByteArray TbwkXMLSerializer::ObjToXML(Persistent* object, const QByteArray& prefix,
                                       Persistent* ancestor) {
    BeingWrittenScope scope(object, ancestor);
    if (ancestor && ancestor->classInfo() != object->classInfo())
        ancestor = nullptr; // only an object of the same class gives the defaults
    QByteArray out;
    for (const PropertyInfo& p : object->classInfo()->Properties) {
        if (!p.IsStoredFor(object))
            continue;
        const QByteArray name = prefix + p.Name.toLatin1();
        switch (p.Kind) {
        case PropertyKind::Int64:
        case PropertyKind::WideStringList:
        case PropertyKind::Method:
        case PropertyKind::Other:
            continue; // never written
        // A sub-object's properties are written flat under the property name as prefix, e.g.
        // Font.Name="Arial", and compared with the ancestor's matching sub-object.
        case PropertyKind::SubObject:
            if (Persistent* sub = p.Read(object).object())
                out += ObjToXML(sub, name + '.', ancestor ? p.Read(ancestor).object() : nullptr);
            continue;
        default:
            break;
        }
        const PropertyValue value = p.Read(object);
        const std::optional<PropertyValue> base =
            ancestor ? std::optional(p.Read(ancestor)) : std::nullopt;
        if (!isWritten(p, value, base ? &*base : nullptr))
            continue;
        // A string list is written as one attribute whose name ends in ".Text", holding its lines
        // joined by CR LF.
        if (p.Kind == PropertyKind::StringList)
            out += XMLAttribute(name + ".Text", attributeText(p, value));
        else
            out += XMLAttribute(name, attributeText(p, value));
    }

    // Only the top-level object writes its object text, as UTF-8 in a Text attribute; a final line
    // break is dropped both before comparing and before writing.
    if (prefix.isEmpty() && isTextObject(object)) {
        const QString text =
            TextWithoutFinalBreak(static_cast<TbwkComponent*>(object)->ObjectText());
        if (!ancestor ||
            text != TextWithoutFinalBreak(static_cast<TbwkComponent*>(ancestor)->ObjectText()))
            out += XMLAttribute("Text", StrToXML(text.toUtf8()));
    }

    // PropData is written only when there is data and, with an ancestor, only when its bytes
    // differ from the ancestor's.
    const QByteArray data = propData(object);
    if (!data.isEmpty() && (!ancestor || data != propData(ancestor)))
        out += XMLAttribute(prefix + "PropData", HexText(data));
    return out;
}

bool TbwkXMLSerializer::isWritten(const PropertyInfo& p, const PropertyValue& value,
                                  const PropertyValue* ancestorValue) const {
    switch (p.Kind) {
    // Floats closer than 1e-6 count as equal: against 1.0, a value of 1.0000005 is not written but
    // 1.00001 is.
    case PropertyKind::Float:
        // Without an ancestor a float is always written; NaN differs from everything.
        return WriteDefaults || !ancestorValue ||
               !(std::fabs(value.floating() - ancestorValue->floating()) < 1e-6);
    case PropertyKind::String:
        // Without an ancestor only a non-empty string is written.
        return WriteDefaults ||
               (ancestorValue ? value.text() != ancestorValue->text() : !value.text().isEmpty());
    case PropertyKind::Variant:
        return true;
    case PropertyKind::Reference: {
        // References ignore WriteDefaults; against an ancestor they are compared by referenceName
        // ignoring case, so two objects of the same name count as equal.
        if (!ancestorValue)
            return value.object() != nullptr;
        const Persistent* now = value.object();
        const Persistent* was = ancestorValue->object();
        return (now ? referenceName(now) : QString())
                   .compare(was ? referenceName(was) : QString(), Qt::CaseInsensitive) != 0;
    }
    case PropertyKind::StringList:
        return !ancestorValue ||
               TemplatePropertyText(p, value) != TemplatePropertyText(p, *ancestorValue);
    default: // the ordinal kinds
        if (WriteDefaults)
            return true;
        if (ancestorValue)
            return value != *ancestorValue;
        // With neither WriteDefaults nor an ancestor, an ordinal is written unless it equals the
        // declared default; a property without a default is always written.
        return !p.Default || value.ordinal() != *p.Default;
    }
}

QByteArray TbwkXMLSerializer::attributeText(const PropertyInfo& p,
                                            const PropertyValue& value) const {
    switch (p.Kind) {
    case PropertyKind::String:
    case PropertyKind::StringList:
        return escapedAnsi(TemplatePropertyText(p, value));
    case PropertyKind::Variant:
        return ValueToXML(value.variant());
    case PropertyKind::Reference:
        // A null reference is written as "nil", which resolveReferences turns into a null write.
        return value.object() ? escapedAnsi(referenceName(value.object())) : QByteArray("nil");
    default: // numbers and element names
        return TemplatePropertyText(p, value).toLatin1();
    }
}

// Gives enumeration names, decimal ordinals, formatFloat output, variant text and list lines
// joined by CR LF; any other kind gives an empty string.
QString TemplatePropertyText(const PropertyInfo& p, const PropertyValue& value) {
    switch (p.Kind) {
    case PropertyKind::Enumeration:
        return p.EnumName(value.ordinal());
    case PropertyKind::Integer:
    case PropertyKind::Int64:
    case PropertyKind::Char:
    case PropertyKind::WideChar:
    case PropertyKind::Set:
        return QString::number(value.ordinal());
    case PropertyKind::Float:
        return bw::numbers::formatFloat(value.floating());
    case PropertyKind::String:
        return value.text();
    case PropertyKind::Variant:
        return value.variant().toString();
    case PropertyKind::StringList:
    case PropertyKind::WideStringList:
        return value.lines().join(QLatin1String("\r\n"));
    default:
        return QString();
    }
}

QByteArray TbwkXMLSerializer::propData(Persistent* object) {
    DefinedProperties defined;
    object->DefineProperties(defined);
    PropDataWriter writer;
    for (const DefinedProperties::Entry& e : defined.entries) {
        // Each entry that has data and a writer is written as its name followed by its data.
        if (!e.hasData || !e.write)
            continue;
        writer.writePropName(e.name);
        e.write(writer);
    }
    return writer.data();
}

QString TbwkXMLSerializer::referenceName(const Persistent* target) const {
    auto* component = dynamic_cast<const bw::Component*>(target);
    if (!component)
        return QString();
    auto top = [](const TbwkComponent* c) {
        while (c->Parent())
            c = c->Parent();
        return c;
    };
    // Objects of the same tree, and components of the report's own window, go by their name;
    // any other component through its owners: "Form.Object", "Form.Frame.Object".
    auto* reportObject = dynamic_cast<const TbwkComponent*>(component);
    // Without an Owner every name is written bare.
    if (!Owner || (reportObject && top(reportObject) == top(Owner)) ||
        component->Owner() == Owner || (Owner->Owner() && component->Owner() == Owner->Owner()))
        return component->Name();
    // E.g. a component Edit1 owned by Frame1, owned in turn by Form1, becomes
    // "Form1.Frame1.Edit1"; owners without a name are left out of the path.
    QStringList parts{component->Name()};
    for (const bw::Component* up = component->Owner(); up; up = up->Owner())
        if (!up->Name().isEmpty())
            parts.prepend(up->Name());
    return parts.join(QLatin1Char('.'));
}

QByteArray TbwkXMLSerializer::WriteComponentStr(TbwkComponent* object) {
    // Unlike in ReadComponentStr, an Owner chosen here stays set after the call.
    if (!Owner)
        Owner = object->Report() ? object->Report() : object;
    // The class name followed by the attributes with no element markup, the form ReadComponentStr
    // splits at its first blank.
    return object->classInfo()->Name.toLatin1() + ObjToXML(object);
}

void TbwkXMLSerializer::WriteComponent(TbwkComponent* object) {
    // Wrapped as an empty XML element; nothing is written when there is no stream.
    const QByteArray text = "<" + WriteComponentStr(object) + "/>";
    if (stream_)
        stream_->write(text);
}

} // namespace bw::report
