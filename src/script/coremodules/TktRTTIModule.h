#pragma once

#include "script/TktVariables.h"

#include <QSet>
#include <functional>
#include <initializer_list>
#include <memory>

namespace bw::script {

class TktScript;
struct TktBuiltInHost;

// Marks everything the standard modules register (their classes, constants, functions and the
// module objects themselves): clearProgram and resetOwnedItems of another owner keep it, and
// removeStandardModules takes it away again.
extern const char* const tktStandardModuleRegistrar;

// The standard modules, in the order addStandardModules creates them. Each slot holds at most
// one module; the built-in function library is always there.
enum class TktModuleSlot {
    BuiltInFunctions,
    ClassesAndStreams,
    Graphics,
    FormsAndControls,
    ReportClasses,
    Dialogs,
    IniFiles,
    RichText,
};

// What a module is made with: the script it serves and the built-in library's host (clock,
// dialogs), which the dialog functions share.
struct TktModuleContext {
    TktScript& script;
    std::shared_ptr<TktBuiltInHost> host;
};

// A standard module: creating it registers its items into the script; it lives in the script's
// table (under a hidden name) as long as they do, so callbacks may refer to it.
class TktRTTIModule : public TktCustomVariable {
public:
    explicit TktRTTIModule(TktScript& script) : script_(script) {}
    TktScript& script() const { return script_; }

private:
    TktScript& script_;
};

// Makes a module for a script; it registers its items while it is made.
using TktModuleFactory = std::function<std::unique_ptr<TktRTTIModule>(const TktModuleContext&)>;

// Fills a slot of the process-wide module registry (programs do it at start-up, before scripts
// are made); filling a slot again replaces its factory. The classes-and-streams and INI-file
// modules of the script library fill their slots on first use of the registry.
void registerStandardModule(TktModuleSlot slot, TktModuleFactory factory);
bool isStandardModuleRegistered(TktModuleSlot slot);

// Unless done already, creates one instance of every registered module in slot order; what they
// register carries tktStandardModuleRegistrar. host (a default one when none) serves the
// built-in functions and the dialog functions.
void addStandardModules(TktScript& script, std::shared_ptr<TktBuiltInHost> host = {});
// Frees the modules and everything they registered; the compiled program goes with them.
void removeStandardModules(TktScript& script);
// Whether this script, or one up its scope chain, has the standard modules.
bool hasStandardModules(const TktScript& script);
// The items that the standard modules of the given slots registered into this script's own
// table (classes, functions, constants, objects; their members are inside them).
QSet<const TktCustomVariable*>
standardModuleItems(const TktScript& script, std::initializer_list<TktModuleSlot> moduleSlots);

} // namespace bw::script
