#include "script/TktStatement.h"

#include "script/TktNumericCode.h"
#include "script/TktScript.h"

#include "core/TextCodec.h"

namespace bw::script {

TktStatement::~TktStatement() = default;

// Inlined into the statements below: it runs before every statement.
[[gnu::always_inline]] inline bool TktStatement::reportLine() {
    script->reportLine(sourceUnitName, sourcePlace);
    return !script->runState().stopRequested;
}

void TktStatement::runItems() {
    const TktRunState& s = script->runState();
    if (s.stopRequested)
        return;
    for (const auto& item : items) {
        item->run();
        // A stop is tested with the other requests: it would end the list before the next item.
        if (s.stopRequested | s.breakRequested | s.continueRequested | s.exitRequested)
            return;
    }
}

[[gnu::always_inline]] inline bool TktStatement::passDone() {
    // The loop's own line is reported again, so a loop whose body runs no statement (an empty
    // body, or one that only continues) still lets the host stop the run.
    return reportLine();
}

void TktAssignmentStmt::resolve() {
    if (designator->kind == TktDesignator::Kind::Variable)
        targetVariable_ = tktPlainVariable(designator->variable);
    if (TktCustomVariable* v = expression->directVariable())
        sourceVariable_ = tktPlainVariable(v);
    sourceConstant_ = expression->rootConstant();
    sourceCode_ = expression->numericCode();
}

[[gnu::always_inline]] inline ScriptValue TktAssignmentStmt::source() const {
    if (sourceVariable_)
        return sourceVariable_->readValue();
    if (sourceConstant_)
        return *sourceConstant_;
    if (sourceCode_) {
        TktNumber n;
        if (sourceCode_->run(n))
            return ScriptValue(n);
    }
    return expression->readValue();
}

void TktAssignmentStmt::run() {
    if (!reportLine())
        return;
    ScriptValue value = source();
    if (modificator) {
        // s := s + 'x' on a string variable appends in place instead of copying the string.
        if (modificator == '+' && targetVariable_ && value.kind() == ValueKind::String &&
            targetVariable_->storedValue.kind() == ValueKind::String &&
            !targetVariable_->storedValue.isArray() &&
            !(targetVariable_->onGetVarValue && *targetVariable_->onGetVarValue) &&
            !targetVariable_->readOnly) {
            tktCheckJoinedLength(targetVariable_->storedValue, value);
            const QByteArray tail = value.toByteString();
            if (targetVariable_->storedValue.appendInPlace(tail))
                return;
            // Shared with another value: this variable takes a copy of its own.
            QByteArray bytes = targetVariable_->storedValue.toByteString();
            targetVariable_->storedValue = ScriptValue();
            bytes.append(tail);
            targetVariable_->storedValue = ScriptValue(bytes);
            return;
        }
        const ScriptValue old =
            targetVariable_ ? targetVariable_->readValue() : designator->readValue();
        static constexpr TktOperator ops[] = {TktOperator::Plus, TktOperator::Minus,
                                              TktOperator::Mul, TktOperator::DivFloat};
        const int opIndex = modificator == '+'   ? 0
                            : modificator == '-' ? 1
                            : modificator == '*' ? 2
                                                 : 3;
        ScriptValue fast;
        if (tktFastBinary(ops[opIndex], old, value, fast)) {
            if (targetVariable_)
                targetVariable_->writeTemporary(std::move(fast));
            else
                designator->writeValue(fast);
            return;
        }
        switch (modificator) {
        case '+':
            tktCheckJoinedLength(old, value);
            value = ScriptValue::add(old, value);
            break;
        case '-':
            value = ScriptValue::subtract(old, value);
            break;
        case '*':
            value = ScriptValue::multiply(old, value);
            break;
        default:
            value = ScriptValue::divide(old, value);
            break;
        }
    }
    if (targetVariable_)
        targetVariable_->writeTemporary(std::move(value));
    else
        designator->writeValue(value);
}

void TktCallStmt::resolve() {
    // Only Integer and Variant variables keep an Integer result unconverted.
    if (modificator && designator->kind == TktDesignator::Kind::Variable) {
        TktVariable* v = tktPlainVariable(designator->variable);
        if (v->valueType == TktVarType::fvtInt || v->valueType == TktVarType::fvtVariant) {
            stepVariable_ = v;
            stepDelta_ = modificator == '+' ? 1 : -1;
        }
    }
}

[[gnu::always_inline]] inline bool TktCallStmt::stepInPlace() {
    TktVariable* const v = stepVariable_;
    if (!v || v->readOnly || (v->onGetVarValue && *v->onGetVarValue) ||
        !v->storedValue.isPlainInt32())
        return false;
    int32_t next;
    if (__builtin_add_overflow(v->storedValue.plainInt32(), stepDelta_, &next))
        return false;
    v->storedValue.replacePlainInt32(next);
    return true;
}

[[gnu::always_inline]] inline void TktCallStmt::runInline() {
    if (!reportLine())
        return;
    // Everything but the in-place step is left to runGeneral, so callers' frames stay small.
    if (!stepInPlace())
        runGeneral();
}

void TktCallStmt::run() {
    runInline();
}

void TktCallStmt::runGeneral() {
    if (!modificator) {
        designator->wantsResult = false;
        designator->readValue();
        return;
    }
    // A step out of the 32-bit range takes the general write (widening or conversion).
    const ScriptValue one(int32_t(1));
    const ScriptValue old = designator->readValue();
    const TktOperator op = modificator == '+' ? TktOperator::Plus : TktOperator::Minus;
    ScriptValue next;
    if (!tktFastBinary(op, old, one, next))
        next = modificator == '+' ? ScriptValue::add(old, one) : ScriptValue::subtract(old, one);
    designator->writeValue(next);
}

void TktIfStmt::run() {
    if (!reportLine())
        return;
    // A branch is a body as a loop's is: one statement (the usual) runs without the list loop.
    if (condition->readCondition())
        runBody();
    else if (elseList)
        elseList->runBody();
}

void TktCaseStmt::run() {
    const ScriptValue value = condition->readValue();
    if (!reportLine())
        return;
    TktStatement* chosen = elseList.get();
    for (const auto& selector : selectors)
        if (selector->set->contains(value)) {
            chosen = selector.get();
            break;
        }
    if (!chosen)
        return;
    chosen->runItems();
    if (breakEndsCase)
        script->runState().breakRequested = false;
}

void TktWhileStmt::run() {
    if (!reportLine())
        return;
    TktRunState& s = script->runState();
    while (condition->readCondition()) {
        runBody();
        if (s.breakRequested || s.exitRequested)
            break;
        s.continueRequested = false;
        if (!passDone())
            break;
    }
    s.breakRequested = false;
}

void TktRepeatStmt::run() {
    if (!reportLine())
        return;
    TktRunState& s = script->runState();
    for (;;) {
        runItems();
        if (s.breakRequested || s.exitRequested)
            break;
        s.continueRequested = false;
        if (!passDone())
            break;
        const bool holds = condition->readCondition();
        if (holds != inverse)
            break;
    }
    s.breakRequested = false;
}

void TktForStmt::run() {
    const int32_t from = start->readValue().toInt();
    const int32_t to = end->readValue().toInt();
    if (!reportLine())
        return;
    TktRunState& s = script->runState();
    const int64_t passes = descending ? int64_t(from) - to + 1 : int64_t(to) - from + 1;
    int64_t v = from;
    for (int64_t i = 0; i < passes; ++i) {
        variable->storedValue = ScriptValue(int32_t(v));
        runBody();
        if (s.breakRequested || s.exitRequested)
            break;
        s.continueRequested = false;
        if (!passDone())
            break;
        v += descending ? -1 : 1;
    }
    s.breakRequested = false;
}

void TktVbForStmt::run() {
    ScriptValue counter = start->readValue();
    const ScriptValue last = end->readValue();
    const ScriptValue by = step ? step->readValue() : ScriptValue(int32_t(1));
    if (!reportLine())
        return;
    TktRunState& s = script->runState();
    const bool down = ScriptValue::compare(by, ScriptValue(int32_t(0))) < 0;
    while (down ? ScriptValue::compare(counter, last) >= 0
                : ScriptValue::compare(counter, last) <= 0) {
        variable->writeValue(counter);
        runItems();
        if (s.breakRequested || s.exitRequested)
            break;
        s.continueRequested = false;
        if (!passDone())
            break;
        counter = ScriptValue::add(counter, by);
    }
    s.breakRequested = false;
}

void TktCppForStmt::run() {
    if (!reportLine())
        return;
    TktRunState& s = script->runState();
    if (init)
        init->runItems();
    // A stepping part of one statement (i++, the usual) runs without the list around it: after
    // the last statement of a pass nothing is left for the list's checks to skip, and the loop
    // tests the stop request next anyway.
    TktStatement* const singleStep =
        stepping && stepping->items.size() == 1 ? stepping->items.front().get() : nullptr;
    // The usual step, x++ or x--, is called directly rather than through the table.
    TktCallStmt* const stepCall = dynamic_cast<TktCallStmt*>(singleStep);
    const TktExpression* const test = condition.get();
    TktStatement* const onlyItem = items.size() == 1 ? items.front().get() : nullptr;
    while (!s.stopRequested && (!test || test->readCondition())) {
        if (!onlyItem)
            runItems();
        else if (!s.stopRequested)
            onlyItem->run();
        if (s.breakRequested || s.exitRequested)
            break;
        s.continueRequested = false;
        // The loop's line is reported before the step as well: a debugger stepping through
        // the loop stops on its line after each pass.
        if (!passDone())
            break;
        if (stepCall)
            stepCall->runInline();
        else if (singleStep)
            singleStep->run();
        else if (stepping)
            stepping->runItems();
    }
    s.breakRequested = false;
}

namespace {

QByteArray exceptionClassName(const Exception& e) {
    if (dynamic_cast<const ConvertError*>(&e))
        return "EConvertError";
    if (dynamic_cast<const ValueOperationError*>(&e))
        return e.message().contains(QLatin1String("zero")) ? "EZeroDivide" : "EVariantError";
    if (dynamic_cast<const FileError*>(&e))
        return "EFOpenError";
    if (dynamic_cast<const TktRuntimeError*>(&e) && e.message() == QLatin1String("Stack overflow"))
        return "EStackOverflow";
    return "Exception";
}

} // namespace

void TktTryStmt::run() {
    if (!reportLine())
        return;
    TktScript& s = *script;
    TktRunState& state = s.runState();
    if (isExcept) {
        try {
            runItems();
        } catch (const Exception& e) {
            s.setScriptVariable("ExceptionClassName", ScriptValue(exceptionClassName(e)));
            s.setScriptVariable("ExceptionMessage", ScriptValue(codec::encode936(e.message())));
            if (handler)
                handler->runItems();
        }
        return;
    }
    try {
        runItems();
    } catch (...) {
        const bool exit = state.exitRequested;
        state.exitRequested = false;
        if (handler)
            handler->runItems();
        state.exitRequested = exit;
        throw;
    }
    const bool exit = state.exitRequested;
    state.exitRequested = false;
    if (handler)
        handler->runItems();
    state.exitRequested = state.exitRequested || exit;
}

void TktBreakStmt::run() {
    script->runState().breakRequested = true;
}

void TktContinueStmt::run() {
    script->runState().continueRequested = true;
}

void TktExitStmt::run() {
    if (!reportLine())
        return;
    script->runState().exitRequested = true;
}

void TktWithStmt::run() {
    hiddenVariable->writeValue(designator->readValue());
}

} // namespace bw::script
