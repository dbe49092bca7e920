/*
 * Keeps a tree of XML elements in which each item owns its children through raw pointers in items_
 * and points back through parent_. Every attach therefore goes through Add or AddItem, and every
 * removal goes through detach or deleteChildren, so both sides stay in step. Children are looked
 * up by name ignoring ASCII letter case. Prop, IntProp and SetProp read and edit single attributes
 * inside the escaped attribute text, which findXMLAttribute locates.
 */
#include "report/persist/XMLItem.h"

#include "report/persist/XMLEscape.h"

#include <QtGlobal>
#include <algorithm>

namespace bw::report {

namespace {

// Folds only ASCII a to z; every other byte, including those of multi-byte UTF-8 sequences, must
// match exactly.
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

} // namespace

qsizetype findXMLAttribute(QByteArrayView text, QByteArrayView name) {
    const qsizetype n = name.size();
    if (n == 0)
        return -1;
    // The bound p + n + 2 keeps the '=' and the quote inside the text. Example: in xw="1" w="2"
    // with name w, p = 1 is skipped because an 'x' precedes it, and p = 7 matches.
    for (qsizetype p = 0; p + n + 2 <= text.size(); ++p) {
        if (p > 0 && text[p - 1] != ' ')
            continue;
        if (text[p + n] == '=' && text[p + n + 1] == '"' &&
            equalsIgnoringCase(text.sliced(p, n), name))
            return p;
    }
    return -1;
}

TbwkXMLItem::~TbwkXMLItem() {
    deleteChildren();
    if (parent_)
        parent_->detach(this);
}

void TbwkXMLItem::deleteChildren() {
    // Iterative, so that a very deep tree cannot exhaust the stack when it is freed.
    std::vector<TbwkXMLItem*> pending;
    pending.swap(items_);
    while (!pending.empty()) {
        TbwkXMLItem* item = pending.back();
        pending.pop_back();
        // A child's own children move into pending and its list is cleared, so its destructor
        // finds nothing left to free. Clearing parent_ keeps that destructor from calling detach
        // on a parent whose list is already empty.
        pending.insert(pending.end(), item->items_.begin(), item->items_.end());
        item->items_.clear();
        item->parent_ = nullptr;
        delete item;
    }
}

void TbwkXMLItem::detach(TbwkXMLItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it != items_.end())
        items_.erase(it);
    item->parent_ = nullptr;
}

void TbwkXMLItem::Clear() {
    deleteChildren();
    reloadStream_ = nullptr;
    if (Unloadable)
        Loaded = false;
}

TbwkXMLItem* TbwkXMLItem::Add() {
    auto* item = new TbwkXMLItem;
    item->parent_ = this;
    items_.push_back(item);
    return item;
}

void TbwkXMLItem::AddItem(TbwkXMLItem* item) {
    if (!item || item == this)
        return;
    if (item->parent_)
        item->parent_->detach(item);
    item->parent_ = this;
    items_.push_back(item);
}

void TbwkXMLItem::InsertItem(int index, TbwkXMLItem* item) {
    AddItem(item);
    if (!item || item == this)
        return;
    // AddItem has appended the item last, detaching it first from any earlier parent, this one
    // included. rotate then moves it to the clamped index. Example: with three children, index 1
    // gives four entries and the item becomes entry 1; index 10 clamps to 3 and leaves it at the
    // end.
    const auto last = items_.end() - 1;
    const auto target =
        items_.begin() + std::clamp<qsizetype>(index, 0, qsizetype(items_.size()) - 1);
    std::rotate(target, last, items_.end());
}

int TbwkXMLItem::Find(QByteArrayView name) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (equalsIgnoringCase(items_[i]->Name, name))
            return int(i);
    }
    return -1;
}

TbwkXMLItem* TbwkXMLItem::FindItem(QByteArrayView name) {
    const int i = Find(name);
    if (i >= 0)
        return items_[size_t(i)];
    TbwkXMLItem* item = Add();
    item->Name = name.toByteArray();
    return item;
}

int TbwkXMLItem::IndexOf(const TbwkXMLItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

QByteArray TbwkXMLItem::Prop(QByteArrayView name) const {
    const qsizetype at = findXMLAttribute(Text, name);
    if (at < 0)
        return {};
    // Skips the name, the '=' and the opening quote; without a closing quote the value runs to the
    // end of the text. Example: Text w="10" h="20" and name H give at 7, start 10, end 12, value
    // 20.
    const qsizetype start = at + name.size() + 2;
    qsizetype end = Text.indexOf('"', start);
    if (end < 0)
        end = Text.size();
    return XMLToStr(QByteArrayView(Text).sliced(start, end - start));
}

int TbwkXMLItem::IntProp(QByteArrayView name, int fallback) const {
    bool ok = false;
    // An empty value fails toInt, so a missing attribute yields fallback.
    const int value = Prop(name).toInt(&ok);
    return ok ? value : fallback;
}

void TbwkXMLItem::SetProp(QByteArrayView name, QByteArrayView value) {
    QByteArray attribute;
    attribute.reserve(name.size() + value.size() + 3);
    attribute.append(name).append("=\"").append(StrToXML(value)).append('"');

    const qsizetype at = findXMLAttribute(Text, name);
    if (at >= 0) {
        // end + 1 takes in the closing quote, so the whole old attribute is replaced.
        qsizetype end = Text.indexOf('"', at + name.size() + 2);
        end = end < 0 ? Text.size() : end + 1;
        Text.replace(at, end - at, attribute);
        return;
    }
    // A blank separates the new attribute from existing text unless one is already there.
    if (!Text.isEmpty() && !Text.endsWith(' '))
        Text.append(' ');
    Text.append(attribute);
}

} // namespace bw::report
