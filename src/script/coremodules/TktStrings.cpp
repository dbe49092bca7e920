/*
 * Implements the script string lists. A TStrings keeps two parallel lists, lines_ and objects_.
 * Every mutation changes both together and then calls changed(), so onChange listeners see each
 * edit. Line comparisons decode both sides from code page 936 and compare them case-insensitively.
 * TStringList overrides add, insert, put and indexOf to keep a sorted list in order through a
 * binary search (find), and its Duplicates setting decides what happens to an equal line. The bulk
 * setters clear both lists and rebuild them through add, so a sorted list re-sorts and filters
 * duplicates while loading.
 */
#include "script/coremodules/TktStrings.h"

#include "core/TextCodec.h"
#include "script/coremodules/TktModuleSupport.h"

#include <algorithm>
#include <numeric>

namespace bw::script {

using modules::checkListIndex;

// Registers TStrings for scripts; unlike TStringList it is not marked creatable.
const ClassInfo& TktStrings::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktStrings>("TStrings", &Persistent::staticClassInfo()).build();
    return info;
}

// The Duplicates names follow the order of the Duplicates enum, so the script value 0 is
// dupIgnore, 1 is dupAccept and 2 is dupError.
const ClassInfo& TktStringList::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktStringList>("TStringList", &TktStrings::staticClassInfo())
            .creatable()
            .enumeration("Duplicates", "TDuplicates", {"dupIgnore", "dupAccept", "dupError"},
                         &TktStringList::duplicates, &TktStringList::setDuplicates)
            .boolean("Sorted", &TktStringList::sorted, &TktStringList::setSorted)
            .build();
    return info;
}

// Both sides are decoded to Unicode first, so letters compare case-insensitively and multi-byte
// characters compare as characters rather than byte by byte. The result is negative, zero or
// positive, as with QString::compare.
int TktStrings::compareText(const QByteArray& a, const QByteArray& b) {
    return QString::compare(codec::decode936(a), codec::decode936(b), Qt::CaseInsensitive);
}

const QByteArray& TktStrings::at(qsizetype index) const {
    checkListIndex(index, lines_.size());
    return lines_[index];
}

// Replaces only the line; the object at that index is kept.
void TktStrings::put(qsizetype index, const QByteArray& line) {
    checkListIndex(index, lines_.size());
    lines_[index] = line;
    changed();
}

uint32_t TktStrings::objectAt(qsizetype index) const {
    checkListIndex(index, lines_.size());
    return objects_[index];
}

void TktStrings::putObject(qsizetype index, uint32_t handle) {
    checkListIndex(index, lines_.size());
    objects_[index] = handle;
    changed();
}

// No index check and no changed(): callers check the index and notify. This lets a sorted add
// insert at the position find() computed.
void TktStrings::insertRaw(qsizetype index, const QByteArray& line, uint32_t object) {
    lines_.insert(index, line);
    objects_.insert(index, object);
}

// The new line's index is the old count, e.g. 3 for a list of three lines.
qsizetype TktStrings::add(const QByteArray& line, uint32_t object) {
    const qsizetype index = lines_.size();
    insertRaw(index, line, object);
    changed();
    return index;
}

void TktStrings::insert(qsizetype index, const QByteArray& line, uint32_t object) {
    // Inserting right after the last line appends.
    if (index != lines_.size())
        checkListIndex(index, lines_.size());
    insertRaw(index, line, object);
    changed();
}

// The line and its object are removed at the same index, so the two lists stay parallel.
void TktStrings::remove(qsizetype index) {
    checkListIndex(index, lines_.size());
    lines_.removeAt(index);
    objects_.removeAt(index);
    changed();
}

void TktStrings::clear() {
    // Clearing an empty list sends no change notification.
    if (lines_.isEmpty())
        return;
    lines_.clear();
    objects_.clear();
    changed();
}

// Equal from and to return before the index checks, so move(7, 7) on a short list raises nothing.
// QList::move puts the line from index from at index to, e.g. move(0, 2) on a,b,c gives b,c,a; the
// object moves with its line.
void TktStrings::move(qsizetype from, qsizetype to) {
    if (from == to)
        return;
    checkListIndex(from, lines_.size());
    checkListIndex(to, lines_.size());
    lines_.move(from, to);
    objects_.move(from, to);
    changed();
}

