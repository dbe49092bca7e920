/*
 * Publishes the engine's and the outline's methods to a script. Each declared method pairs a
 * script signature with a lambda that casts the receiving object, forwards the call and turns the
 * arguments and the result into script values. RegisterReportScriptClass supplies the class
 * variable. A check for one member per class keeps a second registration on the same script from
 * declaring the methods again.
 */
#include "report/engine/EngineScriptMembers.h"

#include "core/Handles.h"
#include "report/engine/TbwkEngine.h"
#include "report/model/ReportScriptClasses.h"
#include "report/model/TbwkBand.h"
#include "report/pages/TbwkOutline.h"
#include "script/bridge/TktClassBridge.h"

namespace bw::report {

using bw::script::TktCallArguments;

namespace {

// An unchecked cast: it relies on self being an object of the engine class the methods were
// declared on; outlineOf below relies on the same for the outline.
TbwkCustomEngine& engineOf(Persistent* self) {
    return *static_cast<TbwkCustomEngine*>(self);
}

TbwkOutline& outlineOf(Persistent* self) {
    return *static_cast<TbwkOutline*>(self);
}

} // namespace

void RegisterEngineScriptMembers(bw::script::TktScript& script) {
    bw::script::TktClassVariable* engine =
        RegisterReportScriptClass(script, TbwkCustomEngine::staticClassInfo());
    // NewPage stands for the whole group: if it is already there, every method below was declared
    // by an earlier registration, so a second call adds nothing.
    if (!engine->findMember("NewPage")) {
        engine->declareMethod("procedure NewPage", [](Persistent* self, TktCallArguments&) {
            engineOf(self).NewPage();
            return ScriptValue();
        });
        engine->declareMethod("procedure NewColumn", [](Persistent* self, TktCallArguments&) {
            engineOf(self).NewColumn();
            return ScriptValue();
        });
        engine->declareMethod(
            "procedure ShowBand(Band: TbwkBand)", [](Persistent* self, TktCallArguments& call) {
                // The band arrives as an object handle and is looked up in the handle table; an
                // object that is not a TbwkBand reaches ShowBand as a null pointer after the
                // dynamic_cast.
                Persistent* band = HandleTable::instance().find(call.values.at(0).toObjectHandle());
                engineOf(self).ShowBand(dynamic_cast<TbwkBand*>(band));
                return ScriptValue();
            });
        engine->declareMethod("procedure StopReport", [](Persistent* self, TktCallArguments&) {
            engineOf(self).StopReport();
            return ScriptValue();
        });
        // Scripts read the engine's free space as an Extended, the script's floating-point type.
        engine->declareMethod("function FreeSpace: Extended",
                              [](Persistent* self, TktCallArguments&) {
                                  return ScriptValue(engineOf(self).FreeSpace());
                              });
        engine->declareMethod("procedure AddAnchor(const Text: String)",
                              [](Persistent* self, TktCallArguments& call) {
                                  engineOf(self).AddAnchor(call.values.at(0).toWideString());
                                  return ScriptValue();
                              });
        engine->declareMethod("function GetAnchorPage(const Text: String): Integer",
                              [](Persistent* self, TktCallArguments& call) {
                                  // The page number found for the anchor is narrowed to the
                                  // script's 32-bit Integer.
                                  return ScriptValue(int32_t(engineOf(self).GetAnchorPage(
                                      call.values.at(0).toWideString())));
                              });
    }
    bw::script::TktClassVariable* outline =
        RegisterReportScriptClass(script, TbwkOutline::staticClassInfo());
    // Same guard as for the engine: AddItem present means LevelRoot and LevelUp are too.
    if (!outline->findMember("AddItem")) {
        outline->declareMethod("procedure AddItem(const Text: String)",
                               [](Persistent* self, TktCallArguments& call) {
                                   outlineOf(self).AddItem(call.values.at(0).toWideString());
                                   return ScriptValue();
                               });
        outline->declareMethod("procedure LevelRoot", [](Persistent* self, TktCallArguments&) {
            outlineOf(self).LevelRoot();
            return ScriptValue();
        });
        outline->declareMethod("procedure LevelUp", [](Persistent* self, TktCallArguments&) {
            outlineOf(self).LevelUp();
            return ScriptValue();
        });
    }
}

} // namespace bw::report
