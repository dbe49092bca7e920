/*
 * Resolves names and evaluates expressions for one report, and runs its script's main block and
 * event procedures. The script and its expression cache are built together on first use by
 * Script(), which calc's callers invoke first, so cache_ is set whenever calc runs. Every
 * evaluation goes through calc, which tries GetValue's chain of lookups before compiling the text
 * through the cache. PrepareScript registers the report's objects and compiles its script before
 * RunMainBlock or events can find them, and ResetScript takes that out again. Errors are added to
 * the report's list and raised once as TbwkCalcError, while scriptDepth_ tells nested calls
 * whether a script is running.
 */
#include "report/model/TbwkCalcContext.h"

#include "core/MessageText.h"
#include "core/TextCodec.h"
#include "core/VariantConversion.h"
#include "report/model/ReportScriptClasses.h"
#include "report/model/ReportScriptModule.h"
#include "report/model/SystemVariables.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkReport.h"
#include "report/model/TbwkVariables.h"
#include "report/persist/Resources.h"
#include "script/TktMessages.h"
#include "script/TktScript.h"
#include "script/bridge/TktClassBridge.h"
#include "script/builtins/TktBuiltIns.h"
#include "script/coremodules/TktRTTIModule.h"

#include <QScopedValueRollback>
#include <mutex>

namespace bw::report {

using bw::script::TktCallArguments;
using bw::script::TktCustomVariable;
using bw::script::TktProcVariable;
using bw::script::TktScript;

namespace {

// One dialog host for the whole process. It is read only when a context builds its script, so a
// change reaches only scripts built afterwards.
std::shared_ptr<bw::script::TktDialogHost>& dialogsSlot() {
    static std::shared_ptr<bw::script::TktDialogHost> dialogs;
    return dialogs;
}

// Returns an empty string when the call has fewer arguments than index. A byte string is decoded
// with codec::decode936; any other value is converted to wide text.
QString macroText(const TktCallArguments& call, size_t index) {
    if (index >= call.values.size())
        return QString();
    const ScriptValue& v = call.values[index];
    // A macro argument arrives as its source text; a missing one as its default value.
    return v.kind() == bw::ValueKind::String ? codec::decode936(v.toByteString())
                                             : v.toWideString();
}

// The error-line hook of the data sources: the object being evaluated in that report.
void installCurrentObjectHook() {
    // The hook is process-wide; call_once installs it for the first context only, also when
    // contexts are created on several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        // A component that is not a report gives an empty object name.
        SetCurrentObjectNameHook([](const TbwkComponent* report) {
            auto* r = dynamic_cast<const TbwkReport*>(report);
            return r ? r->ActiveObjectName : QString();
        });
    });
}

} // namespace

TbwkCalcContext::TbwkCalcContext(TbwkReport& report) : report_(report) {
    installCurrentObjectHook();
}

TbwkCalcContext::~TbwkCalcContext() {
    // The cache's script refers to the report's script: it goes first.
    cache_.reset();
    script_.reset();
}

// Only replaces the shared slot; a context whose script already exists keeps the host it took.
void TbwkCalcContext::SetScriptDialogs(std::shared_ptr<bw::script::TktDialogHost> dialogs) {
    dialogsSlot() = std::move(dialogs);
}

TktScript& TbwkCalcContext::Script() {
    if (!script_) {
        script_ = std::make_unique<TktScript>();
        auto host = std::make_shared<bw::script::TktBuiltInHost>();
        // Without a shared dialog host, the built-in host keeps its own.
        if (dialogsSlot())
            host->dialogs = dialogsSlot();
        RegisterReportScriptModule();
        bw::script::addStandardModules(*script_, host);
        // The cache is bound to this script and made at the same moment, so cache_ is non-null
        // exactly when script_ is.
        cache_ = std::make_unique<TbwkExpressionCache>(*script_);
    }
    return *script_;
}

TbwkExpressionCache& TbwkCalcContext::ExpressionCache() {
    // Called only to make sure cache_ exists.
    Script();
    return *cache_;
}

// ---- names -----------------------------------------------------------------------------------

