/*
 * Turns XML template elements into report objects. Each element names a class, or "inherited" for
 * an object that must already exist. Its attribute text becomes property writes, and its child
 * elements become child objects. Data flows readElement → applyAttributes → applyAttribute →
 * applyProperty, while Reference properties are only queued in PendingRefs and set later by
 * resolveReferences, once the objects they may name exist. Name lookups start from Owner, so the
 * public entry points set it or scope it before references are resolved. Problems are collected
 * through AddError wherever they can be, so one bad element or attribute does not end the read.
 */
#include "report/model/XMLSerializer.h"

#include "core/ClassCast.h"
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

// Reading XML elements and attributes into objects, and resolving the references between them.
namespace bw::report {

using serializer::DefinedProperties;
using serializer::isTextObject;

namespace {

// Holds the function findReferenced uses to find a form by the first part of a dotted reference
// name; it is empty until SetGlobalFormLookup is called, and is shared by every serializer.
TbwkXMLSerializer::GlobalFormLookupFn& globalFormLookup() {
    static TbwkXMLSerializer::GlobalFormLookupFn lookup;
    return lookup;
}

// Names compare ignoring ASCII letter case only.
QString asciiLower(QString text) {
    // Only 'A' to 'Z' are shifted by 32 to 'a' to 'z', e.g. "Memo1" becomes "memo1"; every other
    // character, accented letters included, stays as it is, so the hash keys built from this match
    // names that differ only in ASCII case.
    for (QChar& c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return text;
}

} // namespace

// Lives for one ReadRootComponent call and is passed down through every readElement call of it.
struct TbwkXMLSerializer::ReadState {
    // A Ref here turns null when its object is freed during the read; ReadRootComponent then skips
    // it.
    QList<Ref<TbwkComponent>> read;                   // every object read, in reading order
    // Tells objects made by this read apart from ones that existed before, so only a second
    // element creating the same name counts as a duplicate.
    QSet<const TbwkComponent*> created;               // the objects this read created
    // Only the first object created under a key is kept; later objects of that name never replace
    // it.
    QHash<QString, Ref<TbwkComponent>> createdByName; // by ASCII-lower-case element name
};

void TbwkXMLSerializer::SetGlobalFormLookup(GlobalFormLookupFn lookup) {
    globalFormLookup() = std::move(lookup);
}

void TbwkXMLSerializer::ReadRootComponent(TbwkComponent* root, TbwkXMLItem* source) {
    // The first root read becomes Owner unless the caller already set one; reference lookups later
    // start from it.
    if (!Owner)
        Owner = root;
    std::unique_ptr<TbwkXMLDocument> document;
    // Without a given source element the document is loaded from stream_ and kept alive by
    // document until the read ends; a missing stream throws instead of becoming an error line.
    if (!source) {
        document = std::make_unique<TbwkXMLDocument>();
        if (!stream_)
            throw bw::FileError(QStringLiteral("No stream to read from"));
        document->LoadFromStream(*stream_);
        LegacyEncoding = document->LegacyEncoding;
        source = document->Root();
    }

    ReadState state;
    readElement(source, nullptr, root, state);
    // References are set only after the whole tree exists, so a reference to an object written
    // later in the text still resolves.
    resolveReferences();
    // Every object read has BeingLoaded cleared, but Loaded is called only for objects not of a
    // report class; an exception from Loaded becomes an error line and the next object is still
    // handled.
    for (const Ref<TbwkComponent>& object : state.read) {
        if (!object)
            continue;
        object->BeingLoaded = false;
        if (object->classInfo()->HasFlag(kClassReport))
            continue;
        try {
            object->Loaded();
        } catch (const bw::Exception& e) {
            AddError(e.message());
        }
    }
}

void TbwkXMLSerializer::readElement(const TbwkXMLItem* item, TbwkComponent* parent,
                                    TbwkComponent* root, ReadState& state) {
    // The element name is the class name; "inherited" in any letter case marks an object that is
    // only looked up by name and never created.
    const QString className = QString::fromLatin1(item->Name);
    const bool inherited = className.compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0;
    const ClassInfo* cls = nullptr;
    if (!inherited) {
        cls = FindReportClass(className);
        // An unknown class skips the element together with all its child elements.
        if (!cls) {
            AddError(Resources().Get(QStringLiteral("xrCantFindClass")) + QLatin1Char(' ') +
                     className);
            return;
        }
    }

    TbwkComponent* object = nullptr;
    // A Name that does not unescape is one error line; the object then gets a unique name, so
    // one bad attribute never costs the rest of the template.
    QString name;
    try {
        name = decodeString(item->Prop("Name"));
    } catch (const bw::Exception& e) {
        AddError(e.message());
    }
    // The message gives the element's class, its name and the class it stood under; simplified()
    // folds the doubled blank left when the name is empty.
    auto misplaced = [&](const QString& under) {
        AddError(QStringLiteral("%1 %2 cannot stand under %3; it was skipped with its contents")
                     .arg(className, name, under)
                     .simplified());
    };
    // The top element always reads into root itself, whatever class it names, unless it names a
    // report class while root is not one.
    if (!parent) {
        if (cls && cls->HasFlag(kClassReport) && !root->classInfo()->HasFlag(kClassReport)) {
            misplaced(root->classInfo()->Name);
            return;
        }
        object = root;
    } else {
        // Owner is set by ReadRootComponent before any element with a parent is read.
        auto* existing = dynamic_cast<TbwkComponent*>(Owner->FindComponent(name));
        bool duplicate = false;
        // Created by this read under the same name: found through the owner when there is a
        // report, remembered here for trees without one (nothing owns their objects).
        const QString key = asciiLower(name);
        if (!existing && !name.isEmpty())
            existing = state.createdByName.value(key).get();
        if (existing && !inherited && state.created.contains(existing)) {
            // A second element creating the same name: its own object under a unique name,
            // not a silent merge into the first.
            AddError(QStringLiteral("A component named %1 already exists").arg(name));
            existing = nullptr;
            duplicate = true;
        }
        // An object that existed before this read is reused: the element's attributes are applied
        // on top of the values it already has.
        if (existing) {
            object = existing;
        } else if (inherited) {
            return; // the ancestor no longer has this object: the element is skipped
        } else {
            const bool parentIsReport = parent->classInfo()->HasFlag(kClassReport);
            // A report class never stands under a parent, a page class only directly under a
            // report-class parent, and any other class only under a parent that is not a report.
            if (cls->HasFlag(kClassReport) || (cls->HasFlag(kClassPage) != parentIsReport)) {
                misplaced(parent->classInfo()->Name);
                return;
            }
            if (!cls->Create) {
                AddError(QStringLiteral("Cannot create an object of the class %1").arg(className));
                return;
            }
            // made owns the new object until it is known to be a TbwkComponent; an object of any
            // other type is deleted with made when returning.
            std::unique_ptr<Persistent> made;
            try {
                made.reset(cls->Create(parent));
            } catch (const bw::Exception& e) {
                AddError(e.message()); // a class that refuses this place: skip its subtree
                return;
            }
            object = dynamic_cast<TbwkComponent*>(made.get());
            if (!object) {
                AddError(QStringLiteral("Cannot create an object of the class %1").arg(className));
                return;
            }
            // From here made no longer deletes the object.
            made.release();
            // Create may already have attached the object to parent; SetParent is only called when
            // it did not.
            if (object->Parent() != parent)
                object->SetParent(parent);
            state.created.insert(object);
            if (!name.isEmpty() && !state.createdByName.contains(key))
                state.createdByName.insert(key, Ref<TbwkComponent>(object));
            // A duplicate, an empty name or a name that SetName rejects all get a generated name,
            // so the object is kept rather than lost.
            if (duplicate || name.isEmpty()) {
                object->CreateUniqueName();
            } else {
                try {
                    object->SetName(name);
                } catch (const bw::Exception& e) {
                    AddError(e.message());
                    object->CreateUniqueName();
                }
            }
        }
    }

    // context_ holds this object's name, or its class name when it has none, while its attributes
    // and children are read; the rollback restores the enclosing value when this call returns.
    const QScopedValueRollback contextScope(
        context_, object->Name().isEmpty() ? object->classInfo()->Name : object->Name());
    object->BeingLoaded = true;
    // skipName is true because the name was handled above, so the Name attribute is not applied a
    // second time.
    applyAttributes(item->Text, object, true);
    // Recorded after its own attributes but before its children, so state.read lists each parent
    // before its children.
    state.read.append(Ref<TbwkComponent>(object));
    for (int i = 0; i < item->Count(); ++i)
        readElement(item->Items(i), object, root, state);
}

void TbwkXMLSerializer::XMLToObj(const QByteArray& text, Persistent* object) {
    // Applies one attribute text to an existing object, Name included, with context_ set to the
    // component's name or else the class name.
    auto* component = ClassCast<bw::Component>(object);
    const QScopedValueRollback contextScope(context_, component && !component->Name().isEmpty()
                                                          ? component->Name()
                                                          : object->classInfo()->Name);
    applyAttributes(text, object, false);
}

// Parses name="value" pairs by hand: blanks and control characters before a name are skipped, the
// name is what precedes '=', and the value runs to the next double quote; e.g. ` l="1.5"
// Name="Memo1"` applies ("l", "1.5") and then ("Name", "Memo1").
void TbwkXMLSerializer::applyAttributes(const QByteArray& text, Persistent* object, bool skipName) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && uchar(text.at(i)) <= ' ')
            ++i;
        // A missing '=' or opening quote, or an empty name, ends the parse; attributes already
        // applied are kept.
        const qsizetype eq = text.indexOf('=', i);
        if (eq < 0)
            break;
        const QByteArray name = text.mid(i, eq - i).trimmed();
        if (name.isEmpty())
            break;
        const qsizetype open = text.indexOf('"', eq);
        if (open < 0)
            break;
        qsizetype close = text.indexOf('"', open + 1);
        // An unclosed value runs to the end of the text, is still applied, and is the last
        // attribute read.
        const bool cut = close < 0;
        if (cut)
            close = n;
        applyAttribute(object, name, text.mid(open + 1, close - open - 1), skipName);
        if (cut)
            break;
        i = close + 1;
    }
}