// A linear scan that returns the first line equal under compareText, so "ABC" finds "abc"; -1 when
// there is none.
qsizetype TktStrings::indexOf(const QByteArray& line) const {
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (compareText(lines_[i], line) == 0)
            return i;
    return -1;
}

// Only lines holding '=' have a name. The name is the text before the first '=', compared
// case-insensitively: "Key=1" matches "key", and "a=b=c" has the name "a".
qsizetype TktStrings::indexOfName(const QByteArray& name) const {
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const qsizetype eq = lines_[i].indexOf('=');
        if (eq >= 0 && compareText(lines_[i].left(eq), name) == 0)
            return i;
    }
    return -1;
}

// The first line holding that handle, or -1.
qsizetype TktStrings::indexOfObject(uint32_t handle) const {
    return objects_.indexOf(handle);
}

QByteArray TktStrings::nameAt(qsizetype index) const {
    const QByteArray& line = at(index);
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? QByteArray() : line.left(eq);
}

// indexOfName only returns lines that hold '=', so the value is everything after the first '='.
// For example, "a=b=c" gives "b=c". An unknown name gives an empty value, and so does "a=".
QByteArray TktStrings::value(const QByteArray& name) const {
    const qsizetype i = indexOfName(name);
    return i < 0 ? QByteArray() : lines_[i].mid(lines_[i].indexOf('=') + 1);
}

// Goes through the virtual add and put. On a sorted TStringList a new pair is therefore inserted
// in order, and replacing an existing pair raises the sorted-list error.
void TktStrings::setValue(const QByteArray& name, const QByteArray& value) {
    const qsizetype i = indexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            remove(i);
    } else if (i < 0) {
        add(name + '=' + value);
    } else {
        put(i, name + '=' + value);
    }
}

// Every line ends with CR LF, the last one included: ["a","b"] gives "a\r\nb\r\n", and an empty
// list gives empty text.
QByteArray TktStrings::text() const {
    QByteArray out;
    for (const QByteArray& line : lines_)
        out += line + "\r\n";
    return out;
}

// Each line ends at CR, LF or CR LF, and a final break adds no empty line: "a\r\n\nb" gives a, "",
// b, and "a\r\n" gives only a. LF followed by CR counts as two breaks. Lines go through add, so a
// sorted list orders them.
void TktStrings::setText(const QByteArray& text) {
    lines_.clear();
    objects_.clear();
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        add(text.mid(start, end - start));
        if (end < text.size() && text[end] == '\r')
            ++end;
        if (end < text.size() && text[end] == '\n')
            ++end;
        start = end;
    }
    changed();
}

// An entry is quoted when it is empty or holds a control byte, blank, quote or comma; inner quotes
// are doubled. Lines a, b c and say "hi" give a,"b c","say ""hi""", and a single empty line gives
// "". The uchar cast makes bytes 128 and up count as non-blank.
QByteArray TktStrings::commaText() const {
    QByteArray out;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QByteArray& line = lines_[i];
        const bool quote = line.isEmpty() || std::any_of(line.begin(), line.end(), [](char c) {
                               return uchar(c) <= ' ' || c == '"' || c == ',';
                           });
        if (i > 0)
            out += ',';
        if (quote)
            out += '"' + QByteArray(line).replace("\"", "\"\"") + '"';
        else
            out += line;
    }
    return out;
}

void TktStrings::setCommaText(const QByteArray& text) {
    lines_.clear();
    objects_.clear();
    // Entries are separated by commas or blanks; a quoted entry may hold both ("" is a quote).
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && uchar(text[i]) <= ' ' && text[i] != '\0')
            ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        QByteArray entry;
        // Inside quotes, a doubled quote yields one quote character and the next single quote ends
        // the entry. An unterminated quote takes the rest of the text.
        if (text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        entry += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text[i++];
            }
        } else {
            while (i < text.size() && uchar(text[i]) > ' ' && text[i] != ',')
                entry += text[i++];
        }
        add(entry);
        skipBlanks();
        // A trailing comma adds one empty last entry: a, "b c", gives a, b c and "". Blanks also
        // split unquoted entries, so a b gives a and b.
        if (i < text.size() && text[i] == ',') {
            ++i;
            skipBlanks();
            if (i >= text.size())
                add(QByteArray());
        }
    }
    changed();
}

