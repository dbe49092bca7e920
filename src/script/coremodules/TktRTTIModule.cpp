/*
 * Keeps a process-wide, mutex-guarded table of module factories, one per slot, and builds a
 * script's standard modules from a copy of it. addStandardModules tags every item made meanwhile
 * with tktStandardModuleRegistrar and files each module under a hidden slot name after its own
 * items. standardModuleItems relies on that order to split the tagged items per module, and
 * removeStandardModules drops everything carrying the tag.
 */
#include "script/coremodules/TktRTTIModule.h"

#include "script/TktScript.h"
#include "script/builtins/TktBuiltIns.h"
#include "script/coremodules/TktClassesModule.h"
#include "script/coremodules/TktIniFilesModule.h"

#include <QMutex>
#include <algorithm>
#include <array>

namespace bw::script {

const char* const tktStandardModuleRegistrar = "standard modules";

namespace {

// The module objects' entries in a script's table: a blank keeps scripts from naming them.
QByteArray moduleItemName(TktModuleSlot slot) {
    // IniFiles is slot 6, so its entry is named "__standard module 6".
    return "__standard module " + QByteArray::number(int(slot));
}

// The built-in function library as the first module.
class TktSysFunctions : public TktRTTIModule {
public:
    explicit TktSysFunctions(const TktModuleContext& context) : TktRTTIModule(context.script) {
        addBuiltInFunctions(context.script, context.host);
    }
};

// One entry per enumerator because RichText is the last one, which gives 8 slots.
constexpr size_t slotCount = size_t(TktModuleSlot::RichText) + 1;

struct ModuleRegistry {
    QMutex mutex;
    std::array<TktModuleFactory, slotCount> factories;

    // Only these three slots start filled; the others stay empty until registerStandardModule
    // fills them, and addStandardModules skips empty slots.
    ModuleRegistry() {
        factories[size_t(TktModuleSlot::BuiltInFunctions)] = [](const TktModuleContext& c) {
            return std::make_unique<TktSysFunctions>(c);
        };
        factories[size_t(TktModuleSlot::ClassesAndStreams)] = [](const TktModuleContext& c) {
            return makeClassesModule(c.script);
        };
        factories[size_t(TktModuleSlot::IniFiles)] = [](const TktModuleContext& c) {
            return makeIniFilesModule(c.script);
        };
    }
};

ModuleRegistry& registry() {
    static ModuleRegistry instance;
    return instance;
}

} // namespace

void registerStandardModule(TktModuleSlot slot, TktModuleFactory factory) {
    ModuleRegistry& r = registry();
    const QMutexLocker lock(&r.mutex);
    r.factories[size_t(slot)] = std::move(factory);
}

bool isStandardModuleRegistered(TktModuleSlot slot) {
    ModuleRegistry& r = registry();
    const QMutexLocker lock(&r.mutex);
    return bool(r.factories[size_t(slot)]);
}

// Walks parentScope up to the top and checks each script's own table for the built-in library's
// entry, which serves as the marker.
bool hasStandardModules(const TktScript& script) {
    for (const TktScript* s = &script; s; s = s->parentScope)
        if (s->findOwnName(moduleItemName(TktModuleSlot::BuiltInFunctions)))
            return true;
    return false;
}

void addStandardModules(TktScript& script, std::shared_ptr<TktBuiltInHost> host) {
    // A second call on the same script does nothing.
    if (script.findOwnName(moduleItemName(TktModuleSlot::BuiltInFunctions)))
        return;
    if (!host)
        host = std::make_shared<TktBuiltInHost>();
    // The factories are copied under the lock and then called without it, so a factory may itself
    // register modules without deadlocking, and later registrations do not affect this run.
    std::array<TktModuleFactory, slotCount> factories;
    {
        ModuleRegistry& r = registry();
        const QMutexLocker lock(&r.mutex);
        factories = r.factories;
    }
    // While this scope lives, items added to script carry the standard registrar.
    const TktScript::RegistrarScope registering(script, tktStandardModuleRegistrar);
    const TktModuleContext context{script, host};
    for (size_t slot = 0; slot < slotCount; ++slot) {
        if (!factories[slot])
            continue;
        std::unique_ptr<TktRTTIModule> module = factories[slot](context);
        const QByteArray name = moduleItemName(TktModuleSlot(slot));
        module->setName(name);
        module->readOnly = true;
        // The module entry is added after the factory has registered its items, which is the order
        // standardModuleItems depends on.
        script.addNamedItem(name, std::move(module));
    }
}

QSet<const TktCustomVariable*>
standardModuleItems(const TktScript& script, std::initializer_list<TktModuleSlot> moduleSlots) {
    // Each module adds its own entry after the items it registered, so the entries split the
    // standard items into the modules' runs.
    QSet<const TktCustomVariable*> items;
    std::vector<const TktCustomVariable*> run;
    for (int i = 0; i < script.itemCount(); ++i) {
        const TktCustomVariable* item = script.itemAt(i);
        // Items of other owners are skipped, so they neither join nor end a run.
        if (item->registrar != tktStandardModuleRegistrar)
            continue;
        if (!dynamic_cast<const TktRTTIModule*>(item)) {
            run.push_back(item);
            continue;
        }
        if (std::any_of(moduleSlots.begin(), moduleSlots.end(),
                        [&](TktModuleSlot slot) { return item->itemName == moduleItemName(slot); }))
            for (const TktCustomVariable* registered : run)
                items.insert(registered);
        // The run resets at every module entry, whether or not its slot was asked for; items after
        // the last module entry are never returned.
        run.clear();
    }
    return items;
}

void removeStandardModules(TktScript& script) {
    script.removeOwnedItems(tktStandardModuleRegistrar);
}

} // namespace bw::script