void TbwkXMLSerializer::applyAttribute(Persistent* object, const QByteArray& name,
                                       const QByteArray& raw, bool skipName) {
    // Every exception from this one attribute becomes an error line, so the following attributes
    // are still applied.
    try {
        Persistent* target = object;
        QByteArray rest = name;
        // A dotted name walks through sub-objects; a part that is no sub-object ends the walk
        // and the rest of the name is tried on the object reached.
        for (qsizetype dot; (dot = rest.indexOf('.')) > 0;) {
            // E.g. "Font.Size" reaches the Font sub-object and leaves "Size" in rest, while
            // "Lines.Text" on a string list property is handled within the loop.
            const PropertyInfo* p =
                target->classInfo()->FindProperty(QLatin1StringView(rest.left(dot)));
            if (!p)
                break;
            if (p->Kind == PropertyKind::SubObject) {
                Persistent* sub = p->Read(target).object();
                // A null sub-object stops the walk, leaving the dotted rest to the property lookup
                // below.
                if (!sub)
                    break;
                target = sub;
                rest = rest.mid(dot + 1);
                continue;
            }
            if ((p->Kind == PropertyKind::StringList || p->Kind == PropertyKind::WideStringList) &&
                rest.mid(dot + 1) == "Text") {
                // A read-only list drops its text without an error.
                if (p->IsReadOnly())
                    return;
                const QByteArray value = XMLToStr(raw);
                // String lists hold system code page text, wide string lists Unicode read
                // from the system code page.
                const QString text = p->Kind == PropertyKind::StringList
                                         ? decodeString(value)
                                         : bw::codec::decode936(value);
                // The lines come from SplitTextLines; the writing side joins a string list's lines
                // with CR LF.
                p->Write(target, PropertyValue(SplitTextLines(text)));
                return;
            }
            // Any other property kind ends the walk; rest still holds its dots.
            break;
        }

        auto* component = ClassCast<TbwkComponent>(target);
        // The single letters l, t, w and h call SetLeft, SetTop, SetWidth or SetHeight with a
        // float, e.g. w="120.5" gives SetWidth(120.5); text that does not parse throws
        // ConvertError, caught below as an error line.
        if (component && rest.size() == 1) {
            const char letter = rest.at(0);
            if (letter == 'l' || letter == 't' || letter == 'w' || letter == 'h') {
                const QString text = QString::fromLatin1(XMLToStr(raw));
                const std::optional<double> value = bw::numbers::tryParseFloat(text);
                if (!value)
                    throw bw::ConvertError(bw::numbers::invalidFloatMessage(text));
                if (letter == 'l')
                    component->SetLeft(*value);
                else if (letter == 't')
                    component->SetTop(*value);
                else if (letter == 'w')
                    component->SetWidth(*value);
                else
                    component->SetHeight(*value);
                return;
            }
            // u and x carry the object text as UTF-8 or as bytes decoded by decode936; on an
            // object that is not a text object they are dropped without a message.
            if (letter == 'u' || letter == 'x') {
                if (isTextObject(component)) {
                    const QByteArray value = XMLToStr(raw);
                    component->SetObjectText(letter == 'u' ? QString::fromUtf8(value)
                                                           : bw::codec::decode936(value));
                }
                return;
            }
        }
        // Text on the element's own object, not on a sub-object, is UTF-8 object text, the form
        // ObjToXML writes.
        if (rest == "Text" && target == object && isTextObject(target)) {
            component->SetObjectText(QString::fromUtf8(XMLToStr(raw)));
            return;
        }
        // PropData may stand after a dotted prefix; the full attribute name is passed on for the
        // error lines.
        if (rest == "PropData") {
            readPropData(target, name, raw);
            return;
        }
        // Name is skipped when readElement has already named the object, and always for a
        // report-class object.
        if (rest == "Name" && target == object &&
            (skipName || target->classInfo()->HasFlag(kClassReport)))
            return;

        const PropertyInfo* p = target->classInfo()->FindProperty(QLatin1StringView(rest));
        if (!p || p->IsReadOnly())
            return; // unknown and read-only properties are skipped without a message
        // The raw value is unescaped by XMLToStr before applyProperty parses it.
        applyProperty(target, *p, XMLToStr(raw));
    } catch (const bw::Exception& e) {
        AddError(e.message());
    }
}

