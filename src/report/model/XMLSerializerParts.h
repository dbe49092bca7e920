#pragma once

#include "core/PropData.h"
#include "core/PropertyRegistry.h"
#include "report/model/ReportClassFlags.h"
#include "report/model/TbwkComponent.h"

#include <QByteArray>
#include <vector>

// What the serializer's writing and reading share; not part of its interface.
namespace bw::report::serializer {

// An object whose text (ObjectText) is written as its "Text" attribute.
inline bool isTextObject(const Persistent* object) {
    return object->classInfo()->HasFlag(kClassTextObject) &&
           dynamic_cast<const TbwkComponent*>(object);
}

// Collects what an object declares in DefineProperties.
class DefinedProperties : public PropDataFiler {
public:
    struct Entry {
        QByteArray name;
        Reader read;
        Writer write;
        bool hasData;
    };
    std::vector<Entry> entries;
    void defineProperty(const QByteArray& name, Reader read, Writer write, bool hasData) override {
        entries.push_back({name, std::move(read), std::move(write), hasData});
    }
    const Entry* find(const QByteArray& name) const {
        for (const Entry& e : entries)
            if (e.name.compare(name, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    }
};

} // namespace bw::report::serializer
