/*
 * Keeps the outline as "item" elements nested under an "outline" XML element and walks them with
 * current_, a cursor that starts at the root. AddItem appends a child to the current item and
 * makes it current, so items nest until LevelUp or LevelRoot moves the cursor back. Texts are
 * stored through encode936 and read through decode936. The page comes from the caller's page
 * cursor, and the top comes from the caller or the rounded position being written. MoveItems
 * shifts a following sibling's whole subtree one page on for keep-together.
 */
#include "report/pages/TbwkOutline.h"

#include "core/Numbers.h"
#include "core/TextCodec.h"
#include "report/persist/XMLItem.h"

namespace bw::report {

namespace {

QByteArray number(int value) {
    return QByteArray::number(value);
}

// Every item of the subtree moves one page on and by the same top correction. Example: a sibling
// at top 700 moved to newTop 20 gets correction -680, so its child at 740 lands at 60.
void shiftSubtree(TbwkXMLItem& item, int correction) {
    item.SetProp("page", number(item.IntProp("page", 0) + 1));
    item.SetProp("top", number(item.IntProp("top", 0) + correction));
    for (int i = 0; i < item.Count(); ++i)
        shiftSubtree(*item.Items(i), correction);
}

} // namespace

// Registers the class under its name with Persistent as base, built once on first use.
const ClassInfo& TbwkCustomOutline::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkCustomOutline>("TbwkCustomOutline", &Persistent::staticClassInfo())
            .build();
    return info;
}

// Registered with TbwkCustomOutline as base.
const ClassInfo& TbwkOutline::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkOutline>("TbwkOutline", &TbwkCustomOutline::staticClassInfo()).build();
    return info;
}

TbwkOutline::TbwkOutline(TbwkXMLItem* root, const int* pageCursor, const double* curY)
    : root_(root), current_(root), pageCursor_(pageCursor), curY_(curY) {}

TbwkOutline::~TbwkOutline() {
    releaseReferences();
}

void TbwkOutline::AddItem(const QString& text) {
    // Without a position pointer the item gets top 0; otherwise the current position is rounded
    // with roundHalfEven.
    AddItem(text, curY_ ? int(bw::numbers::roundHalfEven(*curY_)) : 0);
}

void TbwkOutline::Reset(TbwkXMLItem* root) {
    root_ = current_ = root;
}

int TbwkOutline::Count() const {
    return current_ ? current_->Count() : 0;
}

void TbwkOutline::AddItem(const QString& text, int top) {
    // The new item is appended to the current item, which must exist.
    TbwkXMLItem* item = current_->Add();
    item->Name = "item";
    item->SetProp("text", codec::encode936(text));
    // Without a page cursor the item points to page 0.
    item->SetProp("page", number(pageCursor_ ? *pageCursor_ : 0));
    item->SetProp("top", number(top));
    current_ = item;
}

void TbwkOutline::LevelInto(int index) {
    // Out-of-range indexes or no current item leave the cursor where it is.
    if (current_ && index >= 0 && index < current_->Count())
        current_ = current_->Items(index);
}

void TbwkOutline::LevelRoot() {
    current_ = root_;
}

void TbwkOutline::LevelUp() {
    // Never rises above the root, even when the root element has a parent of its own.
    if (current_ != root_ && current_->Parent())
        current_ = current_->Parent();
}

void TbwkOutline::GetItem(int index, QString& text, int& page, int& top) const {
    // On a bad index text, page and top keep what the caller passed in.
    if (!current_ || index < 0 || index >= current_->Count())
        return;
    const TbwkXMLItem& item = *current_->Items(index);
    text = codec::decode936(item.Prop("text"));
    // The caller's values act as defaults for attributes that are missing or empty.
    page = item.IntProp("page", page);
    top = item.IntProp("top", top);
}

TbwkOutlineEntry TbwkOutline::Item(int index) const {
    TbwkOutlineEntry entry;
    // Entry fields start empty or 0, so a bad index yields an empty entry on page 0 at top 0.
    GetItem(index, entry.Text, entry.Page, entry.Top);
    return entry;
}

void TbwkOutline::MoveItems(TbwkXMLItem* from, int newTop) {
    if (!from || !from->Parent())
        return;
    TbwkXMLItem* parent = from->Parent();
    // IndexOf gives -1 when from is not found, making next 0, which the check below rejects along
    // with a missing next sibling.
    const int next = parent->IndexOf(from) + 1;
    if (next <= 0 || next >= parent->Count())
        return;
    TbwkXMLItem& sibling = *parent->Items(next);
    // The correction is taken from the sibling itself, so the sibling lands exactly at newTop and
    // its descendants keep their distance to it.
    shiftSubtree(sibling, newTop - sibling.IntProp("top", 0));
}

TbwkXMLItem* TbwkOutline::CurrentMark() const {
    // The item most recently appended under the current one, which is what keep-together passes
    // back to MoveItems.
    return current_ && current_->Count() > 0 ? current_->Items(current_->Count() - 1) : nullptr;
}

} // namespace bw::report
