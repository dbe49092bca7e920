#include "script/TktVariables.h"

#include "core/NativeStack.h"
#include "script/TktScript.h"
#include "script/bridge/TktClassBridge.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <algorithm>

namespace bw::script {

QByteArray typeDisplayName(TktVarType type, const QByteArray& typeText) {
    switch (type) {
    case TktVarType::fvtInt:
        return "Integer";
    case TktVarType::fvtBool:
        return "Boolean";
    case TktVarType::fvtFloat:
        return "Extended";
    case TktVarType::fvtChar:
        return "Char";
    case TktVarType::fvtString:
        return "String";
    case TktVarType::fvtClass:
    case TktVarType::fvtEnum:
        return typeText;
    case TktVarType::fvtArray:
        return "Array";
    default:
        return "Variant";
    }
}

bool assignmentCompatible(TktVarType target, const QByteArray& targetText, TktVarType source,
                          const QByteArray& sourceText, TktTypeCheck check,
                          const TktScript* classes) {
    using T = TktVarType;
    if (source == T::fvtVariant && target != T::fvtConstructor)
        return true;
    switch (target) {
    case T::fvtInt:
        return source == T::fvtInt || source == T::fvtEnum ||
               (check == TktTypeCheck::Operand && source == T::fvtFloat);
    case T::fvtBool:
        return source == T::fvtBool;
    case T::fvtFloat:
        return source == T::fvtInt || source == T::fvtFloat;
    case T::fvtChar:
    case T::fvtString:
        return source == T::fvtChar || source == T::fvtString;
    case T::fvtClass:
        if (source != T::fvtClass)
            return false;
        return upperName(sourceText) == upperName(targetText) ||
               (classes && classDescendsFrom(*classes, sourceText, targetText));
    case T::fvtArray:
        return source == T::fvtArray;
    case T::fvtVariant:
        return true;
    case T::fvtEnum:
        return (source == T::fvtEnum && upperName(sourceText) == upperName(targetText)) ||
               source == T::fvtInt;
    case T::fvtConstructor:
        return false;
    }
    return false;
}

QByteArray upperName(QByteArrayView name) {
    QByteArray out(name.data(), name.size());
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

TktCustomVariable::~TktCustomVariable() = default;

int TktCustomVariable::requiredParamCount() const {
    // Arguments are given in order: every parameter up to the last one without a default must
    // be given, even when an earlier one has a default.
    int n = 0;
    for (int i = 0; i < int(params.size()); ++i)
        if (!params[i]->hasDefault)
            n = i + 1;
    return n;
}

ScriptValue TktVariable::converted(const ScriptValue& value) const {
    return tktConvertedToType(valueType, value);
}

ScriptValue tktConvertedToType(TktVarType type, const ScriptValue& value) {
    switch (type) {
    case TktVarType::fvtInt:
        return value.kind() == ValueKind::Integer ? value : ScriptValue(value.toInt());
    case TktVarType::fvtBool:
        return value.kind() == ValueKind::Boolean ? value : ScriptValue(value.toBool());
    case TktVarType::fvtFloat:
        return value.kind() == ValueKind::Double ? value : ScriptValue(value.toDouble());
    case TktVarType::fvtChar:
    case TktVarType::fvtString:
        return value.isString() ? value : ScriptValue(value.toByteString());
    default:
        return value;
    }
}

ScriptValue TktVariable::readThroughHandler() const {
    ScriptValue v = (*onGetVarValue)(itemName, valueType, storedValue);
    if (!v.isNull())
        return v;
    return storedValue;
}

std::unique_ptr<TktVariable> makeTypedVariable(TktVarType type) {
    if (type == TktVarType::fvtString || type == TktVarType::fvtChar)
        return std::make_unique<TktStringVariable>();
    return std::make_unique<TktVariable>();
}

namespace {
thread_local int callDepth = 0;

// Script calls nest C++ calls: each call counts in the script's call depth, and the native stack
// left is checked too, so deep recursion ends in a catchable error whatever the frame sizes of
// the build.
void checkCallRoom() {
    if (callDepth >= TktScript::maxCallDepth || bw::NativeStackLow())
        throw TktRuntimeError(QStringLiteral("Stack overflow"));
}
} // namespace

TktProcVariable::TktProcVariable() {
    readOnly = true;
}
TktProcVariable::~TktProcVariable() = default;

ScriptValue TktProcVariable::readValue() {
    checkCallRoom();
    const QScopedValueRollback<int> depth(callDepth, callDepth + 1);
    TktScript& scope = *localScope;
    // One walk up the scope chain finds the script whose program runs (its current scope
    // follows the call) and the root, kept busy so that this procedure outlives a program
    // removed meanwhile by a host call or a handler.
    TktScript* main = nullptr;
    TktScript* root = &scope;
    for (TktScript* s = &scope; s; s = s->parentScope) {
        if (!main && s->runState().isMainProgram)
            main = s;
        root = s;
    }
    const TktScript::BusyScope busy(*root, TktScript::BusyScope::Root);
    const bool wasActive = callActive;
    callActive = true;
    if (isFunction)
        result->storedValue = ScriptValue();
    TktScript* const outerScope = main ? main->runState().currentScope : nullptr;
    if (main)
        main->runState().currentScope = &scope;
    const auto endRun = qScopeGuard([&] {
        scope.runState().endRun();
        if (main)
            main->runState().currentScope = outerScope;
        callActive = wasActive;
    });
    scope.runState().beginRun();
    scope.mainStatement().runBody();
    return isFunction ? result->storedValue : ScriptValue::null();
}

void TktProcVariable::storeArguments(const QList<ScriptValue>& args) {
    for (size_t i = 0; i < params.size(); ++i) {
        TktParamItem& p = *params[i];
        if (qsizetype(i) < args.size())
            p.writeValue(args[qsizetype(i)]);
        else if (p.hasDefault)
            p.writeValue(p.defaultValue);
        else
            p.storedValue = ScriptValue::null(); // no argument: Null, whatever the type
    }
}

ScriptValue TktMethodHelper::readValue() {
    // Host functions are called by designators, which pass the arguments; read alone (without
    // arguments) a function gets an empty argument list.
    if (!callback)
        return ScriptValue(int32_t(0));
    TktCallArguments call{itemUpperName, {}};
    for (const auto& p : params)
        call.values.push_back(p->storedValue);
    return callback(call);
}

} // namespace bw::script