// Parses value by the property's kind and writes it, except that references are queued and the
// kinds not listed are ignored; a bad value throws, and applyAttribute turns that into an error
// line.
void TbwkXMLSerializer::applyProperty(Persistent* target, const PropertyInfo& p,
                                      const QByteArray& value) {
    const QString text = QString::fromLatin1(value);
    auto invalid = [&]() {
        return bw::Exception(invalidPropertyValueMessage() + QStringLiteral(" \"") +
                             decodeString(value) + QLatin1Char('"'));
    };
    auto integer = [&]() -> int64_t {
        const std::optional<int32_t> number = bw::numbers::tryParseInt(text);
        if (!number)
            throw bw::ConvertError(bw::numbers::invalidIntegerMessage(text));
        return *number;
    };

    PropertyValue parsed;
    switch (p.Kind) {
    case PropertyKind::Enumeration: {
        std::optional<int64_t> ordinal;
        // A text of only digits and signs is an ordinal that must lie from 0 to
        // ElementNames.size() - 1, and any other text is looked up as an element name; e.g. with
        // three names "2" is accepted and "3" throws.
        bool digits = !text.trimmed().isEmpty();
        for (QChar c : text.trimmed())
            digits = digits && (c.isDigit() || c == u'-' || c == u'+');
        if (digits) {
            ordinal = bw::numbers::tryParseInt(text);
            if (ordinal && (*ordinal < 0 || *ordinal >= p.ElementNames.size()))
                ordinal.reset();
        } else {
            ordinal = p.EnumValue(text.trimmed());
        }
        if (!ordinal)
            throw invalid();
        parsed = PropertyValue(*ordinal);
        break;
    }
    case PropertyKind::Integer:
        parsed = PropertyValue(integer());
        break;
    case PropertyKind::Char:
    case PropertyKind::WideChar: {
        const int64_t code = integer();
        // Char takes 0 to 255, WideChar 0 to 65535.
        if (code < 0 || code > (p.Kind == PropertyKind::Char ? 0xFF : 0xFFFF))
            throw invalid();
        parsed = PropertyValue(code);
        break;
    }
    case PropertyKind::Set: {
        const int64_t mask = integer();
        // all has one bit per element name, at most 32, and the mask may use only those bits: with
        // three names all is 7, so 5 is accepted and 8 throws.
        const int64_t all = (int64_t(1) << std::min<qsizetype>(p.ElementNames.size(), 32)) - 1;
        if (mask < 0 || (mask & ~all) != 0)
            throw invalid();
        parsed = PropertyValue(mask);
        break;
    }
    case PropertyKind::Float: {
        const std::optional<double> number = bw::numbers::tryParseFloat(text);
        if (!number)
            throw bw::ConvertError(bw::numbers::invalidFloatMessage(decodeString(value)));
        parsed = PropertyValue(*number);
        break;
    }
    case PropertyKind::String:
        parsed = PropertyValue(decodeString(value));
        break;
    case PropertyKind::Variant:
        parsed = PropertyValue(QVariant(decodeString(value)));
        break;
    case PropertyKind::Reference:
        // The target is held by Ref, so a target freed before resolveReferences runs is skipped
        // there.
        PendingRefs.append({Ref<Persistent>(target), &p, decodeString(value)});
        return;
    default:
        return; // sub-objects, lists without ".Text", 64-bit integers, methods and others
    }
    p.Write(target, parsed);
}

