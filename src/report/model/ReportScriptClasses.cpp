/*
 * Registers report classes and their extra members with a script. Classes go through the
 * published-class bridge. Object variables are registered after their class chain. A process-wide
 * list collects member-registration callbacks, which RegisterReportScriptMembers runs before
 * adding the report's own Calc and Terminated.
 */
#include "report/model/ReportScriptClasses.h"

#include "core/PropertyRegistry.h"
#include "report/model/TbwkReport.h"
#include "report/persist/ReportClasses.h"
#include "script/bridge/TktClassBridge.h"

#include <algorithm>
#include <vector>

namespace bw::report {

using bw::script::TktCallArguments;
using bw::script::TktClassVariable;
using bw::script::TktScript;

TktClassVariable* RegisterReportScriptClass(TktScript& script, const ClassInfo& info) {
    // The published-class registration brings the ancestors first and keeps existing ones.
    return bw::script::registerPublishedClass(script, info);
}

void RegisterReportScriptObject(TktScript& script, const QByteArray& name, Persistent* object) {
    RegisterReportScriptClass(script, *object->classInfo());
    bw::script::registerObject(script, name, object);
}

namespace {
std::vector<ReportScriptMembers>& addedMembers() {
    // A function-local static, so the list is constructed on first use even when callers add to it
    // during static start-up.
    static std::vector<ReportScriptMembers> members;
    return members;
}
} // namespace

void AddReportScriptMembers(ReportScriptMembers members) {
    auto& list = addedMembers();
    // Adding the same function again keeps a single entry, so its members are registered only once
    // per script.
    if (std::find(list.begin(), list.end(), members) == list.end())
        list.push_back(members);
}

void RegisterReportScriptMembers(TktScript& script) {
    ReportClasses(); // the library's classes, and the members their parts add, are registered
    for (ReportScriptMembers members : addedMembers())
        members(script);
    TktClassVariable* cls = RegisterReportScriptClass(script, TbwkReport::staticClassInfo());
    // A report class that already has Calc was set up by an earlier call; returning here avoids
    // declaring Calc and Terminated twice.
    if (cls->findMember("Calc"))
        return;
    cls->declareMethod("function Calc(const Expr: String): Variant",
                       [](Persistent* self, TktCallArguments& call) {
                           auto* report = static_cast<TbwkReport*>(self);
                           // Only the first argument is read, passed on as a wide string.
                           return report->CalcFromScript(call.values.at(0).toWideString());
                       });
    cls->declareProperty(
        "Terminated", "Boolean",
        [](Persistent* self) { return ScriptValue(static_cast<TbwkReport*>(self)->Terminated()); },
        [](Persistent* self, const ScriptValue& value) {
            static_cast<TbwkReport*>(self)->SetTerminated(value.toBool());
        });
}

} // namespace bw::report
