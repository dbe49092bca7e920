#include "script/TktDesignator.h"

#include "core/MessageText.h"
#include "script/TktMessages.h"
#include "script/TktScript.h"
#include "script/bridge/TktClassBridge.h"

#include <QScopeGuard>
#include <QVarLengthArray>

namespace bw::script {

namespace {

[[noreturn]] void indexError() {
    throw ValueOperationError(QStringLiteral("String index out of range"));
}

// A late-bound write to a member that cannot take a value (a method, a property without
// setter, a read-only indexed property) fails as the same write fails to compile when the
// class is known.
void checkWritable(const TktCustomVariable& member) {
    if (member.readOnly)
        throw TktRuntimeError(message(TktMessage::SLeftCantAssigned));
}

} // namespace

ScriptValue stringCharAt(const ScriptValue& text, int index) {
    if (text.kind() == ValueKind::OleStr) {
        const QString s = text.toWideString();
        if (index < 1 || index > s.size())
            indexError();
        return ScriptValue(QString(s.at(index - 1)));
    }
    const QByteArray s = text.toByteString();
    if (index < 1 || index > s.size())
        indexError();
    return ScriptValue(QByteArray(1, s.at(index - 1)));
}

ScriptValue stringWithChar(const ScriptValue& text, int index, const ScriptValue& ch) {
    if (text.kind() == ValueKind::OleStr) {
        QString s = text.toWideString();
        const QString c = ch.toWideString();
        if (index < 1 || index > s.size() || c.isEmpty())
            indexError();
        s[index - 1] = c.at(0);
        return ScriptValue(s);
    }
    QByteArray s = text.toByteString();
    const QByteArray c = ch.toByteString();
    if (index < 1 || index > s.size() || c.isEmpty())
        indexError();
    s[index - 1] = c.at(0);
    return ScriptValue(s);
}

namespace {

// The index an expression gives: read straight from a plain Integer variable that no host handler
// answers for (the usual a[i]), otherwise evaluated and converted.
int indexValue(const TktExpression& e) {
    if (const TktCustomVariable* v = e.directVariable();
        v && !(v->onGetVarValue && *v->onGetVarValue) && v->storedValue.isPlainInt32())
        return v->storedValue.plainInt32();
    const ScriptValue value = e.readValue();
    return value.isPlainInt32() ? value.plainInt32() : value.toInt();
}

} // namespace

TktDesignator::Indexes TktDesignator::indexes(const TktDesignatorItem& item) {
    Indexes out(qsizetype(item.args.size()));
    for (size_t i = 0; i < item.args.size(); ++i)
        out[qsizetype(i)] = indexValue(*item.args[i]);
    return out;
}

namespace {

// idx: count index values.
ScriptValue readIndexed(const TktDesignatorItem& item, const ScriptValue& base, const int* idx,
                        qsizetype count) {
    if (base.isArray())
        return count > 3 ? ScriptValue::null() : base.elementAt(idx, int(count));
    if (item.kind == TktDesignatorItem::Kind::ArrayIndex)
        throw ValueOperationError(QStringLiteral("Invalid variant operation"));
    if (count != 1)
        throw ValueOperationError(QStringLiteral("Invalid variant operation"));
    return stringCharAt(base, idx[0]);
}

ScriptValue readIndexed(const TktDesignatorItem& item, const ScriptValue& base,
                        const TktDesignator::Indexes& idx) {
    return readIndexed(item, base, idx.constData(), idx.size());
}

ScriptValue writeIndexed(const TktDesignatorItem& item, ScriptValue base,
                         const TktDesignator::Indexes& idx, const ScriptValue& value) {
    if (base.isArray()) {
        if (idx.size() > 3)
            return base;
        base.setElementAt(idx.constData(), int(idx.size()),
                          item.elementType == TktVarType::fvtVariant
                              ? value
                              : tktConvertedToType(item.elementType, value));
        return base;
    }
    if (item.kind == TktDesignatorItem::Kind::ArrayIndex || idx.size() != 1)
        throw ValueOperationError(QStringLiteral("Invalid variant operation"));
    return stringWithChar(base, idx.first(), value);
}

} // namespace

ScriptValue TktDesignator::callProcedure(TktDesignatorItem& item, bool wantResult) {
    TktProcVariable& proc = *item.procedure;
    const size_t n = item.args.size();
    // The builder gives every parameter an argument (a default fills in for a missing one).
    Q_ASSERT(n == proc.params.size());
    // Arguments are evaluated before anything is stored, so f(f(1), 2) does not see its own
    // parameters change underneath; then they are moved into the parameters.
    constexpr size_t stackArguments = 4;
    ScriptValue stackValues[stackArguments];
    std::unique_ptr<ScriptValue[]> heapValues;
    ScriptValue* values = stackValues;
    if (n > stackArguments) {
        heapValues = std::make_unique<ScriptValue[]>(n);
        values = heapValues.get();
    }
    for (size_t i = 0; i < n; ++i) {
        const TktExpression& arg = *item.args[i];
        if (TktCustomVariable* v = arg.directVariable())
            values[i] = tktPlainVariable(v)->readValue(); // the usual f(x): no tree to walk
        else
            values[i] = arg.readValue();
    }
    proc.wantsResult = wantResult;
    const std::unique_ptr<TktParamItem>* params = proc.params.data();
    // Stores the arguments, runs the body and takes the by-reference results back into values.
    // The result is built in place (no move into a variable declared before).
    const auto run = [&]() -> ScriptValue {
        for (size_t i = 0; i < n; ++i)
            params[i]->writeTemporary(std::move(values[i]));
        ScriptValue value = proc.TktProcVariable::readValue(); // known: no virtual call
        if (proc.hasByRefParams)
            for (size_t i = 0; i < n; ++i)
                if (params[i]->isByRef)
                    values[i] = params[i]->storedValue;
        return value;
    };
    // A call made while the procedure runs: the running activation's locals go aside and come
    // back by a swap, also when the call fails. By-reference results are read before they come
    // back, and written into the arguments after that, so an argument that is itself one of
    // those locals keeps the result.
    const auto runNested = [&]() -> ScriptValue {
        TktProcVariable::SavedLocals saved;
        proc.saveLocals(saved);
        const auto restoreLocals = qScopeGuard([&] { proc.restoreLocals(saved); });
        return run();
    };
    ScriptValue result = proc.callActive ? runNested() : run();
    if (!proc.hasByRefParams)
        return result;
    for (size_t i = 0; i < n; ++i)
        if (params[i]->isByRef)
            item.args[i]->writeValue(values[i]);
    return result;
}

ScriptValue TktDesignator::callItem(TktDesignatorItem& item, bool wantResult,
                                    const ScriptValue& object) {
    if (item.procedure)
        return callProcedure(item, wantResult);
    TktCustomVariable* target = item.item;
    if (!target->isCallable()) {
        if (item.member)
            item.member->bindObject(object);
        return target->readValue();
    }
    const size_t n = item.args.size();
    // Arguments are evaluated before anything is stored, so f(f(1), 2) does not see its own
    // parameters change underneath.
    // Short argument lists (nearly all) stay on the stack; the values are moved into the
    // parameters, and the slots take the by-reference results back afterwards.
    constexpr size_t stackArguments = 4;
    ScriptValue stackValues[stackArguments];
    std::vector<ScriptValue> heapValues;
    ScriptValue* values = stackValues;
    if (n > stackArguments) {
        heapValues.resize(n);
        values = heapValues.data();
    }
    for (size_t i = 0; i < n; ++i) {
        // A macro takes the source text of what the script wrote; an argument filled in from
        // the parameter's default has none and passes the default value.
        const TktExpression& arg = *item.args[i];
        if (target->macroCall && !arg.sourceText.isEmpty())
            values[i] = ScriptValue(arg.sourceText);
        else if (TktCustomVariable* v = arg.directVariable())
            values[i] = tktPlainVariable(v)->readValue(); // the usual f(x): no tree to walk
        else
            values[i] = arg.readValue();
    }
    target->wantsResult = wantResult;
    // Members learn their object only now: an argument may use the same member of another
    // object.
    if (item.member)
        item.member->bindObject(object);
    if (target->isHostFunction()) {
        auto* method = static_cast<TktMethodHelper*>(target);
        if (!method->callback)
            return ScriptValue(int32_t(0));
        TktCallArguments call{method->itemUpperName, {}};
        call.values.assign(std::make_move_iterator(values), std::make_move_iterator(values + n));
        ScriptValue result = method->callback(call);
        for (size_t i = 0; i < n && i < method->params.size() && i < call.values.size(); ++i)
            if (method->params[i]->isByRef)
                item.args[i]->writeValue(call.values[i]);
        return result;
    }
    auto* proc = static_cast<TktProcVariable*>(target);
    // By-reference results are read before the caller's locals come back, and written into
    // the arguments after that, so an argument that is itself one of those locals keeps the
    // result.
    const size_t passed = std::min(n, proc->params.size());
    QVarLengthArray<size_t, 8> byRef;
    ScriptValue result;
    {
        // A call made while the procedure runs gives the running activation its locals back.
        const bool recursive = proc->callActive;
        TktProcVariable::SavedLocals saved;
        if (recursive)
            proc->saveLocals(saved);
        const auto restoreLocals = qScopeGuard([&] {
            if (recursive)
                proc->restoreLocals(saved);
        });
        for (size_t i = 0; i < proc->params.size(); ++i) {
            TktParamItem& p = *proc->params[i];
            if (i < n)
                p.writeTemporary(std::move(values[i]));
            else
                p.storedValue = p.hasDefault ? p.defaultValue : ScriptValue::null();
        }
        result = proc->TktProcVariable::readValue(); // known: no virtual call
        for (size_t i = 0; i < passed; ++i)
            if (proc->params[i]->isByRef) {
                values[i] = proc->params[i]->storedValue;
                byRef.append(i);
            }
    }
    for (const size_t i : byRef)
        item.args[i]->writeValue(values[i]);
    return result;
}

ScriptValue TktDesignator::readLateMember(TktDesignatorItem& item, const ScriptValue& object) {
    TktCustomVariable* member = lateMember(*item.script, object, item.lateName);
    auto* helper = dynamic_cast<TktMemberHelper*>(member);
    if (!member->isCallable()) {
        if (!item.args.empty())
            throw TktRuntimeError(message(TktMessage::STooManyParams));
        if (helper)
            helper->bindObject(object);
        return member->readValue();
    }
    // The arguments were not checked when compiling: the member was not known yet.
    const size_t n = item.args.size();
    if (int(n) < member->requiredParamCount())
        throw TktRuntimeError(message(TktMessage::SNotEnoughParams));
    if (int(n) > member->paramCount())
        throw TktRuntimeError(message(TktMessage::STooManyParams));
    if (!member->isHostFunction())
        return ScriptValue::null();
    auto* method = static_cast<TktMethodHelper*>(member);
    TktCallArguments call{method->itemUpperName, {}};
    call.values.reserve(method->params.size());
    for (size_t i = 0; i < method->params.size(); ++i) {
        if (i < n)
            call.values.push_back(method->macroCall ? ScriptValue(item.args[i]->sourceText)
                                                    : item.args[i]->readValue());
        else
            call.values.push_back(method->params[i]->defaultValue);
    }
    if (!method->callback)
        return ScriptValue(int32_t(0));
    if (helper)
        helper->bindObject(object);
    ScriptValue result = method->callback(call);
    for (size_t i = 0; i < n; ++i)
        if (method->params[i]->isByRef)
            item.args[i]->writeValue(call.values[i]);
    return result;
}

TktIndexedPropertyHelper*
TktDesignator::lateIndexedProperty(size_t index, const ScriptValue& object, bool& skipsMember) {
    skipsMember = false;
    const TktDesignatorItem& item = items[index];
    if (item.kind == TktDesignatorItem::Kind::LateMember && item.args.empty() &&
        index + 1 < items.size() &&
        items[index + 1].kind == TktDesignatorItem::Kind::VariantIndex) {
        auto* property = dynamic_cast<TktIndexedPropertyHelper*>(
            lateMember(*item.script, object, item.lateName));
        skipsMember = property != nullptr;
        return property;
    }
    if (item.kind == TktDesignatorItem::Kind::VariantIndex && item.script &&
        object.kind() == ValueKind::Dispatch) {
        TktClassVariable* cls = classOfObject(*item.script, objectOfValue(object, "["));
        TktIndexedPropertyHelper* property = cls ? cls->defaultProperty() : nullptr;
        if (!property)
            throw TktRuntimeError(
                FillMessage(message(TktMessage::SClassError),
                            cls ? QString::fromLatin1(cls->itemName) : QStringLiteral("?")));
        return property;
    }
    return nullptr;
}

std::vector<ScriptValue> TktDesignator::indexValues(const TktIndexedPropertyHelper& property,
                                                    const TktDesignatorItem& brackets) {
    const int n = int(brackets.args.size());
    if (n < property.requiredParamCount())
        throw TktRuntimeError(message(TktMessage::SNotEnoughParams));
    if (n > property.paramCount())
        throw TktRuntimeError(message(TktMessage::STooManyParams));
    std::vector<ScriptValue> values;
    values.reserve(size_t(property.paramCount()));
    for (const auto& a : brackets.args)
        values.push_back(a->readValue());
    for (int i = n; i < property.paramCount(); ++i)
        values.push_back(property.params[size_t(i)]->defaultValue);
    return values;
}

ScriptValue TktDesignator::readPrefix(size_t count) {
    ScriptValue running = ScriptValue::null();
    for (size_t i = 0; i < count; ++i) {
        TktDesignatorItem& item = items[i];
        switch (item.kind) {
        case TktDesignatorItem::Kind::Item:
            running = callItem(item, i + 1 < items.size() || wantsResult, running);
            break;
        case TktDesignatorItem::Kind::LateMember:
        case TktDesignatorItem::Kind::VariantIndex: {
            bool skipsMember = false;
            if (TktIndexedPropertyHelper* property = lateIndexedProperty(i, running, skipsMember);
                property && (!skipsMember || i + 1 < count)) {
                const size_t brackets = skipsMember ? i + 1 : i;
                TktCallArguments call{property->itemUpperName,
                                      indexValues(*property, items[brackets])};
                property->bindObject(running);
                running = property->callback(call);
                i = brackets;
                break;
            }
            running = item.kind == TktDesignatorItem::Kind::LateMember
                          ? readLateMember(item, running)
                          : readIndexed(item, running, indexes(item));
            break;
        }
        default:
            running = readIndexed(item, running, indexes(item));
            break;
        }
    }
    return running;
}

void TktDesignator::writePrefix(size_t count, const ScriptValue& value) {
    if (count == 0)
        return;
    TktDesignatorItem& last = items[count - 1];
    if (last.kind == TktDesignatorItem::Kind::Item) {
        if (last.item->isCallable()) {
            // Results of calls are not variables; indexed properties are written through
            // their accessor.
            auto* indexed = dynamic_cast<TktIndexedPropertyHelper*>(last.item);
            if (!indexed)
                return;
            const ScriptValue object = readPrefix(count - 1);
            std::vector<ScriptValue> idx;
            idx.reserve(last.args.size());
            for (const auto& a : last.args)
                idx.push_back(a->readValue());
            indexed->bindObject(object);
            indexed->writeAt(std::move(idx), value);
            return;
        }
        if (last.member)
            last.member->bindObject(readPrefix(count - 1));
        last.item->writeValue(value);
        return;
    }
    if (last.kind == TktDesignatorItem::Kind::LateMember) {
        const ScriptValue object = readPrefix(count - 1);
        TktCustomVariable* member = lateMember(*last.script, object, last.lateName);
        checkWritable(*member);
        if (auto* property = dynamic_cast<TktIndexedPropertyHelper*>(member)) {
            std::vector<ScriptValue> values = indexValues(*property, last); // v.Items(i) := x
            property->bindObject(object);
            property->writeAt(std::move(values), value);
            return;
        }
        if (!last.args.empty())
            throw TktRuntimeError(message(TktMessage::STooManyParams));
        if (auto* helper = dynamic_cast<TktMemberHelper*>(member))
            helper->bindObject(object);
        member->writeValue(value);
        return;
    }
    if (last.kind == TktDesignatorItem::Kind::VariantIndex) {
        // v.Items[i] := x and v[i] := x on an object go to its indexed property.
        const bool afterLateMember = count >= 2 &&
                                     items[count - 2].kind == TktDesignatorItem::Kind::LateMember &&
                                     items[count - 2].args.empty();
        const ScriptValue object = readPrefix(afterLateMember ? count - 2 : count - 1);
        bool skipsMember = false;
        TktIndexedPropertyHelper* property =
            afterLateMember ? lateIndexedProperty(count - 2, object, skipsMember) : nullptr;
        if (!property && afterLateMember) {
            // An ordinary late member holding a string or an array: index its value.
        } else if (!property) {
            property = lateIndexedProperty(count - 1, object, skipsMember);
        }
        if (property) {
            checkWritable(*property);
            std::vector<ScriptValue> values = indexValues(*property, last);
            property->bindObject(object);
            property->writeAt(std::move(values), value);
            return;
        }
    }
    const Indexes idx = indexes(last);
    ScriptValue base = readPrefix(count - 1);
    writePrefix(count - 1, writeIndexed(last, std::move(base), idx, value));
}

ScriptValue TktDesignator::readOtherValue() {
    switch (kind) {
    case Kind::Variable:
        return variable->readValue();
    case Kind::Constant:
        return constant;
    case Kind::StringChar:
        return stringCharAt(variable->readValue(), items[1].args[0]->readValue().toInt());
    case Kind::ArrayElement: {
        const TktDesignatorItem& access = items[1];
        if (access.args.size() == 1) { // a[i]: the index needs no list
            const int index = indexValue(*access.args[0]);
            return readIndexed(access, variable->storedValue, &index, 1);
        }
        return readIndexed(access, variable->storedValue, indexes(access));
    }
    case Kind::ProcedureCall: // readValue calls it itself
        return callProcedure(items[0], wantsResult);
    case Kind::General:
        // A lone call, f(x): no path to walk before it, and no object for it.
        if (items.size() == 1 && items[0].kind == TktDesignatorItem::Kind::Item) {
            static const ScriptValue noObject = ScriptValue::null();
            return callItem(items[0], wantsResult, noObject);
        }
        break;
    }
    return readPrefix(items.size());
}

void TktDesignator::writeValue(const ScriptValue& value) {
    switch (kind) {
    case Kind::Variable:
        variable->writeValue(value);
        return;
    case Kind::Constant:
    case Kind::ProcedureCall: // a call's result is no variable
        return;
    case Kind::StringChar: {
        const int i = items[1].args[0]->readValue().toInt();
        variable->writeValue(stringWithChar(variable->readValue(), i, value));
        return;
    }
    case Kind::ArrayElement: {
        const TktDesignatorItem& access = items[1];
        int single = 0;
        Indexes many;
        const int* idx = &single;
        qsizetype count = 1;
        if (access.args.size() == 1) { // a[i]: the index needs no list
            single = indexValue(*access.args[0]);
        } else {
            many = indexes(access);
            idx = many.constData();
            count = many.size();
        }
        ScriptValue& stored = variable->storedValue;
        if (!stored.isArray()) // fails as reading it does, and as the general path does
            throw ValueOperationError(QStringLiteral("Invalid variant operation"));
        if (count > 3)
            return;
        const TktVarType elementType = access.elementType;
        // An Integer or Double element that already has its type is stored as it is.
        if (elementType != TktVarType::fvtVariant &&
            !(elementType == TktVarType::fvtInt && value.isPlainInt32()) &&
            !(elementType == TktVarType::fvtFloat && value.isPlainDouble())) {
            stored.setElementAt(idx, int(count), tktConvertedToType(elementType, value));
        } else {
            stored.setElementAt(idx, int(count), value);
        }
        return;
    }
    case Kind::General:
        break;
    }
    writePrefix(items.size(), value);
}

} // namespace bw::script
