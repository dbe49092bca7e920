/*
 * Registers the script class info for TList, TCollectionItem and TCollection, and gives the owning
 * collection indexed access and insertion. The collection holds its items in unique_ptrs, so they
 * are freed with it or on clear.
 */
#include "script/coremodules/TktLists.h"

#include "script/coremodules/TktModuleSupport.h"

namespace bw::script {

const ClassInfo& TktList::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktList>("TList", &Persistent::staticClassInfo()).creatable().build();
    return info;
}

const ClassInfo& TktCollectionItem::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktCollectionItem>("TCollectionItem", &Persistent::staticClassInfo()).build();
    return info;
}

const ClassInfo& TktCollection::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktCollection>("TCollection", &Persistent::staticClassInfo())
            .creatable()
            .build();
    return info;
}

Persistent* TktCollection::item(int index) const {
    modules::checkListIndex(index, qsizetype(items_.size()));
    return items_[size_t(index)].get();
}

TktCollectionItem* TktCollection::add(std::unique_ptr<TktCollectionItem> item) {
    // The back pointer is set before the move, because item is empty afterwards.
    item->collection = this;
    items_.push_back(std::move(item));
    return items_.back().get();
}

} // namespace bw::script
