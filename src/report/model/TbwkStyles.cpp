/*
 * Keeps named style items (name, colour, font, frame) in style sets, and style sets in a style
 * sheet. Both are read from and written to XML whose root is "style" or "stylesheet", with one
 * "item" child per style. Loading a set clears it, reads each item through the XML serializer,
 * names unnamed items "StyleN", then applies the set to the report's text objects. Names are
 * matched without regard to case, for styles within a set and for sets within a sheet.
 */
#include "report/model/TbwkStyles.h"

#include "core/Component.h"
#include "core/Error.h"
#include "core/FileIO.h"
#include "core/TextCodec.h"
#include "report/model/TbwkComponent.h"
#include "report/model/XMLSerializer.h"
#include "report/persist/XMLDocument.h"
#include "report/persist/XMLEscape.h"
#include "report/persist/XMLItem.h"

namespace bw::report {

namespace {

// Element names match regardless of case, so "Item" or "STYLE" are accepted as well.
bool isNamed(const QByteArray& name, const char* wanted) {
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

QString decodeName(const QByteArray& bytes, bool legacyEncoding) {
    return legacyEncoding ? bw::codec::decode936(bytes) : QString::fromUtf8(bytes);
}

// The name is always written through encode936, while decodeName reads it back with decode936 only
// for legacy documents and as UTF-8 otherwise.
QByteArray nameAttribute(const QString& name) {
    return " Name=\"" + StrToXML(bw::codec::encode936(name)) + '"';
}

} // namespace

// ---- style item ------------------------------------------------------------------------------

const ClassInfo& TbwkStyleItem::staticClassInfo() {
    using T = TbwkStyleItem;
    // Built once on first call. Frame is published through a lambda because the item exposes it
    // only through its Frame() getter.
    static const ClassInfo info =
        ClassBuilder<T>("TbwkStyleItem", &Persistent::staticClassInfo())
            .creatable()
            .string("Name", &T::Name, &T::SetName)
            .integer("Color", &T::Color, &T::Color, "TColor")
            .defaultValue(0x1FFFFFFF)
            .subObject("Font", &T::Font, &TbwkFont::staticClassInfo())
            .subObject(
                "Frame", [](const T& t) -> const TbwkFrame& { return t.Frame(); },
                &TbwkFrame::staticClassInfo())
            .build();
    return info;
}

// The check runs before name_ changes, so a rejected name leaves the old one. Because other ==
// this is allowed, an item may take a case variant of its own name. An item with no collection
// accepts any name.
void TbwkStyleItem::SetName(const QString& name) {
    if (collection_) {
        TbwkStyleItem* other = collection_->Find(name);
        if (other && other != this)
            throw bw::Exception(QStringLiteral("Duplicate name"));
    }
    name_ = name;
}

// Takes the first free "StyleN" by a case-insensitive Find. For example, with "Style1" and
// "style2" present, the loop skips n = 1 and 2 and picks "Style3". Without a collection it always
// picks "Style1".
void TbwkStyleItem::CreateUniqueName() {
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("Style") + QString::number(n);
        if (!collection_ || !collection_->Find(candidate)) {
            name_ = candidate;
            return;
        }
    }
}

// Copies name_ directly rather than through SetName, so no duplicate check is made. Font and frame
// values are copied into this item's own objects.
void TbwkStyleItem::Assign(const TbwkStyleItem& other) {
    name_ = other.name_;
    Color = other.Color;
    font_->Assign(*other.font_);
    frame_.Assign(other.frame_);
}

QByteArray TbwkStyleItem::ToXML(TbwkXMLSerializer& serializer) {
    return serializer.ObjToXML(this);
}

void TbwkStyleItem::FromXML(TbwkXMLSerializer& serializer, const QByteArray& text) {
    serializer.XMLToObj(text, this);
}

// ---- style set -------------------------------------------------------------------------------

TbwkStyleItem* TbwkStyles::Add() {
    // Each new item gets this set as its collection, so its SetName and CreateUniqueName check
    // against the set's other items.
    items_.push_back(std::make_unique<TbwkStyleItem>(this));
    return items_.back().get();
}

// An index out of range is ignored. Erasing destroys the item.
void TbwkStyles::Delete(int index) {
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}

// Returns the first match in item order, or null when none matches.
TbwkStyleItem* TbwkStyles::Find(const QString& name) const {
    for (const auto& item : items_)
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

void TbwkStyles::GetList(QStringList& list) const {
    list.clear();
    for (const auto& item : items_)
        list << item->Name();
}

// The self-check is needed because Clear would otherwise empty other before anything is copied.
void TbwkStyles::Assign(const TbwkStyles& other) {
    if (&other == this)
        return;
    Clear();
    Name = other.Name;
    for (const auto& item : other.items_)
        Add()->Assign(*item);
}

// Colour is written only to a writable integer "Color" property, and the frame only when the
// "Frame" sub-object is a TbwkFrame. The font is always set.
void ApplyStyleTo(TbwkComponent& object, const TbwkStyleItem& style) {
    if (const PropertyInfo* color = object.classInfo()->FindProperty(u"Color");
        color && color->Kind == PropertyKind::Integer && !color->IsReadOnly())
        color->Write(&object, PropertyValue(style.Color));
    if (const PropertyInfo* frame = object.classInfo()->FindProperty(u"Frame");
        frame && frame->Kind == PropertyKind::SubObject)
        if (auto* target = dynamic_cast<TbwkFrame*>(frame->Read(&object).object()))
            target->Assign(style.Frame());
    object.SetFont(*style.Font());
}

// Only text-class objects with a writable string "Style" are touched. A name missing from this set
// clears the object's Style: for example, "Heading" with no "heading" item becomes empty.
void TbwkStyles::Apply() {
    if (!report_)
        return;
    for (TbwkComponent* object : report_->AllObjects()) {
        if (!object->classInfo()->HasFlag(kClassTextObject))
            continue;
        const PropertyInfo* p = object->classInfo()->FindProperty(u"Style");
        if (!p || p->Kind != PropertyKind::String || p->IsReadOnly())
            continue;
        const QString name = p->Read(object).text();
        if (name.isEmpty())
            continue;
        if (const TbwkStyleItem* style = Find(name))
            ApplyStyleTo(*object, *style);
        else
            p->Write(object, PropertyValue(QString()));
    }
}

// Appends to the set without clearing it. Items are added in document order and children other
// than "item" are skipped. The serializer decodes with the document's own encoding flag.
void TbwkStyles::readElement(const TbwkXMLItem& element, bool legacyEncoding) {
    Name = decodeName(element.Prop("Name"), legacyEncoding);
    TbwkXMLSerializer serializer;
    serializer.LegacyEncoding = legacyEncoding;
    for (int i = 0; i < element.Count(); ++i) {
        const TbwkXMLItem* item = element.Items(i);
        if (!isNamed(item->Name, "item"))
            continue;
        TbwkStyleItem* style = Add();
        style->FromXML(serializer, item->Text);
        if (style->Name().isEmpty())
            style->CreateUniqueName();
    }
}

// When the root is not "style", the set stays empty but Apply still runs and clears every named
// Style on the report's text objects.
void TbwkStyles::LoadFromStream(QIODevice& stream) {
    Clear();
    TbwkXMLDocument document;
    document.LoadFromStream(stream);
    if (isNamed(document.Root()->Name, "style"))
        readElement(*document.Root(), document.LegacyEncoding);
    Apply();
}

void TbwkStyles::LoadFromFile(const QString& fileName) {
    Clear();
    ReadFile(fileName, [this](QIODevice& file) { LoadFromStream(file); });
}

namespace {

// The set's name goes into the element's attribute text, and each style item becomes one "item"
// child in index order.
void writeSet(const TbwkStyles& set, TbwkXMLItem& element) {
    element.Name = "style";
    element.Text = nameAttribute(set.Name);
    TbwkXMLSerializer serializer;
    for (int i = 0; i < set.Count(); ++i) {
        TbwkXMLItem* item = element.Add();
        item->Name = "item";
        item->Text = set.Items(i)->ToXML(serializer);
    }
}

} // namespace

void TbwkStyles::SaveToStream(QIODevice& stream) const {
    TbwkXMLDocument document;
    document.IndentOutput = true;
    writeSet(*this, *document.Root());
    document.SaveToStream(stream);
}

void TbwkStyles::SaveToFile(const QString& fileName) const {
    SaveFileAtomically(fileName, [this](QIODevice& file) { SaveToStream(file); });
}

// ---- style sheet -----------------------------------------------------------------------------

void TbwkStyleSheet::Delete(int index) {
    // An index out of range is ignored.
    if (index >= 0 && index < Count())
        sets_.erase(sets_.begin() + index);
}

TbwkStyles* TbwkStyleSheet::Add() {
    sets_.push_back(std::make_unique<TbwkStyles>());
    return sets_.back().get();
}

TbwkStyles* TbwkStyleSheet::Find(const QString& name) const {
    for (const auto& set : sets_)
        if (set->Name.compare(name, Qt::CaseInsensitive) == 0)
            return set.get();
    return nullptr;
}

void TbwkStyleSheet::GetList(QStringList& list) const {
    list.clear();
    for (const auto& set : sets_)
        list << set->Name;
}

// When the root is not "stylesheet", the sheet is left empty. Each "style" child becomes a new
// set, read the same way as a single set.
void TbwkStyleSheet::LoadFromStream(QIODevice& stream) {
    Clear();
    TbwkXMLDocument document;
    document.LoadFromStream(stream);
    const TbwkXMLItem* root = document.Root();
    if (!isNamed(root->Name, "stylesheet"))
        return;
    for (int i = 0; i < root->Count(); ++i)
        if (isNamed(root->Items(i)->Name, "style"))
            Add()->readElement(*root->Items(i), document.LegacyEncoding);
}

void TbwkStyleSheet::LoadFromFile(const QString& fileName) {
    Clear();
    ReadFile(fileName, [this](QIODevice& file) { LoadFromStream(file); });
}

// Mirrors LoadFromStream: each set is written as one "style" child of a "stylesheet" root.
void TbwkStyleSheet::SaveToStream(QIODevice& stream) const {
    TbwkXMLDocument document;
    document.IndentOutput = true;
    document.Root()->Name = "stylesheet";
    for (const auto& set : sets_)
        writeSet(*set, *document.Root()->Add());
    document.SaveToStream(stream);
}

void TbwkStyleSheet::SaveToFile(const QString& fileName) const {
    SaveFileAtomically(fileName, [this](QIODevice& file) { SaveToStream(file); });
}

} // namespace bw::report
