/*
 * Binds a report's data-source entries to sources. An entry holds a reference to a source and a
 * name: SetDataSetName resolves the name through the report's FindDataSource, and SetDataSet
 * records the source's user name. When the entry's reference fires its cleared callback, the entry
 * removes itself from its owning collection, which destroys it. The collection passes BeginRun,
 * EndRun and OpenAll only to entries whose source is a TbwkDataSet.
 */
#include "report/model/TbwkDataSetItems.h"

#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkReport.h"

namespace bw::report {

// UserName is read through the property registry, so any component that publishes a string
// UserName gets its name here; an empty UserName falls back to the component name.
QString DataSourceUserName(const bw::Component* source) {
    if (!source)
        return QString();
    const PropertyInfo* p = source->classInfo()->FindProperty(u"UserName");
    if (p && p->Kind == PropertyKind::String) {
        const QString name = p->Read(source).text();
        if (!name.isEmpty())
            return name;
    }
    return source->Name();
}

const ClassInfo& TbwkDataSetItem::staticClassInfo() {
    using T = TbwkDataSetItem;
    // DataSet is written for the designer and for readers of the file, but read back through
    // DataSetName: sources are found by their user name, and a source the host has not
    // created leaves the entry unbound instead of costing a load error.
    static const ClassInfo info =
        ClassBuilder<T>("TbwkDataSetItem", &Persistent::staticClassInfo())
            .creatable()
            .reference<TbwkComponent>("DataSet", &T::DataSet, nullptr, "TbwkDataSet")
            .string("DataSetName", &T::DataSetName, &T::SetDataSetName)
            .build();
    return info;
}

TbwkDataSetItem::TbwkDataSetItem(TbwkDataSetItems* collection) : collection_(collection) {
    // The collection owns its entries by unique_ptr, so Remove destroys this entry inside the
    // callback; an entry without a collection is not removed.
    dataSet_.onCleared([this] {
        if (collection_)
            collection_->Remove(this); // frees this entry
    });
}

// Setting a null source keeps the previous name, so the unbound entry is still known by it.
void TbwkDataSetItem::SetDataSet(TbwkComponent* source) {
    dataSet_ = source;
    if (source)
        name_ = DataSourceUserName(source);
}

QString TbwkDataSetItem::DataSetName() const {
    return dataSet_ ? DataSourceUserName(dataSet_) : name_;
}

// The name is stored first, so it reads back from DataSetName while unbound; when the lookup finds
// nothing, any earlier binding is left as it was.
void TbwkDataSetItem::SetDataSetName(const QString& name) {
    name_ = name;
    if (name.isEmpty()) {
        dataSet_ = nullptr;
        return;
    }
    if (collection_ && collection_->Report())
        if (TbwkComponent* source = collection_->Report()->FindDataSource(name, this))
            SetDataSet(source); // keeps the source's own spelling of the name
}

TbwkDataSetItem* TbwkDataSetItems::Add() {
    items_.push_back(std::make_unique<TbwkDataSetItem>(this));
    return items_.back().get();
}

// An index out of range is ignored.
void TbwkDataSetItems::Delete(int index) {
    if (index >= 0 && index < Count())
        items_.erase(items_.begin() + index);
}

void TbwkDataSetItems::Remove(const TbwkDataSetItem* item) {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) {
            items_.erase(items_.begin() + qsizetype(i));
            return;
        }
}

// A null source finds nothing, even when unbound entries exist.
TbwkDataSetItem* TbwkDataSetItems::Find(const TbwkComponent* source) const {
    for (const auto& item : items_)
        if (source && item->DataSet() == source)
            return item.get();
    return nullptr;
}

// The served report is set before BeginRun, so the source's BeginRun can already see it.
void TbwkDataSetItems::BeginRun() {
    for (const auto& item : items_)
        if (auto* source = dynamic_cast<TbwkDataSet*>(item->DataSet())) {
            source->SetServedReport(report_);
            source->BeginRun();
        }
}

void TbwkDataSetItems::EndRun() {
    for (const auto& item : items_)
        if (auto* source = dynamic_cast<TbwkDataSet*>(item->DataSet()))
            source->EndRun();
}

void TbwkDataSetItems::OpenAll() {
    for (const auto& item : items_)
        if (auto* source = dynamic_cast<TbwkDataSet*>(item->DataSet()))
            source->Open();
}

// Compares each entry's current name, so a bound entry matches its source's present UserName.
TbwkDataSetItem* TbwkDataSetItems::FindByName(const QString& name) const {
    for (const auto& item : items_)
        if (bw::Component::SameName(item->DataSetName(), name))
            return item.get();
    return nullptr;
}

} // namespace bw::report
