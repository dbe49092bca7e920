#include "report/views/ViewScriptMembers.h"

#include "report/model/ReportScriptClasses.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"
#include "script/bridge/TktClassBridge.h"

namespace bw::report {

using bw::script::TktCallArguments;

void RegisterViewScriptMembers(bw::script::TktScript& script) {
    bw::script::TktClassVariable* memo =
        RegisterReportScriptClass(script, TbwkCustomMemoView::staticClassInfo());
    if (!memo->findMember("CalcWidth")) {
        memo->declareMethod(
            "function CalcWidth: Extended", [](Persistent* self, TktCallArguments&) {
                return ScriptValue(static_cast<TbwkCustomMemoView*>(self)->CalcWidth());
            });
        memo->declareMethod(
            "function CalcHeight: Extended", [](Persistent* self, TktCallArguments&) {
                return ScriptValue(static_cast<TbwkCustomMemoView*>(self)->CalcHeight());
            });
    }
    bw::script::TktClassVariable* picture =
        RegisterReportScriptClass(script, TbwkPictureView::staticClassInfo());
    if (!picture->findMember("LoadFromFile"))
        picture->declareMethod("procedure LoadFromFile(filename: String)",
                               [](Persistent* self, TktCallArguments& call) {
                                   static_cast<TbwkPictureView*>(self)->LoadFromFile(
                                       call.values.at(0).toWideString());
                                   return ScriptValue();
                               });
}

} // namespace bw::report
