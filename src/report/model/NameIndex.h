#pragma once

#include <QHash>
#include <QMultiHash>
#include <QString>

namespace bw::report {

class TbwkComponent;

// The names of the objects below a report, so that renaming, FindObject and unique names need
// no walk over the tree: a report with tens of thousands of objects loads in linear time.
//
// Keys are names folded as component names compare (ASCII letter case ignored). Unnamed objects
// are not indexed. A name may be held by several objects (objects named while they were outside
// the report and moved in later), so lookups report how many hold it.
//
// The index only records; TbwkComponent keeps it in step with the tree (SetParent, SetName).
class TbwkNameIndex {
public:
    // Records the object and all its descendants by their current names.
    void AddTree(TbwkComponent* top);
    // Forgets the object and all its descendants (by their current names).
    void RemoveTree(TbwkComponent* top);
    // The object was renamed from oldName to its current name.
    void Rename(TbwkComponent* object, const QString& oldName);

    // How many indexed objects are named name, and one of them (none when there is none).
    qsizetype Count(const QString& name) const;
    TbwkComponent* Any(const QString& name) const;
    // Some indexed object other than object is named name.
    bool HeldByOther(const QString& name, const TbwkComponent* object) const;

    // Every number below the returned one, appended to stem, is the name of an indexed object:
    // the search for the smallest free stem + n may start there. 1 when nothing is known.
    int FirstCandidate(const QString& stem) const;
    // Records that every number below next is taken for stem (next - 1 having just been found
    // taken or given).
    void SetFirstCandidate(const QString& stem, int next);

private:
    void add(TbwkComponent* object);
    void remove(TbwkComponent* object, const QString& name);
    // A name that leaves the index may free a number below a recorded first candidate: every
    // way of reading it as stem + number lowers that stem's candidate.
    void released(const QString& folded);

    QMultiHash<QString, TbwkComponent*> byName_;
    QHash<QString, int> firstCandidate_; // by folded stem
};

} // namespace bw::report
