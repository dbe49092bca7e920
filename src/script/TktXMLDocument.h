#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVarLengthArray>

class QIODevice;

namespace bw::script {

// Escapes an attribute value: line feed, carriage return, double quote, "&", "<" and ">"
// become decimal character references. Every "&" is escaped, so a value holding a character
// reference such as "&#65;" reads back as written.
QByteArray xmlEscape(QByteArrayView value);
// Appends the escaped value to out.
void xmlEscapeTo(QByteArray& out, QByteArrayView value);
// Decodes "&#NNN;" (NNN up to 255) and "&quot;"; any other "&" sequence stays as it is.
QByteArray xmlUnescape(QByteArrayView value);

// One element of the script engine's XML store: a name, the attributes as one raw string in
// XML attribute syntax (values stay escaped) and owned child elements. There are no text nodes.
class TktXMLItem {
public:
    TktXMLItem() = default;
    ~TktXMLItem();
    TktXMLItem(const TktXMLItem&) = delete;
    TktXMLItem& operator=(const TktXMLItem&) = delete;

    QByteArray name;
    void* data = nullptr;

    // The attributes as one raw string in XML attribute syntax, values escaped (for example
    // text="a" pos="1:5"). Short texts, as syntax-tree nodes have, are kept inside the item,
    // so building and freeing a tree of many items allocates little.
    QByteArrayView text() const { return QByteArrayView(text_.constData(), text_.size()); }
    void setText(QByteArrayView text) {
        text_.clear();
        text_.append(text.data(), text.size());
    }

    TktXMLItem* parent() const { return parent_; }
    TktXMLItem* root();
    int count() const { return int(items_.size()); }
    TktXMLItem* item(int index) const { return items_.at(index); }
    const QList<TktXMLItem*>& items() const { return items_; }

    void clear();
    // Makes room for that many children in one allocation.
    void reserveItems(int n) { items_.reserve(n); }
    TktXMLItem* add();
    // Appends (or inserts) an existing item, taking it from its former parent.
    void addItem(TktXMLItem* item);
    void insertItem(int index, TktXMLItem* item);
    // Index of the first child with that name (ignoring ASCII case), or -1.
    int find(QByteArrayView name) const;
    // The first child with that name; appended empty when there is none.
    TktXMLItem* findItem(QByteArrayView name);

    // The unescaped value of an attribute (name ignoring case), or an empty text.
    QByteArray prop(QByteArrayView name) const;
    bool hasProp(QByteArrayView name) const;
    void setProp(QByteArrayView name, QByteArrayView value);

    // Copies name, text, data and all children of source.
    void assign(const TktXMLItem& source);

private:
    // Start and end of the value of an attribute inside text, or -1.
    qsizetype findValue(QByteArrayView name, qsizetype* end) const;
    void detach();

    TktXMLItem* parent_ = nullptr;
    QList<TktXMLItem*> items_;
    QVarLengthArray<char, 40> text_;
};

// The XML store of the script engine: grammars, syntax trees and the units merged into them.
// Reading raises Exception("Invalid file format") on any structural error.
class TktXMLDocument {
public:
    TktXMLDocument() = default;

    TktXMLItem& root() { return root_; }
    const TktXMLItem& root() const { return root_; }
    bool autoIndent = false;

    void loadFromBytes(const QByteArray& bytes);
    QByteArray saveToBytes() const;
    // The stream is left right after the last byte the reader used.
    void loadFromStream(QIODevice& stream);
    void saveToStream(QIODevice& stream) const;
    // Throws FileError when the file cannot be read or written; saving is atomic.
    void loadFromFile(const QString& path);
    void saveToFile(const QString& path) const;

    // Deepest element nesting the reader accepts.
    static constexpr int maxDepth = 10000;

private:
    qsizetype parse(const QByteArray& bytes);
    TktXMLItem root_;
};

} // namespace bw::script
