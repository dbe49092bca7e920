#pragma once

#include "core/ErrorList.h"
#include "core/PropertyRegistry.h"
#include "core/Ref.h"
#include "report/model/SaveOptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace bw {
class Component;
}

namespace bw::report {

class TbwkComponent;
class TbwkXMLItem;

// Turns a tree of report objects into template XML and back, from the published-property
// registry: every stored property becomes an attribute named after it (sub-objects with a
// "Font." style prefix), every child an element named after its class.
//
// It never stops at bad content: unknown classes, bad values, damaged PropData, misplaced
// classes and missing references each add one line to Errors and loading goes on with the rest.
// Only a structurally broken XML document throws (TbwkInvalidXMLException, "Invalid file
// format"); callers report that as one more error.
//
// Encodings: attribute strings are code page 936 bytes when the document header says so
// (LegacyEncoding, what this writer always produces) and UTF-8 otherwise; the text of text
// objects is UTF-8 in both. The model holds QString, so conversion happens here and only here.
class TbwkXMLSerializer {
public:
    // A reference read from a template, assigned after the whole tree is read so that objects
    // later in the file can be named.
    struct PendingRef {
        Ref<Persistent> Object;
        const PropertyInfo* Property = nullptr;
        QString Name;
    };
    using AncestorLookupFn = std::function<TbwkComponent*(const QString&)>;
    // Finds a window or data module of the program by name for "Form.Object" references; none
    // registered means such references stay unresolved.
    using GlobalFormLookupFn = std::function<bw::Component*(const QString&)>;

    explicit TbwkXMLSerializer(QIODevice* stream = nullptr);
    explicit TbwkXMLSerializer(QIODevice& stream) : TbwkXMLSerializer(&stream) {}
    ~TbwkXMLSerializer();
    TbwkXMLSerializer(const TbwkXMLSerializer&) = delete;
    TbwkXMLSerializer& operator=(const TbwkXMLSerializer&) = delete;

    // Against which names are found and created; the root being read or written when none.
    TbwkComponent* Owner = nullptr;
    // Write properties that equal their defaults too.
    bool WriteDefaults = false;
    // From the header of the document read: string attributes are code page 936 bytes.
    bool LegacyEncoding = true;
    // For an inherited report: the ancestor report's object of a name (asked for every object
    // written, the root with its own name). Writing then leaves out what equals the ancestor.
    AncestorLookupFn AncestorLookup;

    // Sorted (ignoring letter case), without duplicates.
    const QStringList& Errors() const { return errors_.lines(); }
    void AddError(const QString& message);
    QList<PendingRef> PendingRefs;

    // Builds the root's element (with Children: the whole subtree) in target, or, without a
    // target, an indented document written to the stream. Of options, Children and ClassNames
    // count here; DefaultValues is WriteDefaults.
    void WriteRootComponent(TbwkComponent* root, TbwkSaveOptions options = TbwkSaveOption::Children,
                            TbwkXMLItem* target = nullptr);
    // Reads the element tree of source, or of a document loaded from the stream, into root.
    void ReadRootComponent(TbwkComponent* root, TbwkXMLItem* source = nullptr);

    // The attribute text of an object or sub-object (names prefixed with prefix).
    QByteArray ObjToXML(Persistent* object, const QByteArray& prefix = QByteArray(),
                        Persistent* ancestor = nullptr);
    // Applies an attribute text to an object.
    void XMLToObj(const QByteArray& text, Persistent* object);

    // The class name and the attribute text of one object.
    QByteArray WriteComponentStr(TbwkComponent* object);
    // "<" + WriteComponentStr + "/>" to the stream.
    void WriteComponent(TbwkComponent* object);
    // Makes an object of the class named at the start of text, owned by owner, applies the
    // attributes, resolves references and runs its end-of-loading step. None for an empty text
    // or an unknown class (an error line then).
    TbwkComponent* ReadComponentStr(bw::Component* owner, const QByteArray& text);
    // Applies an attribute text to an object that is no component (a collection item) and
    // resolves its references against root.
    void ReadPersistentStr(TbwkComponent* root, Persistent* object, const QByteArray& text);
    // Appends copies of the pending references (merging inherited templates).
    void CopyFixups(QList<PendingRef>& list) const;
    // Assigns the pending references against Owner's tree now (after XMLToObj calls that
    // created objects outside a tree read) and clears the list.
    void ResolveReferences() { resolveReferences(); }

    static void SetGlobalFormLookup(GlobalFormLookupFn lookup);

private:
    struct ReadState;
    void writeElement(TbwkXMLItem* item, TbwkComponent* object, bool isRoot,
                      TbwkSaveOptions options);
    void readElement(const TbwkXMLItem* item, TbwkComponent* parent, TbwkComponent* root,
                     ReadState& state);
    void applyAttributes(const QByteArray& text, Persistent* object, bool skipName);
    void applyAttribute(Persistent* object, const QByteArray& name, const QByteArray& raw,
                        bool skipName);
    void applyProperty(Persistent* target, const PropertyInfo& p, const QByteArray& value);
    // Whether a property of that value is written, given the ancestor object's value when
    // there is one (templates leave out declared defaults, empty texts and what the ancestor
    // already holds).
    bool isWritten(const PropertyInfo& p, const PropertyValue& value,
                   const PropertyValue* ancestorValue) const;
    // The attribute value, escaped, in the code page of templates.
    QByteArray attributeText(const PropertyInfo& p, const PropertyValue& value) const;
    // attribute: "PropData" or a sub-object's "Picture.PropData", for the error lines.
    void readPropData(Persistent* target, const QByteArray& attribute, const QByteArray& hex);
    QByteArray propData(Persistent* object);
    void resolveReferences();
    // The global part of the lookup: the owner itself, its own and its window's components,
    // "Form.Object" through the registered form lookup.
    Persistent* findReferenced(const QString& name) const;
    QString referenceName(const Persistent* target) const;
    QString decodeString(const QByteArray& bytes) const;
    QString describe(const QByteArray& attribute) const;

    QIODevice* stream_ = nullptr;
    bw::ErrorList errors_;
    QString context_; // the object being read, for error lines
};

// A property's value as a template writes it, before escaping: enumerations by element name,
// the other ordinal kinds and floats as numbers, strings as they are, lines joined by CR LF,
// variants in their string form; empty for references and sub-objects.
QString TemplatePropertyText(const PropertyInfo& p, const PropertyValue& value);

} // namespace bw::report