bool TbwkCalcContext::GetValue(const QString& name, ScriptValue& value) {
    // Cleared first, so a false return always leaves a null value.
    value = ScriptValue();

    // Alias."Field": only this exact form reads a field directly.
    // A copy (shared strings): a host callback of the source may evaluate and add texts.
    const TbwkFieldReference reference = fieldReference(name);
    if (!reference.field.isEmpty())
        if (auto* dataSet = dynamic_cast<TbwkDataSet*>(report_.GetDataset(reference.alias))) {
            const QString& field = reference.field;
            value = dataSet->GetValue(field);
            // With ConvertNulls, a null field becomes 0, an empty string or false according to its
            // field type; other types stay null.
            if (value.isNull() && report_.EngineOptions.ConvertNulls) {
                switch (dataSet->GetFieldType(field)) {
                case fftNumeric:
                    value = ScriptValue(int32_t(0));
                    break;
                case fftString:
                    value = ScriptValue(QString());
                    break;
                case fftBoolean:
                    value = ScriptValue(false);
                    break;
                }
            }
            // A field answers true even when its value stays null.
            return true;
        }

    if (const TbwkSystemVariable* system = FindSystemVariable(name)) {
        value = system->read(engine_);
        return true;
    }

    // The host signals "not handled" with an invalid QVariant; the lookup then continues.
    if (report_.OnGetValue) {
        QVariant hostValue;
        report_.OnGetValue(name, hostValue);
        if (hostValue.isValid()) {
            value = scriptValueFromVariant(hostValue);
            return true;
        }
    }

    // Report variables are searched before globals, so a report variable hides a global one of the
    // same name. Categories are no values and are skipped.
    const int index = report_.Variables().IndexOf(name);
    if (index >= 0 && !report_.Variables().Items(index)->IsCategory())
        return variableValue(index, value);

    const int global = GlobalVariables().IndexOf(name);
    if (global >= 0 && !GlobalVariables().Items(global)->IsCategory()) {
        value = scriptValueFromVariant(GlobalVariables().Items(global)->Value);
        return true;
    }

    // Script variables; texts that are no name (most expressions) are not looked up.
    if (script_ && bw::Component::IsValidIdent(name)) {
        TktCustomVariable* item = script_->findName(codec::encode936(name));
        // Procedures, functions and types are no values: their names return false, and calc
        // compiles them as expressions.
        if (item && !item->isCallable() && !dynamic_cast<bw::script::TktTypeVariable*>(item)) {
            value = item->readValue();
            return true;
        }
    }
    return false;
}

const TbwkFieldReference& TbwkCalcContext::fieldReference(const QString& text) {
    static const TbwkFieldReference none;
    // Only a text ending in a quote can have the form Alias."Field"; any other returns the static
    // empty reference without touching the map.
    if (!text.endsWith(u'"'))
        return none;
    const auto it = fieldReferences_.find(text);
    if (it != fieldReferences_.end())
        return it->second;
    // Clearing invalidates every reference handed out before, which is why callers copy the
    // result.
    if (fieldReferences_.size() >= 10000) // texts built at run time must not grow it forever
        fieldReferences_.clear();
    // Failed splits are stored as the empty reference too, so a quoted text that is no field is
    // not split again.
    return fieldReferences_.insert_or_assign(text, SplitFieldReference(text).value_or(none))
        .first->second;
}

bool TbwkCalcContext::variableValue(int index, ScriptValue& value) {
    const TbwkVariable* variable = report_.Variables().Items(index);
    const QVariant& stored = variable->Value;
    // Values other than text are returned as they are, converted.
    if (stored.typeId() != QMetaType::QString) {
        value = scriptValueFromVariant(stored);
        return true;
    }
    const QString text = stored.toString();
    // A text of several lines is text; so is an empty one (it is no expression). Texts edited
    // on this platform may break lines with a line feed alone.
    if (text.contains(u'\n') || text.trimmed().isEmpty()) {
        value = ScriptValue(text);
        return true;
    }
    // evaluatingVariables_ holds the chain being evaluated. With A = "B + 1" and B = "A",
    // evaluating A pushes A, B pushes B, and B's text reaches A again, which is found here and
    // raises an error. Names compare without case.
    for (const QString& name : evaluatingVariables_)
        if (name.compare(variable->Name, Qt::CaseInsensitive) == 0)
            throw bw::Exception(
                QStringLiteral("Variable '%1' refers to itself").arg(variable->Name));
    // A long chain of variables naming each other recurses natively for every link: it ends
    // with an error line long before the stack does.
    constexpr qsizetype maxVariableDepth = 1000;
    if (evaluatingVariables_.size() >= maxVariableDepth)
        throw bw::Exception(QStringLiteral("Variable '%1' is nested too deeply in other variables")
                                .arg(variable->Name));
    evaluatingVariables_.append(variable->Name);
    // Removes the name on every exit, including an exception from hostCalc. A stale entry would
    // otherwise make a later, unrelated evaluation look like a self-reference.
    struct Pop {
        QStringList& list;
        ~Pop() { list.removeLast(); }
    } pop{evaluatingVariables_};
    // Inside a running script, the text is evaluated as a call from that script: an error is then
    // only raised, with the Calc prefix.
    value = hostCalc(text);
    return true;
}