void TbwkXMLSerializer::readPropData(Persistent* target, const QByteArray& attribute,
                                     const QByteArray& hex) {
    // A truncated or damaged text keeps its valid start.
    const TbwkHexDecoded decoded = DecodeHexText(hex);
    // Used counts the hex characters consumed, so Used + 1 is the first bad position counted from
    // 1; e.g. 10 valid characters out of 12 report position 11.
    if (decoded.Used != hex.size())
        AddError(describe(attribute) +
                 QStringLiteral("invalid hexadecimal data at position %1").arg(decoded.Used + 1));
    const QByteArray& bytes = decoded.Bytes;

    DefinedProperties defined;
    // DefineProperties fills defined with each property's name, reader and writer; stored names
    // are matched against them ignoring case.
    target->DefineProperties(defined);
    // What cannot be read ends the encoded properties; the rest of them would be lost by a
    // save, so it is an error line naming the object.
    PropDataReader reader(bytes);
    try {
        while (!reader.atEnd()) {
            const QByteArray name = reader.readPropName();
            const DefinedProperties::Entry* entry = defined.find(name);
            // Reading stops at the first name the object does not define or cannot read;
            // properties read before it stay applied.
            if (!entry || !entry->read) {
                AddError(describe(attribute) +
                         QStringLiteral("unknown property \"%1\"").arg(decodeString(name)));
                return;
            }
            entry->read(reader);
        }
    } catch (const bw::Exception& e) {
        AddError(describe(attribute) + e.message());
    }
}

