#pragma once

#include "core/PropertyRegistry.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QIODevice;

namespace bw::report {

// A named value expressions can use by name. A variable whose name starts with a blank is a
// category header: the category is the rest of the name, and the variables after it, up to the
// next header, belong to it.
class TbwkVariable : public Persistent {
    BW_DECLARE_CLASS

public:
    QString Name;
    QVariant Value; // null (invalid) when created

    bool IsCategory() const { return Name.startsWith(u' '); }
};

// An ordered collection of variables: the report's own (TbwkReport::Variables) and the
// process-wide global ones (GlobalVariables). Files: root "variables", one "item" per variable
// with the attributes Name and Value.
class TbwkVariables {
public:
    TbwkVariables() = default;
    virtual ~TbwkVariables();
    TbwkVariables(const TbwkVariables&) = delete;
    TbwkVariables& operator=(const TbwkVariables&) = delete;

    TbwkVariable* Add();
    TbwkVariable* Insert(int index);
    TbwkVariable* Items(int index) const { return items_.at(size_t(index)).get(); }
    int Count() const { return int(items_.size()); }
    void Clear() { items_.clear(); }
    void Delete(int index);
    // Copies names and values.
    void Assign(const TbwkVariables& other);

    // Position of the first variable of that name ignoring letter case, -1 when none.
    int IndexOf(const QString& name) const;
    // The value, or null when there is no such variable.
    QVariant Variable(const QString& name) const;
    // Sets the value, appending a variable when there is none.
    void SetVariable(const QString& name, const QVariant& value);

    // Adds the name of every category (without the leading blank).
    void GetCategoriesList(QStringList& list, bool clearFirst = true) const;
    // The variables of a category; an empty category lists those before the first category, an
    // unknown one gives an empty list.
    void GetVariablesList(const QString& category, QStringList& list) const;
    // Nothing when the category does not exist; a variable of that name anywhere only gets the
    // value; otherwise a new variable goes to the end of the category.
    void AddVariable(const QString& category, const QString& name, const QVariant& value);
    void DeleteCategory(const QString& name);
    void DeleteVariable(const QString& name);

    // A document with another root leaves the collection empty; a document that is no XML
    // throws (TbwkInvalidXMLException) with the collection empty.
    void LoadFromStream(QIODevice& stream);
    void LoadFromFile(const QString& fileName);
    void SaveToStream(QIODevice& stream) const;
    // Atomic: a failed save leaves the old file.
    void SaveToFile(const QString& fileName) const;

private:
    int categoryIndex(const QString& category) const;

    std::vector<std::unique_ptr<TbwkVariable>> items_;
};

// Variables keyed by any value, looked up by the key's text form ignoring letter case.
class TbwkArray : public TbwkVariables {
public:
    int IndexOfKey(const QVariant& key) const { return IndexOf(key.toString()); }
    QVariant Item(const QVariant& key) const { return Variable(key.toString()); }
    void SetItem(const QVariant& key, const QVariant& value) { SetVariable(key.toString(), value); }
};

// The process-wide global variables (created on first use, freed at exit).
TbwkVariables& GlobalVariables();

} // namespace bw::report