// ---- evaluating ------------------------------------------------------------------------------

ScriptValue TbwkCalcContext::Calc(const QString& expr) {
    return calc(expr, Script(), Caller::Host);
}

ScriptValue TbwkCalcContext::Calc(const QString& expr, TktScript& script) {
    // Called only so cache_ exists; evaluation uses the script passed in.
    Script();
    return calc(expr, script, Caller::Host);
}

ScriptValue TbwkCalcContext::CalcFromScript(const QString& expr) {
    return calc(expr, Script(), Caller::RunningScript);
}

ScriptValue TbwkCalcContext::hostCalc(const QString& expr) {
    // Host code called from a running script reports its errors the way the script's own Calc
    // calls do.
    return calc(expr, Script(), ScriptRunning() ? Caller::RunningScript : Caller::Host);
}

ScriptValue TbwkCalcContext::calc(const QString& expr, TktScript& script, Caller caller) {
    QString error;
    ScriptValue value;
    try {
        // A plain name is answered without compiling. Errors raised by the lookup, such as a
        // self-referring variable, are caught below like compile errors.
        if (GetValue(expr, value))
            return value;
        // The cache reports failure either through error or by throwing; both reach the same
        // handling below.
        value = cache_->Evaluate(expr, script, error);
    } catch (const TbwkCalcError&) {
        throw; // reported where it happened
    } catch (const bw::Exception& e) {
        error = e.message();
    }
    if (error.isEmpty())
        return value;
    // From a script, the error is only raised and not added to Errors, so the script can catch it.
    if (caller == Caller::RunningScript) {
        // A Calc inside the expression failed the same way: its message already says so (one
        // prefix, however deep the Calc calls nest).
        static const QString prefix = QStringLiteral("Error in Calc expression: ");
        throw bw::Exception(error.startsWith(prefix) ? error : prefix + error);
    }
    // From the host, an active object "Memo1" makes the message "Memo1: " followed by the error.
    // It is added to Errors, then raised as TbwkCalcError, which outer calc calls pass through
    // unchanged.
    const QString message = report_.ActiveObjectName.isEmpty()
                                ? error
                                : report_.ActiveObjectName + QStringLiteral(": ") + error;
    report_.AddError(message);
    throw TbwkCalcError(message);
}

// ---- preparing the script --------------------------------------------------------------------

