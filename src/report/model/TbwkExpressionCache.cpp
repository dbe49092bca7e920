#include "report/model/TbwkExpressionCache.h"

#include "core/Error.h"
#include "core/TextCodec.h"
#include "report/persist/Resources.h"
#include "script/TktScript.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

#include <new>

namespace bw::report {

using bw::script::TktProcVariable;
using bw::script::TktScript;

TbwkExpressionCache::TbwkExpressionCache(TktScript& mainScript)
    : mainScript_(mainScript), script_(std::make_unique<TktScript>(&mainScript)) {
    // Expressions name data sources and objects with Chinese names.
    script_->highCharIdentifiers = true;
}

TbwkExpressionCache::~TbwkExpressionCache() = default;

QByteArray TbwkExpressionCache::WrapperText(const QString& language, int number,
                                            const QByteArray& text) {
    const QByteArray name = "bwtf" + QByteArray::number(number);
    if (language.compare(QLatin1String("V++Evevir"), Qt::CaseInsensitive) == 0)
        return "Variant " + name + "() { return " + text + "; } {}";
    if (language.compare(QLatin1String("ZavedUvozid"), Qt::CaseInsensitive) == 0)
        return "function " + name + "\r\nreturn " + text + "\r\nend function";
    if (language.compare(QLatin1String("JScript"), Qt::CaseInsensitive) == 0)
        return "function " + name + "() { return " + text + "; }";
    return "function " + name + ": Variant; begin Result := " + text + " end; begin end.";
}

void TbwkExpressionCache::Clear() {
    ++clears_;
    functions_.clear();
    nextNumber_ = 0;
    script_->clearProgram();
}

QByteArray TbwkExpressionCache::FunctionName(const QString& text) const {
    const auto it = functions_.find(text);
    return it == functions_.end() ? QByteArray() : it->second.name;
}

std::optional<TbwkExpressionCache::Entry>
TbwkExpressionCache::compile(const QString& text, bool keep, QString& errorText) {
    const QByteArray name = "bwtf" + QByteArray::number(nextNumber_);
    script_->syntaxType = language_;
    script_->text = WrapperText(language_, nextNumber_, codec::encode936(text));
    // An item of that name may exist already: the function of an expression evaluated for
    // another script, still running while this one compiles. It is not this compile's.
    bw::script::TktCustomVariable* const before = script_->findOwnName(name);
    const bool compiled = script_->compileProgram();
    // Of equal names the newest is found: this compile's function, if it made one.
    bw::script::TktCustomVariable* const made = script_->findOwnName(name);
    auto* function = made != before ? dynamic_cast<TktProcVariable*>(made) : nullptr;
    if (!compiled || !function) {
        // The half-built function goes; the functions compiled before stay usable. A text that
        // does not parse builds nothing, and then there is nothing to free.
        if (made && made != before)
            script_->takeNamedItem(made);
        errorText = Resources().Get(QStringLiteral("clExprError")) + QStringLiteral(" '") + text +
                    QStringLiteral("': ") + script_->compileError().text();
        return std::nullopt;
    }
    Entry entry{name, function};
    if (keep) {
        ++nextNumber_;
        functions_.insert_or_assign(text, entry);
    }
    return entry;
}

ScriptValue TbwkExpressionCache::Evaluate(const QString& text, TktScript& script,
                                          QString& errorText) {
    errorText.clear();
    // The cache script looks names up through the evaluating script, and goes back to the
    // scope it had afterwards: the report's script, or the script of an evaluation still
    // running around this one. So it never keeps a scope that may be freed.
    const QScopedValueRollback<TktScript*> scope(script_->parentScope, &script);
    const QScopedValueRollback<bool> mainProgram(mainScript_.runState().isMainProgram);

    const bool keep = &script == &mainScript_;
    std::optional<Entry> entry;
    const auto it = keep ? functions_.find(text) : functions_.end();
    if (it != functions_.end())
        entry = it->second;
    else if (!(entry = compile(text, keep, errorText)))
        return ScriptValue::null();
    // A function compiled for another script is freed after its one call, unless the call
    // cleared the cache (a preparation): the program, this function with it, is gone then.
    const auto dropFunction =
        qScopeGuard([this, function = keep ? nullptr : entry->function, clearsBefore = clears_] {
            if (function && clears_ == clearsBefore)
                script_->takeNamedItem(function);
        });

    TktProcVariable& function = *entry->function;
    mainScript_.runState().isMainProgram = false;
    try {
        if (!function.callActive) {
            function.storeArguments({});
            return function.readValue();
        }
        // Evaluated again from inside itself (through Get or Calc): the call keeps the outer
        // call's locals.
        return script_->callScriptFunction(entry->name, {});
    } catch (const TbwkCalcError&) {
        throw;
    } catch (const bw::Exception& e) {
        errorText = e.message();
    } catch (const std::bad_alloc&) {
        errorText = bw::OutOfMemoryText();
    }
    return ScriptValue::null();
}

} // namespace bw::report
