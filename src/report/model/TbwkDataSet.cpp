/*
 * Implements the base data source's counted navigation, its class registration, the process-wide
 * list of live sources and the current-object-name hook. Each constructor adds the source to a
 * mutex-guarded list and each destructor removes it, and DataSetList reads that list under the
 * same lock. Navigation methods update RecNo and endReached_ before calling the host callback, and
 * Eof lets OnCheckEOF change the computed answer. The base field accessors return neutral defaults
 * that subclasses replace. TbwkUserDataSet gets its values from host callbacks.
 */
#include "report/model/TbwkDataSet.h"

#include "report/persist/Resources.h"

#include <QIODevice>
#include <QMutex>
#include <algorithm>

namespace bw::report {

namespace {

// Reached only through globalList(), whose function-local static is built on first call, so
// sources constructed during static initialisation still find it.
struct GlobalList {
    QMutex lock;
    QList<TbwkDataSet*> sources;
};

GlobalList& globalList() {
    static GlobalList list;
    return list;
}

// The slot stays empty until SetCurrentObjectNameHook installs a function.
CurrentObjectNameFn& currentObjectHook() {
    static CurrentObjectNameFn hook;
    return hook;
}

} // namespace

void SetCurrentObjectNameHook(CurrentObjectNameFn hook) {
    currentObjectHook() = std::move(hook);
}

// Without an installed hook the name is empty; the report is passed to the hook unchanged.
QString CurrentObjectName(const TbwkComponent* report) {
    return currentObjectHook() ? currentObjectHook()(report) : QString();
}

const ClassInfo& TbwkDataSet::staticClassInfo() {
    // The registered defaults match the member initialisers in the header: Enabled true, rbFirst,
    // reLast and a count of 0.
    static const ClassInfo info =
        ClassBuilder<TbwkDataSet>("TbwkDataSet", &TbwkDialogComponent::staticClassInfo())
            .creatable<bw::Component>()
            .boolean("Enabled", &TbwkDataSet::Enabled, &TbwkDataSet::Enabled)
            .defaultValue(1)
            .enumeration("RangeBegin", "TbwkRangeBegin", {"rbFirst", "rbCurrent"},
                         &TbwkDataSet::RangeBegin, &TbwkDataSet::RangeBegin)
            .defaultValue(rbFirst)
            .enumeration("RangeEnd", "TbwkRangeEnd", {"reLast", "reCurrent", "reCount"},
                         &TbwkDataSet::RangeEnd, &TbwkDataSet::RangeEnd)
            .defaultValue(reLast)
            .integer("RangeEndCount", &TbwkDataSet::RangeEndCount, &TbwkDataSet::RangeEndCount)
            .defaultValue(0)
            .string("UserName", &TbwkDataSet::UserName, &TbwkDataSet::SetUserName)
            .method("OnCheckEOF", "TbwkCheckEOFEvent")
            .method("OnFirst", "TNotifyEvent")
            .method("OnNext", "TNotifyEvent")
            .method("OnPrior", "TNotifyEvent")
            .build();
    return info;
}

// The source joins the list under the lock; the destructor's removeOne takes it out again.
TbwkDataSet::TbwkDataSet(bw::Component* AOwner) : TbwkDialogComponent(AOwner) {
    GlobalList& list = globalList();
    QMutexLocker locker(&list.lock);
    list.sources.append(this);
}

TbwkDataSet::~TbwkDataSet() {
    GlobalList& list = globalList();
    QMutexLocker locker(&list.lock);
    list.sources.removeOne(this);
}

// Blanks are trimmed only for the check, so " Orders " is stored with its blanks.
void TbwkDataSet::SetUserName(const QString& name) {
    if (name.trimmed().isEmpty())
        throw Exception(Resources().Get(QStringLiteral("prInvProp")));
    userName_ = name;
}

// Example: Name and UserName "DBDataset1", renamed to "Orders", gives UserName "Orders"; a
// UserName of "Customers" stays; a blank new Name leaves UserName alone.
void TbwkDataSet::SetName(const QString& name) {
    const QString old = Name();
    TbwkDialogComponent::SetName(name);
    if ((userName_.isEmpty() || userName_ == old) && !Name().trimmed().isEmpty())
        userName_ = Name();
}

QString TbwkDataSet::FieldDisplayText(const QString&) {
    return {};
}

int TbwkDataSet::FieldDisplayWidth(const QString&) {
    return 10;
}

TbwkFieldType TbwkDataSet::GetFieldType(const QString&) {
    return fftNumeric;
}

ScriptValue TbwkDataSet::GetValue(const QString&) {
    return {};
}

void TbwkDataSet::Open() {
    if (OnOpen)
        OnOpen(this);
}

void TbwkDataSet::Close() {
    if (OnClose)
        OnClose(this);
}

// The position and end flag are reset before OnFirst, so the callback sees record 0.
void TbwkDataSet::First() {
    RecNo = 0;
    endReached_ = false;
    if (OnFirst)
        OnFirst(this);
}

// With reCount and a count of 3, two Next calls reach RecNo 2; the third makes RecNo 3, which is
// put back to 2, sets the end flag and skips OnNext. With a count of 0 the first Next gives RecNo
// 0.
void TbwkDataSet::Next() {
    endReached_ = false;
    ++RecNo;
    if (RangeEnd == reCount && RecNo >= RangeEndCount) {
        // The last record stays current; a count of 0 leaves the number at 0.
        RecNo = std::max(RangeEndCount - 1, 0);
        endReached_ = true;
        return;
    }
    if (OnNext)
        OnNext(this);
}

// Prior stops at record 0 but still fires OnPrior, and it leaves the end flag as it was.
void TbwkDataSet::Prior() {
    if (RecNo > 0)
        --RecNo;
    if (OnPrior)
        OnPrior(this);
}

// For reLast and reCurrent the base never reports the end itself; only OnCheckEOF can set it. With
// a count of 3, after First: RecNo 0, so the result is false.
bool TbwkDataSet::Eof() {
    bool result = RangeEnd == reCount && (RecNo >= RangeEndCount || endReached_);
    if (OnCheckEOF)
        OnCheckEOF(this, result);
    return result;
}

int TbwkDataSet::FieldsCount() {
    return 0;
}

bool TbwkDataSet::IsBlobField(const QString&) {
    return false;
}

// A count is known only for a counted range that starts at the first record; any other range gives
// 0.
int TbwkDataSet::RecordCount() {
    return RangeBegin == rbFirst && RangeEnd == reCount ? RangeEndCount : 0;
}

void TbwkDataSet::AssignBlobTo(const QString&, QIODevice&) {}

void TbwkDataSet::AssignBlobTo(const QString&, QStringList&, int) {}

void TbwkDataSet::GetFieldList(QStringList& list) {
    list.clear();
}

// Goes through the virtual GetFieldList, so a subclass's own fields are the ones searched.
bool TbwkDataSet::HasField(const QString& field) {
    QStringList list;
    GetFieldList(list);
    return list.contains(field, Qt::CaseInsensitive);
}

// ---- user data source

const ClassInfo& TbwkUserDataSet::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkUserDataSet>("TbwkUserDataSet", &TbwkDataSet::staticClassInfo())
            .creatable<bw::Component>()
            .stringList(
                "Fields", [](const TbwkUserDataSet& d) { return d.Fields; },
                [](TbwkUserDataSet& d, const QStringList& v) { d.Fields = v; })
            .method("OnGetValue", "TbwkUserDataSetGetValue")
            .method("OnNewGetValue", "TbwkUserDataSetNewGetValue")
            .build();
    return info;
}

