#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <vector>

class QIODevice;

namespace bw::report {

// One element of a TbwkXMLDocument: a name, the raw attribute text of its start tag, owned
// children and an optional content value. All texts are byte text, stored as they are.
//
// Attribute values inside Text are escaped; read and write single attributes through Prop and
// SetProp. An element marked Unloadable may have its children moved out of memory by its
// document (Loaded is false meanwhile).
class TbwkXMLItem {
public:
    TbwkXMLItem() = default;
    ~TbwkXMLItem();
    TbwkXMLItem(const TbwkXMLItem&) = delete;
    TbwkXMLItem& operator=(const TbwkXMLItem&) = delete;

    void* Data = nullptr;    // free slot for the user of the document
    bool Loaded = true;      // false while the children are unloaded
    uint32_t SpillSize = 0;  // bytes of the element in the spill file; 0 when not known
    uint64_t Offset = 0;     // stream position of the start tag, for reloading (40 bits used)
    QByteArray Name;         // element name
    QByteArray Text;         // attribute text: everything after the name, without a closing "/"
    bool Unloadable = false; // written with the marker attribute ld="0"
    QByteArray Value;        // content; written only, the reader ignores text between tags

    TbwkXMLItem* Parent() const { return parent_; }

    // Frees all children; an Unloadable item then counts as not loaded.
    void Clear();
    int Count() const { return int(items_.size()); }
    TbwkXMLItem* Items(int index) const { return items_.at(size_t(index)); }

    // Creates a child, appends it and returns it.
    TbwkXMLItem* Add();
    // Appends an existing item (taking it from its previous parent) and takes ownership.
    void AddItem(TbwkXMLItem* item);
    // As AddItem, then moves the item to position index.
    void InsertItem(int index, TbwkXMLItem* item);
    // Index of the first child named name, ignoring letter case, or -1.
    int Find(QByteArrayView name) const;
    // The first child named name; a new child with that name when there is none.
    TbwkXMLItem* FindItem(QByteArrayView name);
    int IndexOf(const TbwkXMLItem* item) const;

    // The unescaped value of attribute name (matched ignoring letter case, only at the start of
    // an attribute), or the empty text when there is none.
    QByteArray Prop(QByteArrayView name) const;
    // The attribute as a whole number; fallback when it is missing or not a number.
    int IntProp(QByteArrayView name, int fallback) const;
    // Replaces the attribute in place or appends it.
    void SetProp(QByteArrayView name, QByteArrayView value);

private:
    friend class TbwkXMLDocument;
    friend class TbwkXMLReader;
    friend class TbwkXMLWriter;

    void detach(TbwkXMLItem* item);
    void deleteChildren();

    TbwkXMLItem* parent_ = nullptr;
    std::vector<TbwkXMLItem*> items_; // owned
    // While unloaded: the stream the children are re-read from (the document's source stream
    // or its spill file).
    QIODevice* spillStream_ = nullptr;
    // While loaded back by LoadItem: the stream it read the children from, at Offset, so that
    // children nobody changed can be dropped again without writing them (none once cleared or
    // unloaded anew).
    QIODevice* reloadStream_ = nullptr;
};

// Position of attribute name in an attribute text (at the text's start or after a blank, then
// '="'), or -1. Letter case is ignored for ASCII letters.
qsizetype findXMLAttribute(QByteArrayView text, QByteArrayView name);

} // namespace bw::report
