#pragma once

#include "core/Persistent.h"
#include "core/PropertyRegistry.h"

#include <QList>
#include <cstdint>
#include <memory>
#include <vector>

namespace bw::script {

// TList: an ordered list of objects, kept as handles (a freed object stays in the list as a dead
// handle, which scripts get a clean error for when they use it).
class TktList : public Persistent {
    BW_DECLARE_CLASS

public:
    QList<uint32_t> items;
};

class TktCollection;

// TCollectionItem: an item that its collection owns.
class TktCollectionItem : public Persistent {
    BW_DECLARE_CLASS

public:
    TktCollection* collection = nullptr;
};

// TCollection: owns its items and frees them with itself or on Clear. Host collections that
// keep their items elsewhere (a report's variables) derive from it and serve their own.
class TktCollection : public Persistent {
    BW_DECLARE_CLASS

public:
    virtual int count() const { return int(items_.size()); }
    // Raises "List index out of bounds" for an index outside 0 .. count - 1.
    virtual Persistent* item(int index) const;
    virtual void clear() { items_.clear(); }
    TktCollectionItem* add(std::unique_ptr<TktCollectionItem> item);

private:
    std::vector<std::unique_ptr<TktCollectionItem>> items_;
};

} // namespace bw::script
