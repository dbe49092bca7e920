/*
 * Gives scripts object handles for XML elements. Each tree is owned by a document object or by a
 * standalone item object. It maps its elements to item objects, which it creates on first request
 * and then keeps. An item object finds its tree through its owner, and on every item() call it
 * checks that its element is still reachable from the tree's root. adopt moves an element under
 * another element and hands the objects of its subtree to the receiving tree.
 */
#include "script/coremodules/TktXMLObjects.h"

#include "script/TktVariables.h"

namespace bw::script {

const ClassInfo& TktXMLItemObject::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktXMLItemObject>("TktXMLItem", &Persistent::staticClassInfo())
            .creatable()
            .build();
    return info;
}

const ClassInfo& TktXMLDocumentObject::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktXMLDocumentObject>("TktXMLDocument", &Persistent::staticClassInfo())
            .creatable()
            .build();
    return info;
}

namespace {
// True when ancestor is the element itself or any of its parents, found by walking the parent
// chain up to the root.
bool within(const TktXMLItem* element, const TktXMLItem* ancestor) {
    for (const TktXMLItem* e = element; e; e = e->parent())
        if (e == ancestor)
            return true;
    return false;
}

// A depth-first search from root, so item() and prune take time in proportion to the tree's size.
bool treeContains(const TktXMLItem& root, const TktXMLItem* element) {
    if (&root == element)
        return true;
    for (const TktXMLItem* child : root.items())
        if (treeContains(*child, element))
            return true;
    return false;
}

TktXMLTree* treeOf(Persistent* owner) {
    if (auto* document = dynamic_cast<TktXMLDocumentObject*>(owner))
        return &document->tree();
    if (auto* item = dynamic_cast<TktXMLItemObject*>(owner))
        return &item->tree();
    return nullptr;
}
} // namespace

// ownElement_ is declared before ownTree_, so the element exists when the tree is built over it;
// the object is its own tree owner.
TktXMLItemObject::TktXMLItemObject()
    : ownElement_(std::make_unique<TktXMLItem>()),
      ownTree_(std::make_unique<TktXMLTree>(*this, *ownElement_)), treeOwner_(this),
      element_(ownElement_.get()) {}

TktXMLItemObject::TktXMLItemObject(TktXMLItem* element, Persistent& treeOwner)
    : treeOwner_(&treeOwner), element_(element) {}

TktXMLItemObject::~TktXMLItemObject() {
    // The objects of the tree refer to this one as their owner: they go first.
    releaseReferences();
    ownTree_.reset();
}

// A standalone item uses its own tree; otherwise the tree is found through the owner, and a null
// or unrecognised owner raises.
TktXMLTree& TktXMLItemObject::tree() const {
    if (ownTree_)
        return *ownTree_;
    TktXMLTree* tree = treeOf(treeOwner_.get());
    if (!tree)
        throw TktRuntimeError(QStringLiteral("The XML item has been freed"));
    return *tree;
}

TktXMLItem& TktXMLItemObject::item() {
    if (!tree().contains(element_))
        throw TktRuntimeError(QStringLiteral("The XML item has been freed"));
    return *element_;
}

TktXMLItemObject* TktXMLItemObject::objectOf(TktXMLItem* element) {
    return element ? tree().objectOf(element) : nullptr;
}

// Both item() calls raise first if either element was freed. within refuses a target that is the
// child's element or lies inside its subtree, e.g. placing a parent under its own child. A
// parentless element without ownElement_ is a document root and is refused. When the trees differ,
// the subtree's objects move to the target tree first. A standalone child's own object is never in
// its tree's map, so its owner is changed separately. An index below 0 or past the last child
// appends.
void TktXMLItemObject::adopt(TktXMLItemObject& child, int index) {
    TktXMLItem& target = item();
    TktXMLItem& element = child.item();
    if (within(&target, &element))
        throw TktRuntimeError(QStringLiteral("An XML item cannot hold itself or its parent"));
    TktXMLTree& to = tree();
    TktXMLTree& from = child.tree();
    if (!element.parent() && !child.ownElement_)
        throw TktRuntimeError(QStringLiteral("The root of a document cannot be moved"));
    std::unique_ptr<TktXMLItem> standalone = std::move(child.ownElement_);
    if (&from != &to) {
        from.moveObjects(&element, to);
        if (standalone) {
            // The standalone item joins this tree: so do the objects of its descendants.
            child.treeOwner_ = &to.owner();
        }
    }
    if (index < 0 || index > target.count())
        target.addItem(standalone ? standalone.release() : &element);
    else
        target.insertItem(index, standalone ? standalone.release() : &element);
    if (child.ownTree_) {
        // Its tree's objects moved along above; the emptied tree goes.
        child.ownTree_.reset();
    }
}

// document_ is declared before tree_, so the document's root exists when the tree is built.
TktXMLDocumentObject::TktXMLDocumentObject()
    : tree_(std::make_unique<TktXMLTree>(*this, document_.root())) {}

TktXMLDocumentObject::~TktXMLDocumentObject() {
    releaseReferences();
    tree_.reset();
}

TktXMLDocument& TktXMLDocumentObject::document() {
    return document_;
}

TktXMLItemObject* TktXMLDocumentObject::root() {
    return tree_->objectOf(&document_.root());
}

bool TktXMLTree::contains(const TktXMLItem* element) const {
    return treeContains(*root_, element);
}

// When the owner is an item object, the object for its root element is that owner itself, so no
// second object is made for it. Every other element gets one object on first request, and later
// calls return that same object.
TktXMLItemObject* TktXMLTree::objectOf(TktXMLItem* element) {
    if (&owner_ == dynamic_cast<TktXMLItemObject*>(&owner_) && element == root_)
        return static_cast<TktXMLItemObject*>(&owner_);
    std::unique_ptr<TktXMLItemObject>& slot = objects_[element];
    if (!slot)
        slot.reset(new TktXMLItemObject(element, owner_));
    return slot.get();
}

// Each check searches the whole tree, so the cost is the number of objects times the number of
// elements.
void TktXMLTree::prune() {
    std::erase_if(objects_, [this](const auto& entry) { return !contains(entry.first); });
}

// Erasing through the returned iterator keeps the loop valid. Each moved object's treeOwner_ is
// pointed at the receiving tree's owner before the object changes maps.
void TktXMLTree::moveObjects(const TktXMLItem* element, TktXMLTree& to) {
    for (auto it = objects_.begin(); it != objects_.end();) {
        if (within(it->first, element)) {
            it->second->treeOwner_ = &to.owner();
            to.objects_[it->first] = std::move(it->second);
            it = objects_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace bw::script