void TbwkXMLSerializer::resolveReferences() {
    // The queue is taken out first, so references that setters below queue wait in PendingRefs for
    // a later call instead of growing this loop.
    const QList<PendingRef> pending = std::move(PendingRefs);
    PendingRefs.clear();
    // The tree's names, indexed once for all references (first object of a name wins, as with
    // FindObject); references, because a setter might free an object.
    std::optional<QHash<QString, Ref<TbwkComponent>>> index;
    for (const PendingRef& ref : pending) {
        if (!ref.Object)
            continue; // freed meanwhile
        try {
            // An empty name, or "nil" in any letter case, writes a null reference.
            if (ref.Name.isEmpty() ||
                ref.Name.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0) {
                ref.Property->Write(ref.Object, PropertyValue(nullptr));
                continue;
            }
            // The index is built only when the first non-nil reference needs it, and only when
            // there is an Owner.
            if (!index && Owner) {
                index.emplace();
                for (TbwkComponent* object : Owner->AllObjects()) {
                    const QString key = asciiLower(object->Name());
                    if (!key.isEmpty() && !index->contains(key))
                        index->insert(key, Ref<TbwkComponent>(object));
                }
            }
            // A Ref in the index that has turned null, like a name missing from it, falls back to
            // findReferenced, which also looks outside the tree.
            Persistent* found = index ? index->value(asciiLower(ref.Name)).get() : nullptr;
            if (!found)
                found = findReferenced(ref.Name);
            if (!found)
                continue; // references that cannot be resolved stay unset
            ref.Property->Write(ref.Object, PropertyValue(found));
        } catch (const bw::Exception& e) {
            AddError(e.message());
        }
    }
}

