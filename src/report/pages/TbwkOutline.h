#pragma once

#include "core/PropertyRegistry.h"

#include <QString>

namespace bw::report {

class TbwkXMLItem;

// One entry of the outline as readers see it.
struct TbwkOutlineEntry {
    QString Text;
    int Page = 0; // 0-based page index
    int Top = 0;  // pixels from the top of the page
};

// The table of contents of prepared pages: nested "item" elements (attributes text, page, top)
// under an "outline" element, walked with a cursor.
class TbwkCustomOutline : public bw::Persistent {
    BW_DECLARE_CLASS

public:
    virtual int Count() const = 0;
    // Appends a child item to the current one on the page being written; it becomes current.
    virtual void AddItem(const QString& text, int top) = 0;
    // Makes the index-th child of the current item current.
    virtual void LevelInto(int index) = 0;
    virtual void LevelRoot() = 0;
    virtual void LevelUp() = 0;
    // The index-th child of the current item; page and top stay as given when the attribute
    // is empty.
    virtual void GetItem(int index, QString& text, int& page, int& top) const = 0;
    // Keep-together support: when from has a next sibling, that sibling's subtree moves to the
    // next page, its first item to newTop.
    virtual void MoveItems(TbwkXMLItem* from, int newTop) = 0;
    // The last child of the current item, or none.
    virtual TbwkXMLItem* CurrentMark() const = 0;
};

class TbwkOutline : public TbwkCustomOutline {
    BW_DECLARE_CLASS

public:
    // root: the "outline" element; pageCursor tells the page new items point to, and curY the
    // position being written (for items added without a position, as scripts add them).
    TbwkOutline(TbwkXMLItem* root, const int* pageCursor, const double* curY = nullptr);
    ~TbwkOutline() override;

    // An item at the position being written, rounded.
    void AddItem(const QString& text);
    using TbwkCustomOutline::AddItem;

    int Count() const override;
    void AddItem(const QString& text, int top) override;
    void LevelInto(int index) override;
    void LevelRoot() override;
    void LevelUp() override;
    void GetItem(int index, QString& text, int& page, int& top) const override;
    void MoveItems(TbwkXMLItem* from, int newTop) override;
    TbwkXMLItem* CurrentMark() const override;

    TbwkOutlineEntry Item(int index) const;
    TbwkXMLItem* Root() const { return root_; }
    TbwkXMLItem* CurrentItem() const { return current_; }
    // After the document was cleared or reloaded: the new "outline" element, made current.
    void Reset(TbwkXMLItem* root);

private:
    TbwkXMLItem* root_;
    TbwkXMLItem* current_;
    const int* pageCursor_;
    const double* curY_;
};

} // namespace bw::report
