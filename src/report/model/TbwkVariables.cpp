/*
 * Keeps variables in one ordered vector where category headers (names starting with a blank) lie
 * among the variables they head, so each category operation scans by position from a header to the
 * next header or the end. Name lookups all go through IndexOf, which matches the first name
 * anywhere, ignoring case. Files go through the template XML document and serializer, one "item"
 * element per variable.
 */
#include "report/model/TbwkVariables.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "report/model/XMLSerializer.h"
#include "report/persist/XMLDocument.h"
#include "report/persist/XMLItem.h"

namespace bw::report {

const ClassInfo& TbwkVariable::staticClassInfo() {
    // Registering Name and Value is what lets the serializer's ObjToXML and XMLToObj write and
    // read a variable's attributes.
    static const ClassInfo info =
        ClassBuilder<TbwkVariable>("TbwkVariable", &Persistent::staticClassInfo())
            .creatable()
            .string("Name", &TbwkVariable::Name, &TbwkVariable::Name)
            .variant("Value", &TbwkVariable::Value, &TbwkVariable::Value)
            .build();
    return info;
}

TbwkVariables::~TbwkVariables() = default;

TbwkVariable* TbwkVariables::Add() {
    items_.push_back(std::make_unique<TbwkVariable>());
    return items_.back().get();
}

TbwkVariable* TbwkVariables::Insert(int index) {
    // Out-of-range positions are pinned, not rejected: with 4 items, Insert(-3) inserts at 0 and
    // Insert(99) appends at 4.
    index = std::clamp(index, 0, Count());
    auto it = items_.insert(items_.begin() + index, std::make_unique<TbwkVariable>());
    return it->get();
}

void TbwkVariables::Delete(int index) {
    // Out-of-range indices are ignored, which lets DeleteVariable pass IndexOf's -1 straight
    // through.
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}

void TbwkVariables::Assign(const TbwkVariables& other) {
    // Self-assignment has to stop here, since Clear would empty the source before it is copied.
    if (&other == this)
        return;
    Clear();
    for (const auto& item : other.items_) {
        TbwkVariable* v = Add();
        v->Name = item->Name;
        v->Value = item->Value;
    }
}

int TbwkVariables::IndexOf(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[size_t(i)]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TbwkVariables::Variable(const QString& name) const {
    const int i = IndexOf(name);
    return i < 0 ? QVariant() : Items(i)->Value;
}

void TbwkVariables::SetVariable(const QString& name, const QVariant& value) {
    const int i = IndexOf(name);
    TbwkVariable* v = i < 0 ? Add() : Items(i);
    if (i < 0)
        v->Name = name;
    v->Value = value;
}

void TbwkVariables::GetCategoriesList(QStringList& list, bool clearFirst) const {
    if (clearFirst)
        list.clear();
    for (const auto& item : items_)
        if (item->IsCategory())
            list << item->Name.mid(1);
}

int TbwkVariables::categoryIndex(const QString& category) const {
    // Headers are stored with a leading blank, so the category "Totals" is looked up as " Totals".
    return IndexOf(u' ' + category);
}

void TbwkVariables::GetVariablesList(const QString& category, QStringList& list) const {
    list.clear();
    int i = 0;
    if (!category.isEmpty()) {
        i = categoryIndex(category);
        if (i < 0)
            return;
        ++i;
    }
    for (; i < Count() && !Items(i)->IsCategory(); ++i)
        list << Items(i)->Name;
}

void TbwkVariables::AddVariable(const QString& category, const QString& name,
                                const QVariant& value) {
    int i = categoryIndex(category);
    if (i < 0)
        return;
    // The name is searched across all categories, so a variable already under another category
    // only gets the value and stays where it is.
    const int existing = IndexOf(name);
    if (existing >= 0) {
        Items(existing)->Value = value;
        return;
    }
    // Walks from the header to the next header or the end: with [" A", "x", " B", "y"], adding "z"
    // to A stops at 2 and gives [" A", "x", "z", " B", "y"].
    for (++i; i < Count() && !Items(i)->IsCategory(); ++i) {
    }
    TbwkVariable* v = Insert(i);
    v->Name = name;
    v->Value = value;
}

void TbwkVariables::DeleteCategory(const QString& name) {
    const int i = categoryIndex(name);
    if (i < 0)
        return;
    Delete(i);
    // Each Delete at i shifts the rest down, so i stays fixed while the category's variables go,
    // up to the next header.
    while (i < Count() && !Items(i)->IsCategory())
        Delete(i);
}

void TbwkVariables::DeleteVariable(const QString& name) {
    Delete(IndexOf(name));
}

void TbwkVariables::LoadFromStream(QIODevice& stream) {
    // Clearing first means a document that fails to parse leaves the collection empty.
    Clear();
    TbwkXMLDocument document;
    document.LoadFromStream(stream);
    const TbwkXMLItem* root = document.Root();
    if (root->Name.compare("variables", Qt::CaseInsensitive) != 0)
        return;
    TbwkXMLSerializer serializer;
    // The header decides whether attribute strings are read as code page 936 or UTF-8.
    serializer.LegacyEncoding = document.LegacyEncoding;
    for (int i = 0; i < root->Count(); ++i) {
        const TbwkXMLItem* item = root->Items(i);
        if (item->Name.compare("item", Qt::CaseInsensitive) == 0)
            serializer.XMLToObj(item->Text, Add());
    }
}

void TbwkVariables::LoadFromFile(const QString& fileName) {
    Clear();
    ReadFile(fileName, [this](QIODevice& file) { LoadFromStream(file); });
}

void TbwkVariables::SaveToStream(QIODevice& stream) const {
    TbwkXMLDocument document;
    document.IndentOutput = true;
    document.Root()->Name = "variables";
    TbwkXMLSerializer serializer;
    for (const auto& v : items_) {
        TbwkXMLItem* item = document.Root()->Add();
        item->Name = "item";
        item->Text = serializer.ObjToXML(v.get());
    }
    document.SaveToStream(stream);
}

void TbwkVariables::SaveToFile(const QString& fileName) const {
    SaveFileAtomically(fileName, [this](QIODevice& file) { SaveToStream(file); });
}

TbwkVariables& GlobalVariables() {
    static TbwkVariables variables;
    return variables;
}

} // namespace bw::report
