#pragma once

#include "core/Ref.h"
#include "core/ScriptValue.h"
#include "report/model/FieldReference.h"
#include "report/model/TbwkExpressionCache.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_map>

namespace bw {
class Persistent;
}

namespace bw::script {
class TktScript;
class TktCustomVariable;
class TktDialogHost;
} // namespace bw::script

namespace bw::report {

class TbwkComponent;
class TbwkReport;

// What the engine keeps up to date while it runs, read by the system variables and the script
// functions of the report. Before any run every number is 0 (Page# too).
struct TbwkEngineState {
    // Set while the engine runs: object events fire only then (unless asked to always fire).
    bool Running = false;
    // A double-pass run, and whether it is in its final pass (a single pass is final).
    bool DoublePass = false;
    bool FinalPass = true;
    // The vertical position being written on the current page, in pixels.
    double CurY = 0;
    // Start of the run, as date values (days since 30 December 1899; the time as a fraction).
    double StartDate = 0;
    double StartTime = 0;
    // The prepared pages' numbers: Page is LogicalPageNo, Page# is PageCursor + 1, TotalPages
    // is LogicalTotalPages.
    int LogicalPageNo = 0;
    int PageCursor = -1;
    int LogicalTotalPages = 0;
    // The engine's own: TotalPages#, Line, Line#.
    int TotalPages = 0;
    int DataLine = 0;
    int DataLineThrough = 0;
    // The objects scripts know as "Engine" and "Outline"; registered when present (the engine
    // and the prepared pages set them). They clear themselves when the object is freed.
    bw::Ref<bw::Persistent> Engine;
    bw::Ref<bw::Persistent> Outline;
    // The result of an aggregate function (SUM, AVG, MIN, MAX, COUNT) for the engine's current
    // state; without it the aggregate functions raise "not available". expr is the call's first
    // argument as written (empty for COUNT); band is the evaluated Band argument, a band's
    // object handle or an integer (0, also for a blank argument, stands for any band); flags is
    // the evaluated Flags argument (0 when blank).
    using AggregateFn = std::function<ScriptValue(const QString& function, const QString& expr,
                                                  const ScriptValue& band, int flags)>;
    AggregateFn AggregateResult;
};

// The report as the place where expressions, names and script events are evaluated. It owns
// the report's script (with the built-in functions), the expression cache and the engine state;
// TbwkReport delegates its calculation interface here.
class TbwkCalcContext {
public:
    explicit TbwkCalcContext(TbwkReport& report);
    ~TbwkCalcContext();
    TbwkCalcContext(const TbwkCalcContext&) = delete;
    TbwkCalcContext& operator=(const TbwkCalcContext&) = delete;

    // The report's script, made with the built-in functions on first use.
    bw::script::TktScript& Script();
    TbwkExpressionCache& ExpressionCache();
    TbwkEngineState& EngineState() { return engine_; }

    // Resolves a plain name: Alias."Field", a system variable, the host's OnGetValue, a report
    // variable (a one-line text is itself an expression), a global variable, a script variable.
    bool GetValue(const QString& name, ScriptValue& value);

    // Evaluates a name or an expression with the report's script (or another script). Errors
    // raise TbwkCalcError with the active object's name in front, also added to Errors.
    ScriptValue Calc(const QString& expr);
    ScriptValue Calc(const QString& expr, bw::script::TktScript& script);
    // The same for a call from a running script: the error reads "Error in Calc expression: ..."
    // and is only raised (scripts may catch it).
    ScriptValue CalcFromScript(const QString& expr);

    // Registers the report, its objects, the engine, the variables and the functions with the
    // report's script and compiles ScriptText; false (clScrError in Errors) on a compile error.
    bool PrepareScript();
    // The clScrError line of the last PrepareScript that failed to compile, else empty.
    const QString& ScriptError() const { return scriptError_; }
    // Runs the script's main block; errors are raised.
    void RunMainBlock();
    // Takes the report's registrations and the compiled program out of the script.
    void ResetScript();
    void StopScript();

    // Calls the script procedure eventName with the object as its argument when the engine runs
    // (or always). A procedure that does not exist and an error inside it give an error line
    // with the object's name in front; an error inside it is raised as well.
    void DoNotifyEvent(TbwkComponent* object, const QString& eventName, bool always = false);
    // The same with an argument list; arguments the procedure changes are copied back. object
    // only names the event's object in error lines.
    void DoParamEvent(const QString& eventName, QList<ScriptValue>& args, bool always = false,
                      const TbwkComponent* object = nullptr);

    // The script variables "Value" and "Self" of the last preparation (none before), which text
    // objects set before they evaluate.
    bw::script::TktCustomVariable* ValueVariable() const { return valueVariable_; }
    bw::script::TktCustomVariable* SelfVariable() const { return selfVariable_; }

    // Whether a script procedure or the main block of the report's script is running (host
    // functions then evaluate as calls from a running script).
    bool ScriptRunning() const { return scriptDepth_ > 0; }

    // The dialogs of ShowMessage and the like for the scripts of reports created afterwards;
    // none goes back to printing on standard output.
    static void SetScriptDialogs(std::shared_ptr<bw::script::TktDialogHost> dialogs);

private:
    enum class Caller { Host, RunningScript };
    ScriptValue calc(const QString& expr, bw::script::TktScript& script, Caller caller);
    bool variableValue(int index, ScriptValue& value);
    void registerFunctions(bw::script::TktScript& script);
    ScriptValue aggregate(const QString& function, const QString& expr, const QString& band,
                          const QString& flags);
    void reportEventError(const TbwkComponent* object, const QString& message);
    ScriptValue hostCalc(const QString& expr);

    TbwkReport& report_;
    std::unique_ptr<bw::script::TktScript> script_;
    std::unique_ptr<TbwkExpressionCache> cache_;
    TbwkEngineState engine_;
    bw::script::TktCustomVariable* valueVariable_ = nullptr;
    bw::script::TktCustomVariable* selfVariable_ = nullptr;
    // Alias."Field" texts already split into alias and field name (an empty field: not of that
    // form), so reading a field allocates nothing.
    const TbwkFieldReference& fieldReference(const QString& text);
    std::unordered_map<QString, TbwkFieldReference, TbwkTextHash> fieldReferences_;
    // Report variables being evaluated, to stop a variable that refers to itself.
    QStringList evaluatingVariables_;
    int scriptDepth_ = 0;
    QString scriptError_;
};

} // namespace bw::report