// Tries Owner itself, then a plain name among Owner's components and then among its owner's, then
// a dotted name through the global form lookup; e.g. "Form1.Frame1.Edit1" finds Form1, then Frame1
// within it, then Edit1 within that.
Persistent* TbwkXMLSerializer::findReferenced(const QString& name) const {
    if (!Owner)
        return nullptr;
    if (bw::Component::SameName(Owner->Name(), name))
        return Owner;
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() == 1) {
        if (bw::Component* c = Owner->FindComponent(name))
            return c;
        if (Owner->Owner())
            return Owner->Owner()->FindComponent(name);
        return nullptr;
    }
    // More than three parts, or no lookup set through SetGlobalFormLookup, leaves the name
    // unresolved.
    if (parts.size() > 3 || !globalFormLookup())
        return nullptr;
    bw::Component* at = globalFormLookup()(parts.first());
    for (qsizetype i = 1; at && i < parts.size(); ++i)
        at = at->FindComponent(parts.at(i));
    return at;
}

// Reads a class name followed by attributes, e.g. `ClassName Name="Memo1" l="8"`, into a new
// object created under owner; returns null when nothing could be created.
TbwkComponent* TbwkXMLSerializer::ReadComponentStr(bw::Component* owner, const QByteArray& text) {
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return nullptr;
    qsizetype blank = trimmed.indexOf(' ');
    if (blank < 0)
        blank = trimmed.size();
    const QString className = QString::fromLatin1(trimmed.left(blank));
    const ClassInfo* cls = FindReportClass(className);
    // An unknown class and a class without Create get the same error, and nothing is created.
    if (!cls || !cls->Create) {
        AddError(Resources().Get(QStringLiteral("xrCantFindClass")) + QLatin1Char(' ') + className);
        return nullptr;
    }
    std::unique_ptr<Persistent> made;
    try {
        made.reset(cls->Create(owner));
    } catch (const bw::Exception& e) {
        AddError(e.message());
        return nullptr;
    }
    auto* object = dynamic_cast<TbwkComponent*>(made.get());
    if (!object) {
        AddError(QStringLiteral("Cannot create an object of the class %1").arg(className));
        return nullptr;
    }
    made.release();
    // Owner comes from the caller if set, else the new object's report, else the object itself,
    // and is restored on return.
    const QScopedValueRollback ownerScope(Owner, Owner              ? Owner
                                                 : object->Report() ? object->Report()
                                                                    : object);
    const QScopedValueRollback contextScope(context_, className);
    object->BeingLoaded = true;
    // skipName is false, so a Name attribute is applied like any other property.
    applyAttributes(trimmed.mid(blank), object, false);
    // This resolves every queued reference, including ones left by earlier calls.
    resolveReferences();
    object->BeingLoaded = false;
    // As in ReadRootComponent, Loaded is skipped for report-class objects.
    if (!cls->HasFlag(kClassReport)) {
        try {
            object->Loaded();
        } catch (const bw::Exception& e) {
            AddError(e.message());
        }
    }
    return object;
}

void TbwkXMLSerializer::ReadPersistentStr(TbwkComponent* root, Persistent* object,
                                          const QByteArray& text) {
    // root stands as Owner only for this call, so the references in text are looked up in root's
    // tree.
    const QScopedValueRollback ownerScope(Owner, root);
    const QScopedValueRollback contextScope(context_, object->classInfo()->Name);
    applyAttributes(text, object, false);
    resolveReferences();
}

// Appends the references still waiting in PendingRefs to list, keeping what list already holds;
// PendingRefs itself is unchanged.
void TbwkXMLSerializer::CopyFixups(QList<PendingRef>& list) const {
    list.append(PendingRefs);
}

} // namespace bw::report