QStringList TktStrings::unicodeLines() const {
    QStringList out;
    out.reserve(lines_.size());
    for (const QByteArray& line : lines_)
        out.append(codec::decode936(line));
    return out;
}

// Each line is encoded to code page 936 and added, so a sorted list orders and filters the lines.
void TktStrings::setUnicodeLines(const QStringList& lines) {
    lines_.clear();
    objects_.clear();
    for (const QString& line : lines)
        add(codec::encode936(line));
    changed();
}

// Copying from itself returns early, because clearing first would also empty the source. Lines
// keep their objects, and because they go through add, a sorted target re-sorts them.
void TktStrings::assign(const TktStrings& source) {
    if (&source == this)
        return;
    lines_.clear();
    objects_.clear();
    for (qsizetype i = 0; i < source.count(); ++i)
        add(source.lines_[i], source.objects_[i]);
    changed();
}

// A sorted list refuses in-place replacement, since a new line could break the order; insert is
// refused for the same reason.
void TktStringList::put(qsizetype index, const QByteArray& line) {
    if (sorted_)
        throw TktRuntimeError(QStringLiteral("Operation not allowed on sorted list"));
    TktStrings::put(index, line);
}

// An unsorted list appends. For a sorted list, find gives the match or the insertion point.
// dupIgnore returns the existing index without changing anything or notifying, dupError raises,
// and dupAccept inserts the new line before the existing equal lines.
qsizetype TktStringList::add(const QByteArray& line, uint32_t object) {
    if (!sorted_)
        return TktStrings::add(line, object);
    qsizetype index = 0;
    if (find(line, index)) {
        if (duplicates_ == dupIgnore)
            return index;
        if (duplicates_ == dupError)
            throw TktRuntimeError(QStringLiteral("String list does not allow duplicates"));
    }
    insertRaw(index, line, object);
    changed();
    return index;
}

void TktStringList::insert(qsizetype index, const QByteArray& line, uint32_t object) {
    if (sorted_)
        throw TktRuntimeError(QStringLiteral("Operation not allowed on sorted list"));
    TktStrings::insert(index, line, object);
}

// A sorted list uses the binary search. With dupAccept the result is the first of several equal
// lines; otherwise it is whichever equal line the search meets.
qsizetype TktStringList::indexOf(const QByteArray& line) const {
    if (!sorted_)
        return TktStrings::indexOf(line);
    qsizetype index = 0;
    return find(line, index) ? index : -1;
}

bool TktStringList::find(const QByteArray& line, qsizetype& index) const {
    if (!sorted_) {
        index = TktStrings::indexOf(line);
        return index >= 0;
    }
    // A lower-bound search: when a line compares equal or greater, high drops below mid, so low
    // ends at the first line not less than line. Searching "bb" in a,b,c: mid 1 ("b" < "bb") sets
    // low to 2, mid 2 ("c") sets high to 1, so the result is index 2, not found, which is where
    // "bb" would go.
    qsizetype low = 0, high = lines_.size() - 1;
    bool found = false;
    while (low <= high) {
        const qsizetype mid = (low + high) / 2;
        const int c = compareText(lines_[mid], line);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                // Without dupAccept the search stops at the match: low becomes mid and high is
                // mid-1, so "b" in a,b,c gives index 1.
                if (duplicates_ != dupAccept)
                    low = mid;
            }
        }
    }
    index = low;
    return found;
}

// Sorts a permutation of indexes with stable_sort, so equal lines keep their relative order and
// each object follows its line. The rebuilt lists then replace the old ones.
void TktStringList::sort() {
    std::vector<qsizetype> order(size_t(lines_.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
        return compareText(lines_[a], lines_[b]) < 0;
    });
    QList<QByteArray> lines;
    QList<uint32_t> objects;
    for (const qsizetype i : order) {
        lines.append(lines_[i]);
        objects.append(objects_[i]);
    }
    lines_ = std::move(lines);
    objects_ = std::move(objects);
    changed();
}

// Turning Sorted on sorts once, and existing duplicates stay whatever the Duplicates setting is.
// Turning it off leaves the order as it is.
void TktStringList::setSorted(bool sorted) {
    if (sorted && !sorted_)
        sort();
    sorted_ = sorted;
}

} // namespace bw::script
