#pragma once

#include "core/Persistent.h"
#include "core/PropertyRegistry.h"
#include "core/Ref.h"
#include "script/TktXMLDocument.h"

#include <memory>
#include <unordered_map>

namespace bw::script {

class TktXMLTree;

// TktXMLItem as scripts see it: one element of a tree that a TktXMLDocument object or a
// standalone item owns. An element freed meanwhile (its tree was cleared or reloaded) raises
// "The XML item has been freed" instead of being touched.
class TktXMLItemObject : public Persistent {
    BW_DECLARE_CLASS

public:
    // A standalone item, owning its own tree.
    TktXMLItemObject();
    ~TktXMLItemObject() override;

    TktXMLItem& item();
    // The object of another element of the same tree (made on first use, kept by the tree).
    TktXMLItemObject* objectOf(TktXMLItem* element);
    // Adds (index -1) or inserts the other object's element as a child, taking it from where it
    // was; the objects of its subtree move along. A document's root, and an element into its own
    // subtree, are refused.
    void adopt(TktXMLItemObject& child, int index);
    // The tree this element belongs to; raises when its owner was freed.
    TktXMLTree& tree() const;

    int data = 0;

private:
    friend class TktXMLTree;
    explicit TktXMLItemObject(TktXMLItem* element, Persistent& treeOwner);

    // A standalone item's own element and tree, until it joins another tree.
    std::unique_ptr<TktXMLItem> ownElement_;
    std::unique_ptr<TktXMLTree> ownTree_;
    Ref<Persistent> treeOwner_;
    TktXMLItem* element_ = nullptr;
};

// TktXMLDocument as scripts see it.
class TktXMLDocumentObject : public Persistent {
    BW_DECLARE_CLASS

public:
    TktXMLDocumentObject();
    ~TktXMLDocumentObject() override;
    TktXMLDocument& document();
    TktXMLItemObject* root();
    TktXMLTree& tree() { return *tree_; }

private:
    TktXMLDocument document_;
    std::unique_ptr<TktXMLTree> tree_;
};

// The element objects of one tree, by element; the tree's owner (a document object or a
// standalone item object) keeps it.
class TktXMLTree {
public:
    TktXMLTree(Persistent& owner, TktXMLItem& root) : owner_(owner), root_(&root) {}
    Persistent& owner() const { return owner_; }
    TktXMLItem& root() const { return *root_; }
    bool contains(const TktXMLItem* element) const;
    TktXMLItemObject* objectOf(TktXMLItem* element);
    // Forgets the objects of elements no longer in the tree (after a clear or a load).
    void prune();
    // Hands the objects of element's subtree (element included) over to another tree.
    void moveObjects(const TktXMLItem* element, TktXMLTree& to);

private:
    Persistent& owner_;
    TktXMLItem* root_;
    std::unordered_map<TktXMLItem*, std::unique_ptr<TktXMLItemObject>> objects_;
};

} // namespace bw::script
