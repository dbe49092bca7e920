/*
 * Registers the script classes for memo lines, report variables, arrays and styles, and implements
 * their accessors. Each accessor gives either a collection the object owns or one belonging to a
 * report object reached through a reference, and raises a script error when that object can no
 * longer be reached. ScriptObjectFor keeps one view object per owner handle and kind in a hidden
 * named item of the script. It builds the object with the caller's factory only on the first
 * request, so later requests get the same pointer. Entries of owners whose handles have left the
 * handle table are dropped from time to time, as the table grows.
 */
#include "report/model/ReportScriptObjects.h"

#include "core/Handles.h"
#include "report/model/TbwkReport.h"
#include "report/model/TbwkStyles.h"
#include "script/TktScript.h"
#include "script/coremodules/TktModuleSupport.h"
#include "script/coremodules/TktRTTIModule.h"

#include <algorithm>

namespace bw::report {

using bw::script::TktRuntimeError;

// Each staticClassInfo builds its ClassInfo once, on the first call, giving the name scripts see
// and the parent class; creatable marks it as a class scripts may make themselves.
const ClassInfo& TbwkScriptWideStrings::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkScriptWideStrings>("TWideStrings", &Persistent::staticClassInfo())
            .creatable()
            .build();
    return info;
}

const ClassInfo& TbwkScriptVariables::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkScriptVariables>("TbwkVariables",
                                          &bw::script::TktCollection::staticClassInfo())
            .creatable()
            .build();
    return info;
}

const ClassInfo& TbwkScriptArray::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkScriptArray>("TbwkArray", &bw::script::TktCollection::staticClassInfo())
            .creatable()
            .build();
    return info;
}

const ClassInfo& TbwkScriptStyles::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkScriptStyles>("TbwkStyles", &bw::script::TktCollection::staticClassInfo())
            .creatable()
            .build();
    return info;
}

namespace {
// The shared error for a view whose report object is gone; what names the collection in the
// message, such as "lines".
[[noreturn]] void ownerFreed(const char* what) {
    throw TktRuntimeError(
        QStringLiteral("The report object of these %1 has been freed").arg(QLatin1String(what)));
}
} // namespace

TbwkScriptWideStrings::TbwkScriptWideStrings(TbwkComponent* owner, Access access)
    : owner_(owner), access_(std::move(access)) {}

// The order matters: an object without an accessor shows its own lines before the owner is looked
// at, so a script-made object never raises here.
QStringList& TbwkScriptWideStrings::lines() {
    if (!access_)
        return own_;
    if (!owner_)
        ownerFreed("lines");
    // The accessor runs on each call, so the list returned is always the owner's current one.
    return access_(*owner_.get());
}

TbwkScriptVariables::TbwkScriptVariables() : own_(std::make_unique<TbwkVariables>()) {}

TbwkScriptVariables::TbwkScriptVariables(std::unique_ptr<TbwkVariables> own)
    : own_(std::move(own)) {}

TbwkScriptVariables::TbwkScriptVariables(TbwkComponent* report) : report_(report) {}

// Built with a null report, so neither own_ nor report_ is set; global_ alone sends variables() to
// GlobalVariables().
std::unique_ptr<TbwkScriptVariables> TbwkScriptVariables::global() {
    std::unique_ptr<TbwkScriptVariables> v(new TbwkScriptVariables(nullptr));
    v->global_ = true;
    return v;
}

TbwkVariables& TbwkScriptVariables::variables() {
    if (own_)
        return *own_;
    if (global_)
        return GlobalVariables();
    // A freed report and a component that is not a TbwkReport both end in the same error.
    auto* report = dynamic_cast<TbwkReport*>(report_.get());
    if (!report)
        ownerFreed("variables");
    return report->Variables();
}

int TbwkScriptVariables::count() const {
    // variables() is not const, so the const count casts it away only to read Count.
    return const_cast<TbwkScriptVariables*>(this)->variables().Count();
}

