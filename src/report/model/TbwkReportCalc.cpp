// The report's calculation interface: TbwkCalcContext does the work, the report adds the host
// callbacks around the object events.

#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkReport.h"
#include "report/model/TbwkReportComponent.h"

namespace bw::report {

// Every member up to DoParamEvent forwards to calc_ unchanged; the report keeps no calculation
// state of its own.
bw::script::TktScript& TbwkReport::Script() {
    return calc_->Script();
}

bool TbwkReport::GetValue(const QString& name, ScriptValue& value) {
    return calc_->GetValue(name, value);
}

ScriptValue TbwkReport::Calc(const QString& expr) {
    return calc_->Calc(expr);
}

ScriptValue TbwkReport::Calc(const QString& expr, bw::script::TktScript& script) {
    return calc_->Calc(expr, script);
}

ScriptValue TbwkReport::CalcFromScript(const QString& expr) {
    return calc_->CalcFromScript(expr);
}

bool TbwkReport::PrepareScript() {
    return calc_->PrepareScript();
}

void TbwkReport::DoNotifyEvent(TbwkComponent* object, const QString& eventName, bool always) {
    calc_->DoNotifyEvent(object, eventName, always);
}

void TbwkReport::DoParamEvent(const QString& eventName, QList<ScriptValue>& args, bool always) {
    calc_->DoParamEvent(eventName, args, always);
}

// The host callback runs first, even for a null object; the script procedure named in the object's
// OnBeforePrint runs only for a non-null object.
void TbwkReport::DoBeforePrint(TbwkReportComponent* object) {
    if (OnBeforePrint)
        OnBeforePrint(object);
    if (object)
        calc_->DoNotifyEvent(object, object->OnBeforePrint);
}

// Same order as DoBeforePrint: host callback first, then the object's OnAfterPrint procedure.
void TbwkReport::DoAfterPrint(TbwkReportComponent* object) {
    if (OnAfterPrint)
        OnAfterPrint(object);
    if (object)
        calc_->DoNotifyEvent(object, object->OnAfterPrint);
}

void TbwkReport::DoPreviewClick(TbwkReportComponent* view, int button, int shift, bool& modified,
                                bool doubleClick) {
    if (!view)
        return;
    // The fourth argument carries modified in, so the procedure can read and replace it.
    QList<ScriptValue> args{ScriptValue::objectHandle(view->Handle()), ScriptValue(int32_t(button)),
                            ScriptValue(int32_t(shift)), ScriptValue(modified)};
    // The procedure may free the view: the host then hears nothing of it.
    const Ref<TbwkReportComponent> alive(view);
    // always is passed as true, and the view goes along as an extra argument.
    calc_->DoParamEvent(doubleClick ? view->OnPreviewDblClick : view->OnPreviewClick, args, true,
                        view);
    // The size check keeps the read within the list if the procedure left fewer than four
    // arguments; otherwise modified keeps its value.
    if (args.size() > 3)
        modified = args[3].toBool();
    const auto& callback = doubleClick ? OnDblClickObject : OnClickObject;
    // The host hears of the click only if the view survived the procedure, as the reference alive
    // shows.
    if (callback && alive)
        callback(view, button, shift, modified);
}

} // namespace bw::report