bool TbwkCalcContext::PrepareScript() {
    TktScript& script = Script();
    // Dropped so that no expression compiled before this preparation is reused.
    cache_->Clear();
    cache_->SetLanguage(report_.ScriptLanguage);
    // (The engine empties its own notification list when it starts.)

    valueVariable_ = selfVariable_ = nullptr;
    scriptError_.clear();
    // Clears the previous program and the report's earlier registrations, so preparing twice does
    // not register anything twice.
    script.clearProgram();
    script.resetOwnedItems(&report_);
    // Registrations made while this scope lives belong to report_, which is the owner that
    // resetOwnedItems(&report_) removes.
    const TktScript::RegistrarScope registering(script, &report_);
    script.runState().isMainProgram = true;

    // Every object leaves the designing state; only named objects become script names.
    for (TbwkComponent* object : report_.AllObjects()) {
        object->SetState(bw::Component::csDesigning, false);
        if (!object->Name().isEmpty())
            RegisterReportScriptObject(script, codec::encode936(object->Name()), object);
    }
    RegisterReportScriptMembers(script);
    RegisterReportScriptObject(script, "Report", &report_);
    // Engine and Outline are registered only while the engine state holds them.
    if (engine_.Engine)
        RegisterReportScriptObject(script, "Engine", engine_.Engine);
    if (engine_.Outline)
        RegisterReportScriptObject(script, "Outline", engine_.Outline);

    valueVariable_ = script.registerVariable("Value", "Variant", ScriptValue::null());
    QByteArray selfType = "Variant";
    // Self is typed as TbwkView when the class registry knows that class, and as Variant
    // otherwise.
    if (const ClassInfo* view = ClassRegistry::instance().find(u"TbwkView")) {
        RegisterReportScriptClass(script, *view);
        selfType = "TbwkView";
    }
    selfVariable_ = script.registerVariable("Self", selfType, ScriptValue::null());
    registerFunctions(script);

    QString source;
    // Each line gets a CR LF after it, the last line too.
    for (const QString& line : report_.ScriptText)
        source += line + QStringLiteral("\r\n");
    script.text = codec::encode936(source);
    script.syntaxType = report_.ScriptLanguage;
    if (!script.compileProgram()) {
        // The clScrError resource text is filled with the compile error's place and text.
        const QString text = FillMessage(
            Resources().Get(QStringLiteral("clScrError")),
            {QString::fromLatin1(script.compileError().place()), script.compileError().text()});
        scriptError_ = text;
        report_.AddError(text);
        // What the compiler built before the error must not run: an event or an expression
        // would call half-built procedures. The registrations stay; the error stays readable.
        script.removeOwnedItems(bw::script::tktProgramRegistrar);
        return false;
    }
    return true;
}

void TbwkCalcContext::registerFunctions(TktScript& script) {
    script.registerFunction("function Get(Name: String): Variant", [this](TktCallArguments& call) {
        // Get tries the normal name lookup first.
        const QString name = call.values.at(0).toWideString();
        ScriptValue value;
        if (GetValue(name, value))
            return value;
        const qsizetype paren = name.indexOf(u'(');
        // The word before the first parenthesis decides the case: "Sum(Value)" gives "SUM", and
        // the whole text is then evaluated as that macro call.
        const QString head = (paren < 0 ? name : name.left(paren)).trimmed().toUpper();
        for (const char* aggregate : {"SUM", "MIN", "MAX", "AVG", "COUNT"})
            if (head == QLatin1String(aggregate))
                return hostCalc(name);
        // An unknown name is only added to Errors; Get returns null and does not raise.
        report_.AddError(Resources().Get(QStringLiteral("clUnknownVar")) + u' ' + name);
        return ScriptValue();
    });
    script.registerFunction(
        "procedure Set(Name: String; Value: Variant)", [this](TktCallArguments& call) {
            const QString name = call.values.at(0).toWideString();
            // A name starting with a blank is a category of the list.
            if (name.isEmpty() || name.startsWith(u' '))
                throw bw::Exception(QStringLiteral("Set: '%1' is not a variable name").arg(name));
            // The value is stored as a QVariant through the report's variable list.
            report_.Variables().SetVariable(name, variantFromScriptValue(call.values.at(1)));
            return ScriptValue();
        });
    script.registerFunction(
        "macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant",
        [this](TktCallArguments& call) {
            // A macro gets its arguments as text, so only the branch chosen is ever evaluated.
            const ScriptValue condition = hostCalc(macroText(call, 0));
            // Only a value equal to true picks the second argument; null, empty and every other
            // value pick the third.
            const bool chosen = !condition.isNull() && !condition.isEmpty() &&
                                ScriptValue::equals(condition, ScriptValue(true));
            return hostCalc(macroText(call, chosen ? 1 : 2));
        });
    // Each aggregate gets its own closure that captures its function name.
    for (const char* name : {"SUM", "AVG", "MIN", "MAX"}) {
        const QString function = QString::fromLatin1(name);
        script.registerFunction(
            "macrofunction " + QByteArray(name) +
                "(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
            [this, function](TktCallArguments& call) {
                return aggregate(function, macroText(call, 0), macroText(call, 1),
                                 macroText(call, 2));
            });
    }
    script.registerFunction("macrofunction COUNT(Band: Variant = 0; Flags: Integer = 0): Variant",
                            [this](TktCallArguments& call) {
                                // COUNT has no Expr, so its first and second arguments are Band
                                // and Flags.
                                return aggregate(QStringLiteral("COUNT"), QString(),
                                                 macroText(call, 0), macroText(call, 1));
                            });
}

