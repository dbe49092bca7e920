#include "report/model/TbwkExpressionCache.h"

#include "core/TextCodec.h"
#include "report/persist/Resources.h"
#include "script/TktScript.h"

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
    functions_.clear();
    nextNumber_ = 0;
    script_->clearProgram();
}

QByteArray TbwkExpressionCache::FunctionName(const QString& text) const {
    const auto it = functions_.constFind(text);
    return it == functions_.cend() ? QByteArray() : it->name;
}

const TbwkExpressionCache::Entry* TbwkExpressionCache::compile(const QString& text,
                                                               QString& errorText) {
    const QByteArray name = "bwtf" + QByteArray::number(nextNumber_);
    script_->syntaxType = language_;
    script_->text = WrapperText(language_, nextNumber_, codec::encode936(text));
    const bool compiled = script_->compileProgram();
    auto* function = dynamic_cast<TktProcVariable*>(script_->findOwnName(name));
    if (!compiled || !function) {
        // The half-built function goes; the functions compiled before stay usable.
        if (bw::script::TktCustomVariable* item = script_->findOwnName(name)) {
            script_->removeNamedItem(item);
            delete item;
        }
        errorText = Resources().Get(QStringLiteral("clExprError")) + QStringLiteral(" '") + text +
                    QStringLiteral("': ") + script_->errorText;
        return nullptr;
    }
    ++nextNumber_;
    Entry& entry = functions_[text];
    entry.name = name;
    entry.function = function;
    entry.scope = script_->parentScope;
    return &entry;
}

ScriptValue TbwkExpressionCache::Evaluate(const QString& text, TktScript& script,
                                          QString& errorText) {
    errorText.clear();
    // The cache script looks names up through the evaluating script, and goes back to the
    // report's script afterwards, so it never keeps a scope that may be freed.
    struct Restore {
        TktScript& cache;
        TktScript& main;
        bool wasMainProgram;
        ~Restore() {
            cache.parentScope = &main;
            main.isMainProgram = wasMainProgram;
        }
    } restore{*script_, mainScript_, mainScript_.isMainProgram};
    script_->parentScope = &script;

    const Entry* entry = nullptr;
    const auto it = functions_.constFind(text);
    if (it != functions_.cend() && it->scope == &script)
        entry = &*it;
    else if (!(entry = compile(text, errorText)))
        return ScriptValue::null();

    // Copied: a nested evaluation may add entries and move this one.
    TktProcVariable& function = *entry->function;
    const QByteArray name = entry->name;
    mainScript_.isMainProgram = false;
    try {
        if (!function.callActive) {
            function.storeArguments({});
            return function.readValue();
        }
        // Evaluated again from inside itself (through Get or Calc): the call keeps the outer
        // call's locals.
        return script_->callScriptFunction(name, {});
    } catch (const TbwkCalcError&) {
        throw;
    } catch (const bw::Exception& e) {
        errorText = e.message();
    } catch (const std::bad_alloc&) {
        errorText = QStringLiteral("Out of memory");
    }
    return ScriptValue::null();
}

} // namespace bw::report
