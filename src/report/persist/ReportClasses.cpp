/*
 * Keeps the classes that templates may create, keyed by lower-case name and kept in registration
 * order, all behind one mutex. Every lookup first runs the library's own registration once. The
 * family search walks ancestors and part classes starting from the registered classes.
 */
#include "report/persist/ReportClasses.h"

#include <QSet>

#include <QHash>
#include <QMutex>
#include <mutex>

namespace bw::report {

namespace {
struct Table {
    QMutex mutex;                            // registration may run from static set-up in any order
    QHash<QString, const ClassInfo*> byName; // lower-case name
    QList<const ClassInfo*> ordered;
};
Table& table() {
    static Table t;
    return t;
}
// The library's classes, once, before the first lookup.
void ensureLibraryClasses() {
    static std::once_flag once;
    // call_once runs before the lookups take the mutex, so the registrations it makes can lock the
    // mutex without deadlocking.
    std::call_once(once, RegisterLibraryReportClasses);
}
} // namespace

void RegisterReportClass(const ClassInfo& info) {
    ClassRegistry::instance().add(info);
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    const QString key = info.Name.toLower();
    // A later class whose lower-cased name is already taken is ignored, so the first registration
    // wins. The ClassRegistry add above still happens on every call.
    if (t.byName.contains(key))
        return;
    t.byName.insert(key, &info);
    t.ordered.append(&info);
}

const ClassInfo* FindReportClass(QStringView name) {
    ensureLibraryClasses();
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    return t.byName.value(name.toString().toLower(), nullptr);
}

QList<const ClassInfo*> ReportClasses() {
    ensureLibraryClasses();
    Table& t = table();
    QMutexLocker lock(&t.mutex);
    return t.ordered;
}

const ClassInfo* FindReportClassFamily(QStringView name) {
    QList<const ClassInfo*> pending = ReportClasses();
    QSet<const ClassInfo*> seen;
    // Walks depth first over parents and object-property classes. The seen set stops cycles and
    // repeats, null entries are skipped, and the name match is case-sensitive.
    while (!pending.isEmpty()) {
        const ClassInfo* cls = pending.takeLast();
        if (!cls || seen.contains(cls))
            continue;
        seen.insert(cls);
        if (cls->Name == name)
            return cls;
        pending.append(cls->Parent);
        for (const PropertyInfo& p : cls->Properties)
            pending.append(p.ObjectClass);
    }
    return nullptr;
}

} // namespace bw::report
