#pragma once

#include "core/PropertyRegistry.h"
#include "core/Ref.h"
#include "report/model/TbwkComponent.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace bw::report {

class TbwkReport;
class TbwkDataSetItems;

// The name under which reports and expressions refer to a data source: its published
// UserName when it has one, else its component name.
QString DataSourceUserName(const bw::Component* source);

// One entry of a report's data-source list: a data source and the name it is known by. The
// name is kept when the source is unbound, so a template keeps its entries when the host has
// not created the source (preparation then reports it).
class TbwkDataSetItem : public Persistent {
    BW_DECLARE_CLASS

public:
    explicit TbwkDataSetItem(TbwkDataSetItems* collection = nullptr);

    TbwkComponent* DataSet() const { return dataSet_; }
    // Stores the source's user name as the entry's name.
    void SetDataSet(TbwkComponent* source);
    // The bound source's current user name, or the stored name when unbound.
    QString DataSetName() const;
    // Looks the source up by name through the report (Part of the data-source lookup); an empty
    // name clears the link.
    void SetDataSetName(const QString& name);

private:
    TbwkDataSetItems* collection_;
    Ref<TbwkComponent> dataSet_;
    QString name_;
};

// The report's DataSets. A data source that is freed drops out of the list.
class TbwkDataSetItems {
public:
    explicit TbwkDataSetItems(TbwkReport* report) : report_(report) {}
    TbwkDataSetItems(const TbwkDataSetItems&) = delete;
    TbwkDataSetItems& operator=(const TbwkDataSetItems&) = delete;

    TbwkReport* Report() const { return report_; }
    TbwkDataSetItem* Add();
    TbwkDataSetItem* Items(int index) const { return items_.at(size_t(index)).get(); }
    int Count() const { return int(items_.size()); }
    void Clear() { items_.clear(); }
    void Delete(int index);
    void Remove(const TbwkDataSetItem* item);
    // The entry bound to source, or none.
    TbwkDataSetItem* Find(const TbwkComponent* source) const;
    // The first entry whose name equals name ignoring ASCII case, or none.
    TbwkDataSetItem* FindByName(const QString& name) const;

    // The start and end of a report run: each bound source learns which report it serves and
    // gets its BeginRun; EndRun reaches every bound source. BeginRun's errors propagate (the
    // sources begun before stay begun: EndRun ends them).
    void BeginRun();
    void EndRun();
    // Opens every bound source, so objects that read a source before any band moved it (a
    // picture of a binary field in a title) find it open and on its first record.
    void OpenAll();

private:
    TbwkReport* report_;
    std::vector<std::unique_ptr<TbwkDataSetItem>> items_;
};

} // namespace bw::report
