#pragma once

#include "core/Ref.h"

#include <QString>

namespace bw::report {

class TbwkComponent;
class TbwkDataSet;

// The data source a report object is bound to (pages and data bands walk it, views show one of
// its fields): held by reference, so a source being freed unbinds the object, and kept by name,
// so a name no source answers to yet stays for saving and binds when the source appears.
class TbwkDataSourceLink {
public:
    // owner is the object the link belongs to; its report resolves names.
    explicit TbwkDataSourceLink(const TbwkComponent* owner);
    TbwkDataSourceLink(const TbwkDataSourceLink&) = delete;
    TbwkDataSourceLink& operator=(const TbwkDataSourceLink&) = delete;

    TbwkDataSet* get() const;
    // Binds a source (none unbinds); the name becomes the source's user name.
    void set(TbwkDataSet* source);
    // The bound source's user name, else the name last set.
    QString name() const;
    // Keeps the name and binds the source of that name: through the report the object belongs
    // to, which knows whether the global list or its own entries count. Through the global list
    // a name nobody answers to keeps the source bound before; through the report's entries it
    // leaves none. Without a report the source bound before stays.
    void setName(const QString& name);

private:
    const TbwkComponent* owner_;
    Ref<TbwkComponent> source_;
    QString name_;
};

} // namespace bw::report
