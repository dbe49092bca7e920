/*
 * Keeps a multimap from folded names to report objects, plus per-stem hints for unique-name
 * searches. AddTree, RemoveTree and Rename all go through add and remove. Lookups fold the name
 * the same way. Every removal that actually drops an entry calls released, so a stem's hint is
 * lowered when a number below it becomes free.
 */
#include "report/model/NameIndex.h"

#include "report/model/TbwkComponent.h"

namespace bw::report {

namespace {

// Calls visit for top and every descendant.
template <class Visit> void forTree(TbwkComponent* top, Visit visit) {
    visit(top);
    // AllObjects is requested only when there are direct children; a leaf visits just itself.
    if (!top->Objects().isEmpty())
        for (TbwkComponent* object : top->AllObjects())
            visit(object);
}

} // namespace

void TbwkNameIndex::add(TbwkComponent* object) {
    if (object->Name().isEmpty())
        return;
    const QString key = bw::Component::FoldName(object->Name());
    // An exact duplicate object/name pair is skipped, so adding the same tree twice does not raise
    // Count.
    if (!byName_.contains(key, object))
        byName_.insert(key, object);
}

void TbwkNameIndex::remove(TbwkComponent* object, const QString& name) {
    if (name.isEmpty())
        return;
    const QString key = bw::Component::FoldName(name);
    // Only an entry that was really removed can free a number; removing a pair that was never
    // indexed leaves the hints alone.
    if (byName_.remove(key, object) > 0)
        released(key);
}

void TbwkNameIndex::AddTree(TbwkComponent* top) {
    forTree(top, [this](TbwkComponent* object) { add(object); });
}

void TbwkNameIndex::RemoveTree(TbwkComponent* top) {
    forTree(top, [this](TbwkComponent* object) { remove(object, object->Name()); });
}

void TbwkNameIndex::Rename(TbwkComponent* object, const QString& oldName) {
    remove(object, oldName);
    add(object);
}

qsizetype TbwkNameIndex::Count(const QString& name) const {
    return byName_.count(bw::Component::FoldName(name));
}

TbwkComponent* TbwkNameIndex::Any(const QString& name) const {
    return byName_.value(bw::Component::FoldName(name), nullptr);
}

bool TbwkNameIndex::HeldByOther(const QString& name, const TbwkComponent* object) const {
    const QString key = bw::Component::FoldName(name);
    // QMultiHash keeps the values of one key consecutive from constFind, so the loop ends at the
    // first entry with another key.
    for (auto it = byName_.constFind(key); it != byName_.cend() && it.key() == key; ++it)
        if (it.value() != object)
            return true;
    return false;
}

int TbwkNameIndex::FirstCandidate(const QString& stem) const {
    return firstCandidate_.value(bw::Component::FoldName(stem), 1);
}

void TbwkNameIndex::SetFirstCandidate(const QString& stem, int next) {
    firstCandidate_.insert(bw::Component::FoldName(stem), next);
}

void TbwkNameIndex::released(const QString& folded) {
    if (firstCandidate_.isEmpty())
        return;
    qsizetype digits = folded.size();
    // Steps back over the trailing digits; for "memo102" digits stops at 4.
    while (digits > 0 && folded.at(digits - 1) >= u'0' && folded.at(digits - 1) <= u'9')
        --digits;
    // Numbers are written without leading zeros, so a stem ends just before a non-zero digit.
    for (qsizetype at = digits; at < folded.size(); ++at) {
        // A split at 0 leaves no stem, and a split before a '0' would need a leading zero. For
        // "memo102": at 4 stem "memo" gets 102, at 5 is skipped, at 6 stem "memo10" gets 2.
        if (at == 0 || folded.at(at) == u'0')
            continue;
        const auto found = firstCandidate_.find(folded.left(at));
        if (found == firstCandidate_.end())
            continue;
        bool ok = false;
        const int number = QStringView(folded).mid(at).toInt(&ok);
        // Only lowers the hint: a freed number at or above it changes nothing.
        if (ok && number < *found)
            *found = number;
    }
}

} // namespace bw::report