ScriptValue TbwkCalcContext::aggregate(const QString& function, const QString& expr,
                                       const QString& band, const QString& flags) {
    // Band and Flags arrive as source text: blank stands for 0, anything else is evaluated
    // (without the blanks around it, which a bare name must not carry). A band name gives the
    // band's object; every other value is taken as an integer.
    const QString bandText = band.trimmed(), flagsText = flags.trimmed();
    ScriptValue bandValue(int32_t(0));
    if (!bandText.isEmpty()) {
        // A band name evaluates to the band's object, which is kept as it is. "2" becomes the
        // integer 2.
        bandValue = hostCalc(bandText);
        if (bandValue.kind() != bw::ValueKind::Dispatch)
            bandValue = ScriptValue(bandValue.toInt());
    }
    const int flagsValue = flagsText.isEmpty() ? 0 : hostCalc(flagsText).toInt();
    // Without the engine's callback, every aggregate call fails here, after its arguments have
    // been evaluated.
    if (!engine_.AggregateResult)
        throw bw::Exception(
            QStringLiteral("The aggregate function %1 is not available: no report engine is "
                           "running")
                .arg(function));
    return engine_.AggregateResult(function, expr, bandValue, flagsValue);
}

// ---- running ---------------------------------------------------------------------------------

void TbwkCalcContext::RunMainBlock() {
    TktScript& script = Script();
    // Raises scriptDepth_ for the run so that ScriptRunning is true for host calls made inside it.
    // The rollback restores it on an exception too.
    const QScopedValueRollback running(scriptDepth_, scriptDepth_ + 1);
    script.runProgram();
}

void TbwkCalcContext::ResetScript() {
    // Nothing has been built yet, so there is nothing to take out.
    if (!script_)
        return;
    cache_->Clear();
    // ValueVariable and SelfVariable stay null until the next PrepareScript.
    valueVariable_ = selfVariable_ = nullptr;
    script_->clearProgram();
    script_->resetOwnedItems(&report_);
}

void TbwkCalcContext::StopScript() {
    if (script_)
        script_->stopProgram();
}

// Only adds the error line, naming the object when it has a name; nothing is raised.
void TbwkCalcContext::reportEventError(const TbwkComponent* object, const QString& message) {
    const QString name = object ? object->Name() : QString();
    report_.AddError(name.isEmpty() ? message : name + QStringLiteral(": ") + message);
}

void TbwkCalcContext::DoNotifyEvent(TbwkComponent* object, const QString& eventName, bool always) {
    // Events fire only while the engine runs, unless always is set.
    if (eventName.isEmpty() || !(engine_.Running || always))
        return;
    // The procedure's single argument is the object's handle, or handle 0 when there is no object.
    QList<ScriptValue> args{object ? ScriptValue::objectHandle(object->Handle())
                                   : ScriptValue::objectHandle(0)};
    // Passes always as true because the running check has just been made.
    DoParamEvent(eventName, args, true, object);
}

void TbwkCalcContext::DoParamEvent(const QString& eventName, QList<ScriptValue>& args, bool always,
                                   const TbwkComponent* object) {
    if (eventName.isEmpty() || !(engine_.Running || always))
        return;
    TktScript& script = Script();
    const QByteArray name = codec::encode936(eventName);
    // A name that is not a script procedure is logged and skipped. An undeclared name and a name
    // declared as something else get different messages.
    TktCustomVariable* item = script.findOwnName(name);
    if (!dynamic_cast<TktProcVariable*>(item)) {
        using bw::script::TktMessage;
        reportEventError(object,
                         item ? bw::script::message(TktMessage::SEventError)
                              : bw::script::messageWithName(TktMessage::SIdUndeclared, eventName));
        return;
    }
    // The name now: the procedure may free its object (Sender.Free) before it fails.
    const QString objectName = object ? object->Name() : QString();
    const QScopedValueRollback running(scriptDepth_, scriptDepth_ + 1);
    try {
        script.callScriptFunctionVar(name, args);
    } catch (const TbwkCalcError&) {
        throw;
    } catch (const bw::Exception& e) {
        // Any other error is logged once with the object's name and raised as TbwkCalcError, which
        // outer layers then pass through.
        const QString message =
            objectName.isEmpty() ? e.message() : objectName + QStringLiteral(": ") + e.message();
        report_.AddError(message);
        throw TbwkCalcError(message);
    }
}

} // namespace bw::report