TbwkUserDataSet::TbwkUserDataSet(bw::Component* AOwner) : TbwkDataSet(AOwner) {}

// When both callbacks are set, OnGetValue runs first and OnNewGetValue gets the value it left,
// which it may replace.
ScriptValue TbwkUserDataSet::GetValue(const QString& field) {
    ScriptValue value;
    if (OnGetValue)
        OnGetValue(field, value);
    if (OnNewGetValue)
        OnNewGetValue(this, field, value);
    return value;
}

// A value that fails to convert with an Exception shows as empty text instead of raising the
// error.
QString TbwkUserDataSet::FieldDisplayText(const QString& field) {
    const ScriptValue value = GetValue(field);
    try {
        return value.toWideString();
    } catch (const Exception&) {
        return {};
    }
}

// ---- the global list

namespace DataSetList {

// Returning a copy lets callers walk the list without holding the lock.
QList<TbwkDataSet*> Snapshot() {
    GlobalList& list = globalList();
    QMutexLocker locker(&list.lock);
    return list.sources;
}

// A source with no report matches any report; among the sources that match, the earliest still in
// the list wins.
TbwkDataSet* FindByUserName(const QString& name, const TbwkComponent* report) {
    if (name.isEmpty())
        return nullptr;
    GlobalList& list = globalList();
    QMutexLocker locker(&list.lock);
    for (TbwkDataSet* source : std::as_const(list.sources)) {
        const TbwkComponent* sourceReport = source->Report();
        if (sourceReport && sourceReport != report)
            continue;
        if (source->UserName().compare(name, Qt::CaseInsensitive) == 0)
            return source;
    }
    return nullptr;
}

// Filtering and sorting run on a snapshot, outside the lock; names are compared ignoring case.
QList<TbwkDataSet*> ActiveSources() {
    QList<TbwkDataSet*> result;
    for (TbwkDataSet* source : Snapshot()) {
        if (!source->UserName().isEmpty() && source->Enabled)
            result.append(source);
    }
    std::sort(result.begin(), result.end(), [](TbwkDataSet* a, TbwkDataSet* b) {
        return a->UserName().compare(b->UserName(), Qt::CaseInsensitive) < 0;
    });
    return result;
}

} // namespace DataSetList

} // namespace bw::report
