#pragma once

#include "core/Ref.h"

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

namespace bw::report {

class TbwkComponent;

// The aliases of prepared pages: each object of a source page has a short alias (m1, b2, p1, ...)
// that page elements use as their element name. An alias leads to the object's source name
// ("Page" + source page index + "." + object name) and to the source object itself.
class TbwkDictionary {
public:
    // Adds or replaces an alias. object may be none (a source object that could not be found).
    void Add(const QString& alias, const QString& sourceName, TbwkComponent* object);
    // The first free alias of prefix + number (numbers probed from 10000 halving down to the
    // highest one taken, then counting up), added for the object.
    QString NewAlias(const QString& prefix, const QString& sourceName, TbwkComponent* object);
    // None for an unknown alias or one whose object is gone.
    TbwkComponent* GetObject(QStringView alias) const;
    // Empty for an unknown alias.
    QString SourceNameOf(QStringView alias) const;
    int Count() const { return int(sources_.size()); }
    void Clear();

    // (alias, source name) in alias order, for saving.
    std::vector<std::pair<QString, QString>> SortedEntries() const;

private:
    struct Source {
        QString alias;
        QString name;
        Ref<TbwkComponent> object;
    };
    QHash<QString, int> names_; // alias → index into sources_
    std::vector<Source> sources_;
};

} // namespace bw::report
