/*
 * Keeps a report object's data source as a Ref together with a remembered name. set() stores a
 * source and copies its user name. name() prefers the live source's current name. setName() stores
 * the name and resolves it through the owner's report.
 */
#include "report/model/DataSourceLink.h"

#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkReport.h"

namespace bw::report {

TbwkDataSourceLink::TbwkDataSourceLink(const TbwkComponent* owner) : owner_(owner) {
    // When the Ref is cleared because the source goes away, the remembered name is dropped too, so
    // name() then returns an empty string.
    source_.onCleared([this] { name_.clear(); });
}

TbwkDataSet* TbwkDataSourceLink::get() const {
    return static_cast<TbwkDataSet*>(source_.get());
}

void TbwkDataSourceLink::set(TbwkDataSet* source) {
    source_ = source;
    name_ = source ? source->UserName() : QString();
}

QString TbwkDataSourceLink::name() const {
    return get() ? get()->UserName() : name_;
}

void TbwkDataSourceLink::setName(const QString& name) {
    name_ = name;
    if (name.isEmpty()) {
        source_ = nullptr;
        return;
    }
    const auto* report = dynamic_cast<const TbwkReport*>(owner_->Report());
    if (!report)
        return;
    auto* found = dynamic_cast<TbwkDataSet*>(report->FindDataSource(name));
    if (!found && report->EngineOptions.UseGlobalDataSetList)
        return;
    source_ = found;
}

} // namespace bw::report
