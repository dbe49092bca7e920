// The report's data sources: the lookup by name (own entries or the global list), the entry
// lists the designer and expressions use, and Alias."Field" references.
#include "report/model/TbwkReport.h"

#include "report/model/FieldReference.h"
#include "report/model/TbwkDataSet.h"

namespace bw::report {

namespace {
TbwkReport::GlobalDataSourcesFn g_globalDataSources;
} // namespace

void TbwkReport::SetGlobalDataSources(GlobalDataSourcesFn list) {
    g_globalDataSources = std::move(list);
}

TbwkComponent* TbwkReport::FindDataSource(const QString& name, const TbwkDataSetItem* entry) const {
    if (name.isEmpty())
        return nullptr;
    if (EngineOptions.UseGlobalDataSetList) {
        // Every source of the process, skipping those of other reports.
        if (g_globalDataSources) {
            for (TbwkComponent* source : g_globalDataSources())
                if (source && DataSourceUserName(source).compare(name, Qt::CaseInsensitive) == 0)
                    return source;
            return nullptr;
        }
        return DataSetList::FindByUserName(name, this);
    }
    // Only the sources bound to the report's own entries.
    for (int i = 0; i < dataSets_.Count(); ++i) {
        const TbwkDataSetItem* item = dataSets_.Items(i);
        if (item != entry && item->DataSet() && SameName(DataSourceUserName(item->DataSet()), name))
            return item->DataSet();
    }
    return nullptr;
}

TbwkComponent* TbwkReport::GetDataset(const QString& alias) const {
    for (int i = 0; i < dataSets_.Count(); ++i) {
        TbwkComponent* source = dataSets_.Items(i)->DataSet();
        if (!source)
            continue;
        // Expressions look sources up at every field they read: a data source's own user name
        // is taken directly, without the property lookup.
        const auto* dataSet = dynamic_cast<const TbwkDataSet*>(source);
        if (dataSet && !dataSet->UserName().isEmpty() ? SameName(dataSet->UserName(), alias)
                                                      : SameName(DataSourceUserName(source), alias))
            return source;
    }
    return nullptr;
}

bool TbwkReport::GetDatasetAndField(const QString& text, TbwkComponent*& dataset,
                                    QString& field) const {
    const std::optional<TbwkFieldReference> reference = SplitFieldReference(text);
    dataset = reference ? GetDataset(reference->alias) : nullptr;
    field = reference ? reference->field : QString();
    return dataset != nullptr;
}

QList<QPair<QString, TbwkComponent*>> TbwkReport::GetDataSetList(bool omitUserDatasets) const {
    QList<QPair<QString, TbwkComponent*>> list;
    for (int i = 0; i < dataSets_.Count(); ++i) {
        TbwkComponent* source = dataSets_.Items(i)->DataSet();
        if (!source || (omitUserDatasets && source->inheritsFrom("TbwkUserDataSet")))
            continue;
        list.append({DataSourceUserName(source), source});
    }
    return list;
}

QList<TbwkComponent*> TbwkReport::GetActiveDataSetList() const {
    if (EngineOptions.UseGlobalDataSetList) {
        if (g_globalDataSources)
            return g_globalDataSources();
        QList<TbwkComponent*> list;
        for (TbwkDataSet* source : DataSetList::ActiveSources())
            list << source;
        return list;
    }
    QList<TbwkComponent*> list;
    for (const Ref<TbwkComponent>& source : EnabledDataSets)
        if (source)
            list << source.get();
    return list;
}

} // namespace bw::report