Persistent* TbwkScriptVariables::item(int index) const {
    TbwkVariables& v = const_cast<TbwkScriptVariables*>(this)->variables();
    // The index is checked against Count before Items is called.
    bw::script::modules::checkListIndex(index, v.Count());
    return v.Items(index);
}

// The owned collection is a TbwkArray, which the static_cast in array() relies on.
TbwkScriptArray::TbwkScriptArray() : TbwkScriptVariables(std::make_unique<TbwkArray>()) {}

TbwkScriptStyles::TbwkScriptStyles() : own_(std::make_unique<TbwkStyles>()) {}

TbwkScriptStyles::TbwkScriptStyles(TbwkComponent* report) : report_(report) {}

TbwkScriptStyles::~TbwkScriptStyles() = default;

TbwkStyles& TbwkScriptStyles::styles() {
    if (own_)
        return *own_;
    auto* report = dynamic_cast<TbwkReport*>(report_.get());
    if (!report)
        ownerFreed("styles");
    return report->Styles();
}

int TbwkScriptStyles::count() const {
    return const_cast<TbwkScriptStyles*>(this)->styles().Count();
}

Persistent* TbwkScriptStyles::item(int index) const {
    TbwkStyles& s = const_cast<TbwkScriptStyles*>(this)->styles();
    bw::script::modules::checkListIndex(index, s.Count());
    return s.Items(index);
}

void TbwkScriptStyles::clear() {
    styles().Clear();
}

namespace {

// Kept in the script's table under a hidden name, with the standard modules. The objects of
// report objects that were freed since are dropped whenever the table has doubled, so a report
// prepared again and again (its objects made anew from the template each time) stays bounded.
class ScriptObjects : public bw::script::TktCustomVariable {
public:
    // Sweeps only when a new key is about to be added and the table has reached sweepAt_. For
    // example, with 64 entries of which 40 belong to freed owners, 24 remain and the threshold
    // stays 64; with 50 survivors it becomes 100.
    std::shared_ptr<Persistent>& slot(const QPair<uint32_t, int>& key) {
        if (!objects_.contains(key) && objects_.size() >= sweepAt_) {
            const HandleTable& table = HandleTable::instance();
            objects_.removeIf([&](const auto& entry) {
                // Key 0 stands for a null owner and is never swept; other entries go once their
                // handle is no longer found.
                return entry.key().first != 0 && !table.find(entry.key().first);
            });
            sweepAt_ = std::max<qsizetype>(64, 2 * objects_.size());
        }
        // For a new key this inserts an empty pointer and returns it by reference, so the caller
        // can fill it in place.
        return objects_[key];
    }

private:
    QHash<QPair<uint32_t, int>, std::shared_ptr<Persistent>> objects_;
    qsizetype sweepAt_ = 64;
};

const QByteArray cacheName = "__report script objects";

} // namespace

Persistent* ScriptObjectFor(bw::script::TktScript& script, const Persistent* owner,
                            ScriptObjectKind kind,
                            const std::function<std::unique_ptr<Persistent>()>& make) {
    // When no item of that name is found, the cache is added to the root script with the standard
    // module registrar.
    auto* cache = dynamic_cast<ScriptObjects*>(script.findName(cacheName));
    if (!cache) {
        auto added = std::make_unique<ScriptObjects>();
        added->setName(cacheName);
        cache = script.rootScript()->addNamedItem(cacheName, std::move(added),
                                                  bw::script::tktStandardModuleRegistrar);
    }
    // The key pairs the owner's handle (0 without an owner) with the kind, so one owner can have a
    // separate object of each kind.
    const QPair<uint32_t, int> key(owner ? owner->Handle() : 0, int(kind));
    std::shared_ptr<Persistent>& slot = cache->slot(key);
    // make runs only for an empty slot; the cache keeps ownership and hands out a raw pointer.
    if (!slot)
        slot = make();
    return slot.get();
}

} // namespace bw::report
