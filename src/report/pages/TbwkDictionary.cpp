/*
 * Maps each alias to an index into sources_, which holds alias, source name and source object in
 * the order they were added. Add replaces the name and object of an alias already present, so
 * indexes stay valid and no entry is duplicated. NewAlias probes for a free number and adds it
 * with Add. The lookups return none or empty for unknown aliases, and SortedEntries copies the
 * pairs out ordered by alias, ignoring case.
 */
#include "report/pages/TbwkDictionary.h"

#include "report/model/TbwkComponent.h"

#include <algorithm>

namespace bw::report {

void TbwkDictionary::Add(const QString& alias, const QString& sourceName, TbwkComponent* object) {
    // An existing alias keeps its place and its alias text; only what it leads to changes.
    if (const auto at = names_.constFind(alias); at != names_.constEnd()) {
        Source& source = sources_[size_t(*at)];
        source.name = sourceName;
        source.object = object;
        return;
    }
    // The index is taken before push_back, so it is the new entry's position.
    names_.insert(alias, int(sources_.size()));
    sources_.push_back({alias, sourceName, object});
}

// Example with m1, m2 and m3 taken: probes 10000, 5000 ... 4 are free, 2 is taken, so counting
// starts at m2 and returns m4. With no alias taken the halving ends at 1 and m1 is returned. With
// only m1 and m5 taken it returns m2.
QString TbwkDictionary::NewAlias(const QString& prefix, const QString& sourceName,
                                 TbwkComponent* object) {
    // Halving finds a taken number quickly when aliases are dense from 1 upwards; counting on
    // from there gives the next free one.
    int n = 10000;
    while (n > 1 && !names_.contains(prefix + QString::number(n)))
        n /= 2;
    QString alias = prefix + QString::number(n);
    while (names_.contains(alias))
        alias = prefix + QString::number(++n);
    Add(alias, sourceName, object);
    return alias;
}

TbwkComponent* TbwkDictionary::GetObject(QStringView alias) const {
    const auto at = names_.constFind(alias.toString());
    // An alias found whose stored object is empty also yields none.
    return at == names_.constEnd() ? nullptr : sources_[size_t(*at)].object.get();
}

QString TbwkDictionary::SourceNameOf(QStringView alias) const {
    const auto at = names_.constFind(alias.toString());
    return at == names_.constEnd() ? QString() : sources_[size_t(*at)].name;
}

void TbwkDictionary::Clear() {
    names_.clear();
    sources_.clear();
}

std::vector<std::pair<QString, QString>> TbwkDictionary::SortedEntries() const {
    std::vector<std::pair<QString, QString>> entries;
    entries.reserve(sources_.size());
    for (const Source& source : sources_)
        entries.emplace_back(source.alias, source.name);
    // std::sort is not stable: aliases equal but for case come out in no fixed order.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

} // namespace bw::report
