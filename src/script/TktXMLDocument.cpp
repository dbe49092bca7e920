/*
 * Keeps an owned tree of named elements whose attributes live as one raw, escaped string, and
 * reads and writes it as a small subset of XML. TktXMLItem links parents and children through raw
 * pointers: add, addItem and insertItem set parent_, and clear and the destructor delete children
 * after cutting their parent link. Attribute access (prop, hasProp, setProp) scans the raw text
 * through findValue and converts values with xmlEscape and xmlUnescape. TktXMLDocument::parse
 * reads tags with TagReader and builds the tree under root_ using an explicit stack, and writeItem
 * recurses over the tree to write it back as bytes.
 */
#include "script/TktXMLDocument.h"

#include "core/Error.h"
#include "core/FileIO.h"

#include <QFile>
#include <algorithm>

namespace bw::script {

namespace {

char upper(char c) {
    // Only ASCII lowercase letters are shifted by 32 to their uppercase codes; every other byte,
    // including those above 127, compares unchanged.
    return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}

// Views of different length never match, so no prefix of a longer name counts as equal.
bool sameName(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

[[noreturn]] void invalidFormat() {
    throw Exception(QStringLiteral("Invalid file format"));
}

} // namespace

// Each of the six listed characters becomes its decimal reference, so a value with a line break or
// a quote stays inside one double-quoted attribute on one line; every other byte, non-ASCII
// included, is copied as is.
void xmlEscapeTo(QByteArray& out, QByteArrayView value) {
    for (char c : value) {
        switch (c) {
        case '\n':
            out.append("&#10;");
            break;
        case '\r':
            out.append("&#13;");
            break;
        case '"':
            out.append("&#34;");
            break;
        case '&':
            out.append("&#38;");
            break;
        case '<':
            out.append("&#60;");
            break;
        case '>':
            out.append("&#62;");
            break;
        default:
            out.append(c);
        }
    }
}

QByteArray xmlEscape(QByteArrayView value) {
    QByteArray out;
    // Escaping never shrinks the text, so the input size is the least room needed.
    out.reserve(value.size());
    xmlEscapeTo(out, value);
    return out;
}

QByteArray xmlUnescape(QByteArrayView value) {
    // Without any '&' there is nothing to decode and the bytes are copied whole.
    if (!value.contains('&'))
        return value.toByteArray();
    QByteArray out;
    out.reserve(value.size());
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = value[i];
        if (c == '&') {
            if (i + 1 < n && value[i + 1] == '#') {
                qsizetype j = i + 2;
                int code = 0;
                // Digits are gathered only while the running code is at most 255. For example,
                // "&#65;" yields 'A', while "&#300;" stops with code 300 and is copied as literal
                // text.
                while (j < n && value[j] >= '0' && value[j] <= '9' && code <= 255)
                    code = code * 10 + (value[j++] - '0');
                // A reference needs at least one digit and a closing ';' inside the value; "&#;"
                // or a reference cut off at the end of the value stays literal.
                if (j > i + 2 && j < n && value[j] == ';' && code <= 255) {
                    out.append(char(code));
                    // i is set to the ';', and the loop's increment steps past it.
                    i = j;
                    continue;
                }
            } else if (value.sliced(i + 1).startsWith("quot;")) {
                out.append('"');
                // Skips the five bytes of "quot;"; with the loop's increment, i ends past the ';'.
                i += 5;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

// --- TktXMLItem -------------------------------------------------------------------------------

TktXMLItem::~TktXMLItem() {
    // Children are freed first, then this item leaves its parent's list so the parent keeps no
    // dangling pointer.
    clear();
    detach();
}

TktXMLItem* TktXMLItem::root() {
    TktXMLItem* item = this;
    while (item->parent_)
        item = item->parent_;
    return item;
}

void TktXMLItem::detach() {
    if (parent_) {
        parent_->items_.removeOne(this);
        parent_ = nullptr;
    }
}

void TktXMLItem::clear() {
    // The list is moved out before deleting, so each child's destructor finds parent_ already null
    // and never edits the list being iterated.
    const QList<TktXMLItem*> children = std::move(items_);
    // A moved-from QList has a valid but unspecified state; clearing it makes sure it is empty.
    items_.clear();
    for (TktXMLItem* child : children) {
        child->parent_ = nullptr;
        delete child;
    }
}

TktXMLItem* TktXMLItem::add() {
    // The new child is owned by this item and freed by clear or the destructor.
    auto* item = new TktXMLItem;
    item->parent_ = this;
    items_.append(item);
    return item;
}

void TktXMLItem::addItem(TktXMLItem* item) {
    insertItem(count(), item);
}

void TktXMLItem::insertItem(int index, TktXMLItem* item) {
    // Taking the item out of its old parent first also covers inserting it again into this same
    // parent, which would otherwise list it twice.
    item->detach();
    item->parent_ = this;
    // count() is taken after the detach. Out-of-range indexes are clamped, so a negative index
    // puts the item first and a large one puts it last.
    items_.insert(std::clamp(index, 0, count()), item);
}

int TktXMLItem::find(QByteArrayView name) const {
    for (int i = 0; i < count(); ++i)
        if (sameName(items_[i]->name, name))
            return i;
    return -1;
}

// Never returns null: a missing child is appended with the given name and no attributes.
TktXMLItem* TktXMLItem::findItem(QByteArrayView name) {
    const int i = find(name);
    if (i >= 0)
        return items_[i];
    TktXMLItem* item = add();
    item->name = name.toByteArray();
    return item;
}

qsizetype TktXMLItem::findValue(QByteArrayView name, qsizetype* end) const {
    // Looks for blank + name + '="' so a name never matches the tail of a longer one.
    const QByteArrayView text = this->text();
    const qsizetype n = text.size(), m = name.size();
    // i is the index of the blank before the name, and -1 stands for the start of text, so an
    // attribute at the very start matches without a blank. The bound keeps the name, '=' and '"'
    // inside the text.
    for (qsizetype i = -1; i + m + 2 < n; ++i) {
        if (i >= 0 && text[i] != ' ')
            continue;
        bool match = true;
        for (qsizetype k = 0; k < m && match; ++k)
            match = upper(text[i + 1 + k]) == upper(name[k]);
        if (!match || text[i + 1 + m] != '=' || text[i + 2 + m] != '"')
            continue;
        const qsizetype start = i + 3 + m;
        // The value ends at the next '"'; xmlEscape turns every '"' into a reference, so a value
        // it wrote holds none.
        qsizetype stop = text.sliced(start).indexOf('"');
        stop = stop < 0 ? -1 : start + stop;
        // An unterminated value runs to the end of text. Example: in a="1" b="2" with name b, i is
        // 5, start is 9 and end is 10.
        if (stop < 0)
            stop = n;
        *end = stop;
        return start;
    }
    return -1;
}

QByteArray TktXMLItem::prop(QByteArrayView name) const {
    qsizetype end;
    const qsizetype start = findValue(name, &end);
    if (start < 0)
        return {};
    return xmlUnescape(text().sliced(start, end - start));
}

bool TktXMLItem::hasProp(QByteArrayView name) const {
    qsizetype end;
    return findValue(name, &end) >= 0;
}

void TktXMLItem::setProp(QByteArrayView name, QByteArrayView value) {
    // The whole name="value" attribute is built first, with the value escaped, so it can either
    // replace an old one or be appended.
    const QByteArray attribute = name.toByteArray() + "=\"" + xmlEscape(value) + '"';
    QByteArray attributes = text().toByteArray();
    qsizetype end;
    const qsizetype start = findValue(name, &end);
    if (start >= 0) {
        // from is the first byte of the name, since start lies past the name, '=' and '"'. In
        // a="1" b="2" with name b, start 9 gives from 6, and bytes 6 to 10, through the closing
        // quote, are replaced; the leading blank stays.
        const qsizetype from = start - name.size() - 2;
        // When the old value had no closing quote, end equals the size, and the min keeps the span
        // inside the text.
        attributes.replace(from, std::min(end + 1, attributes.size()) - from, attribute);
    } else {
        // A blank is added only when needed, so findValue can still find the new attribute after
        // the old ones.
        if (!attributes.isEmpty() && !attributes.endsWith(' '))
            attributes.append(' ');
        attributes.append(attribute);
    }
    setText(attributes);
}

void TktXMLItem::assign(const TktXMLItem& source) {
    // Without this early return, clear would delete the very children that are about to be copied.
    if (&source == this)
        return;
    clear();
    name = source.name;
    setText(source.text());
    data = source.data;
    // Children are copied recursively into new items; data is copied as a pointer, not what it
    // points to.
    for (const TktXMLItem* child : source.items_)
        add()->assign(*child);
}

// --- TktXMLDocument ---------------------------------------------------------------------------

namespace {

// Reads tags from a byte buffer. A tag runs from "<" to ">"; comments are skipped.
class TagReader {
public:
    // Keeps a raw pointer into bytes, so the buffer must outlive the reader.
    explicit TagReader(const QByteArray& bytes) : data_(bytes.constData()), size_(bytes.size()) {}

    // Reads the next tag; false at the end of the input.
    bool next(QByteArray* name, QByteArray* attributes) {
        for (;;) {
            while (pos_ < size_ && data_[pos_] != '<')
                ++pos_;
            if (pos_ >= size_)
                return false;
            const qsizetype start = ++pos_;
            // A tag opening with "!--" is a comment and is skipped as a whole, so '<' and '>' may
            // appear inside it.
            if (size_ - start >= 3 && data_[start] == '!' && data_[start + 1] == '-' &&
                data_[start + 2] == '-') {
                skipComment(start + 3);
                continue;
            }
            while (pos_ < size_ && data_[pos_] != '>') {
                // A '<' before the closing '>' means a tag is nested or unterminated.
                if (data_[pos_] == '<')
                    invalidFormat();
                ++pos_;
            }
            QByteArrayView tag(data_ + start, pos_ - start);
            // When the input ends without a '>', the rest of it is taken as the tag.
            if (pos_ < size_)
                ++pos_; // the ">"
            // One trailing blank is dropped, so the attributes do not end in it.
            if (tag.endsWith(' '))
                tag.chop(1);
            // The name ends at the first blank: "<a/>" gives the name "a/", and "<a />" gives the
            // attributes "/". parse checks both for the empty-element mark.
            const qsizetype blank = tag.indexOf(' ');
            if (blank < 0) {
                *name = tag.toByteArray();
                attributes->clear();
            } else {
                *name = tag.first(blank).toByteArray();
                *attributes = tag.sliced(blank + 1).toByteArray();
            }
            return true;
        }
    }
    // The offset just past the last tag or comment that was read.
    qsizetype consumed() const { return pos_; }

private:
    // Skips to two dashes followed by ">"; a third dash starts the count again.
    void skipComment(qsizetype from) {
        // In "--->", the third dash sets the count back to 0, so that '>' does not end the
        // comment; "-->" does.
        int dashes = 0;
        for (pos_ = from; pos_ < size_; ++pos_) {
            const char c = data_[pos_];
            if (c == '-')
                dashes = dashes == 2 ? 0 : dashes + 1;
            else if (c == '>' && dashes == 2) {
                // pos_ is left past the '>'; an unterminated comment leaves pos_ at the end, so
                // the next call to next returns false.
                ++pos_;
                return;
            } else
                dashes = 0;
        }
    }

    const char* data_;
    qsizetype size_;
    qsizetype pos_ = 0;
};

// Recursion follows the tree depth, which the reader caps at maxDepth. With indent, each element
// gets its own line, indented two blanks per level and ended by CRLF.
void writeItem(const TktXMLItem& item, bool indent, int level, QByteArray& out) {
    if (indent)
        out.append(QByteArray(level * 2, ' '));
    out.append('<').append(item.name);
    const QByteArrayView text = item.text();
    if (!text.isEmpty()) {
        // A blank separates the name from the attributes unless the text already starts with one.
        if (!text.startsWith(' '))
            out.append(' ');
        out.append(text);
    }
    // An element without children is written self-closed as <name attrs/>, which parse reads back
    // as empty.
    if (item.count() == 0) {
        out.append("/>");
        if (indent)
            out.append("\r\n");
        return;
    }
    out.append('>');
    if (indent)
        out.append("\r\n");
    for (const TktXMLItem* child : item.items())
        writeItem(*child, indent, level + 1, out);
    if (indent)
        out.append(QByteArray(level * 2, ' '));
    out.append("</").append(item.name).append('>');
    if (indent)
        out.append("\r\n");
}

} // namespace

qsizetype TktXMLDocument::parse(const QByteArray& bytes) {
    // Everything from an earlier load is dropped first; when an error is thrown, root_ keeps what
    // was read up to that point.
    root_.clear();
    root_.name.clear();
    root_.setText({});
    TagReader reader(bytes);
    QByteArray name, attributes;
    // The first tag must be the declaration; any other first tag, or no tag at all, is rejected.
    if (!reader.next(&name, &attributes) || !name.startsWith("?xml"))
        invalidFormat();

    // Element by element with an explicit stack, so deep documents need no deep recursion.
    QList<TktXMLItem*> open; // elements whose children are being read
    // The first start tag fills root_ itself rather than a child of it.
    bool rootRead = false;
    while (reader.next(&name, &attributes)) {
        // An empty name, as from "<>" or "< x", is taken as a closing tag, and its name is not
        // checked.
        if (name.isEmpty() || name.startsWith('/')) {
            if (open.isEmpty())
                break; // a stray closing tag ends the document
            // The closing name must match the open element, ignoring ASCII case.
            if (!name.isEmpty() && !sameName(QByteArrayView(name).sliced(1), open.last()->name))
                invalidFormat();
            open.removeLast();
            // Closing the outermost element ends parsing; any later bytes are left unread.
            if (open.isEmpty())
                break;
            continue;
        }
        TktXMLItem* item;
        if (!rootRead) {
            item = &root_;
            rootRead = true;
        } else if (open.isEmpty()) {
            // A second top-level element stops reading without an error; consumed() then counts
            // that tag too.
            break; // only one outermost element
        } else {
            item = open.last()->add();
        }
        bool empty = false;
        // Both forms of an empty element are accepted: the name "a/" from "<a/>", and attributes
        // ending in '/' from "<a x="1"/>".
        if (name.endsWith('/')) {
            name.chop(1);
            empty = true;
        } else if (attributes.endsWith('/')) {
            attributes.chop(1);
            empty = true;
        }
        item->name = name;
        item->setText(attributes);
        if (!empty) {
            // The check runs before the push, so at most maxDepth elements are open at once.
            if (open.size() >= maxDepth)
                throw Exception(QStringLiteral("Invalid file format: elements nested too deep"));
            open.append(item);
        } else if (open.isEmpty()) {
            // An empty root element is the whole document.
            break;
        }
    }
    return reader.consumed();
}

void TktXMLDocument::loadFromBytes(const QByteArray& bytes) {
    parse(bytes);
}

QByteArray TktXMLDocument::saveToBytes() const {
    // The declaration names no encoding; attribute bytes are written as stored.
    QByteArray out("<?xml version=\"1.0\"?>");
    if (autoIndent)
        out.append("\r\n");
    writeItem(root_, autoIndent, 0, out);
    return out;
}

void TktXMLDocument::loadFromStream(QIODevice& stream) {
    const qint64 start = stream.pos();
    // The whole rest of the stream is read first.
    const QByteArray bytes = ReadRest(stream);
    const qsizetype used = parse(bytes);
    // A seekable stream is moved back to just past the document, so data after it can still be
    // read; a sequential stream cannot seek and stays where ReadRest left it.
    if (!stream.isSequential())
        stream.seek(start + used);
}

void TktXMLDocument::saveToStream(QIODevice& stream) const {
    const QByteArray bytes = saveToBytes();
    // A short write counts as a failure, just like an error.
    if (stream.write(bytes) != bytes.size())
        throw FileError(stream.errorString());
}

void TktXMLDocument::loadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    loadFromStream(file);
}

void TktXMLDocument::saveToFile(const QString& path) const {
    SaveFileAtomically(path, [this](QIODevice& file) { saveToStream(file); });
}

} // namespace bw::script
