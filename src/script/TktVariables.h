#pragma once

#include "core/ScriptValue.h"

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace bw::script {

class TktScript;

// Static types of script items and expressions, in this order.
enum class TktVarType {
    fvtInt,
    fvtBool,
    fvtFloat,
    fvtChar,
    fvtString,
    fvtClass,
    fvtArray,
    fvtVariant,
    fvtEnum,
    fvtConstructor,
};

// "Integer", "Boolean", ..., the class or enumeration name for class and enumeration types.
QByteArray typeDisplayName(TktVarType type, const QByteArray& typeText);

// What a type check is for: a value assigned to an item, or the right operand of an operator
// whose left operand has the target's type (an Integer then also takes a Float).
enum class TktTypeCheck { Assignment, Operand };

// Whether a value of type source may be assigned to (or combined as the right operand with) an
// item of type target. An object of a class is accepted by its own class and, with classes (the
// script whose registrations decide), by the classes it descends from.
bool assignmentCompatible(TktVarType target, const QByteArray& targetText, TktVarType source,
                          const QByteArray& sourceText,
                          TktTypeCheck check = TktTypeCheck::Assignment,
                          const TktScript* classes = nullptr);

// Upper-cases ASCII letters only: names are code page 936 bytes, whose high bytes stay as they
// are.
QByteArray upperName(QByteArrayView name);

// A run-time error raised by the engine itself ("Stack overflow", a failed unit, ...).
class TktRuntimeError : public Exception {
public:
    using Exception::Exception;
};

// A build error: a message for the place of the node being built.
class TktBuildError : public Exception {
public:
    using Exception::Exception;
};

// Asks the host for a variable's value; a Null answer means "use the stored value".
using TktGetVariableValueEvent =
    std::function<ScriptValue(const QByteArray& name, TktVarType type, const ScriptValue& old)>;

class TktParamItem;

// A named item of a script: variable, constant, type name, procedure or host function.
class TktCustomVariable {
public:
    TktCustomVariable() = default;
    virtual ~TktCustomVariable();
    TktCustomVariable(const TktCustomVariable&) = delete;
    TktCustomVariable& operator=(const TktCustomVariable&) = delete;

    void setName(const QByteArray& name) {
        itemName = name;
        itemUpperName = upperName(name);
    }

    virtual void writeValue(const ScriptValue& value) {
        if (!readOnly)
            storedValue = value;
    }
    virtual ScriptValue readValue() { return storedValue; }
    // As writeValue, for a value the caller no longer needs.
    virtual void writeTemporary(ScriptValue&& value) { writeValue(value); }

    // Items that take arguments: procedures, functions and host functions.
    virtual bool isCallable() const { return false; }
    // Plain data items that a designator may read and write directly.
    virtual bool isPlainVariable() const { return false; }
    virtual bool isStringVariable() const { return false; }
    // Host functions registered from declarations (TktMethodHelper).
    virtual bool isHostFunction() const { return false; }

    int paramCount() const { return int(params.size()); }
    // Parameters without a default come first; this many are required.
    int requiredParamCount() const;

    QByteArray itemName;
    QByteArray itemUpperName;
    TktVarType valueType = TktVarType::fvtVariant;
    QByteArray typeText;
    ScriptValue storedValue;
    bool readOnly = false;
    bool macroCall = false;
    bool wantsResult = true;
    TktCustomVariable* linkedItem = nullptr;
    QByteArray sourcePlace;
    QString sourceUnitName;
    const void* registrar = nullptr; // the owner that registered the item (see TktScript)
    TktGetVariableValueEvent* onGetVarValue = nullptr; // the owning script's handler
    TktVarType elementType = TktVarType::fvtVariant;   // elements of an array variable
    // Parameters of callable items (owned).
    std::vector<std::unique_ptr<TktParamItem>> params;
};

// The value converted to a static type, as a write to a variable of that type stores it
// (Integer, Boolean, Float and the string types convert; the other types take the value).
ScriptValue tktConvertedToType(TktVarType type, const ScriptValue& value);

// A typed variable: writes convert to the static type.
class TktVariable : public TktCustomVariable {
public:
    // Inline and final, so that callers holding a TktVariable call them directly: a value
    // already of the static type (the usual case) is stored without a call.
    void writeValue(const ScriptValue& value) final {
        if (readOnly)
            return;
        if (keepsAsIs(value))
            storedValue = value;
        else
            storedValue = converted(value);
    }
    void writeTemporary(ScriptValue&& value) final {
        if (readOnly)
            return;
        if (keepsAsIs(value))
            storedValue = std::move(value);
        else
            storedValue = converted(value);
    }
    ScriptValue readValue() final {
        if (onGetVarValue && *onGetVarValue)
            return readThroughHandler();
        return storedValue;
    }
    bool isPlainVariable() const override { return true; }
    // The value converted to the static type, as a write stores it.
    ScriptValue converted(const ScriptValue& value) const;

private:
    // The host handler's answer, or the stored value when it answers Null.
    ScriptValue readThroughHandler() const;
    // Whether the value is already of the static type, so a write stores it unconverted.
    bool keepsAsIs(const ScriptValue& value) const {
        return valueType == TktVarType::fvtVariant ||
               (valueType == TktVarType::fvtInt && value.isPlainInt32()) ||
               (valueType == TktVarType::fvtFloat && value.isPlainDouble());
    }
};

// A plain variable (isPlainVariable()) as the TktVariable it is, whose reads and writes are
// then called directly.
inline TktVariable* tktPlainVariable(TktCustomVariable* item) {
    Q_ASSERT(item->isPlainVariable() && dynamic_cast<TktVariable*>(item));
    return static_cast<TktVariable*>(item);
}

// A String or Char variable: stores the value's string form.
class TktStringVariable : public TktVariable {
public:
    bool isStringVariable() const override { return true; }
};

// A variable for values of a static type: a TktStringVariable for String and Char.
std::unique_ptr<TktVariable> makeTypedVariable(TktVarType type);

// A registered type name; ValueType is what variables of that type get.
class TktTypeVariable : public TktCustomVariable {};

// A parameter of a procedure or function; also the local variable holding the argument.
class TktParamItem final : public TktVariable {
public:
    ScriptValue defaultValue = ScriptValue::null();
    bool hasDefault = false;
    bool isByRef = false;
};

// A procedure or function of a script, with its own local scope.
class TktProcVariable : public TktCustomVariable {
public:
    TktProcVariable();
    ~TktProcVariable() override;
    bool isCallable() const override { return true; }
    // Runs the procedure with the argument values already stored in its parameters.
    ScriptValue readValue() override;
    void writeValue(const ScriptValue&) override {}

    // Stores values into the parameters: extra values are ignored, missing ones take their
    // defaults (or Null). Used by host-side calls.
    void storeArguments(const QList<ScriptValue>& args);
    // The values of the local scope's variables put aside during a recursive call. The few
    // locals procedures usually have are kept on the C++ stack, copied straight into place.
    class SavedLocals {
    public:
        SavedLocals() = default;
        ~SavedLocals() { clear(); }
        SavedLocals(const SavedLocals&) = delete;
        SavedLocals& operator=(const SavedLocals&) = delete;
        qsizetype size() const { return size_; }
        ScriptValue* data() { return data_; }
        // Copies the variables' values, dropping any held before.
        void copyFrom(TktCustomVariable* const* items, qsizetype count) {
            clear();
            data_ = count <= inlineCount
                        ? reinterpret_cast<ScriptValue*>(inline_)
                        : static_cast<ScriptValue*>(::operator new(sizeof(ScriptValue) * count));
            for (qsizetype i = 0; i < count; ++i)
                new (data_ + i) ScriptValue(items[i]->storedValue); // noexcept
            size_ = count;
        }
        // Moves the values back into the variables (as many as both have) and drops the rest;
        // nothing is held afterwards.
        void moveInto(TktCustomVariable* const* items, qsizetype count) {
            const qsizetype n = std::min(count, size_);
            for (qsizetype i = 0; i < n; ++i)
                items[i]->storedValue = std::move(data_[i]);
            // What was moved out is Empty, which holds nothing to free: only the rest is
            // destroyed.
            for (qsizetype i = n; i < size_; ++i)
                data_[i].~ScriptValue();
            size_ = 0;
            clear();
        }

    private:
        static constexpr qsizetype inlineCount = 8;
        void clear() {
            for (qsizetype i = 0; i < size_; ++i)
                data_[i].~ScriptValue();
            // Nothing held yet is the usual case on every recursive call: no library call then.
            if (data_ && data_ != reinterpret_cast<ScriptValue*>(inline_))
                ::operator delete(data_);
            data_ = nullptr;
            size_ = 0;
        }
        alignas(ScriptValue) unsigned char inline_[inlineCount * sizeof(ScriptValue)];
        ScriptValue* data_ = nullptr;
        qsizetype size_ = 0;
    };
    void saveLocals(SavedLocals& saved) const {
        saved.copyFrom(localVariables.data(), qsizetype(localVariables.size()));
    }
    // Gives the saved values back to the locals, leaving saved empty.
    void restoreLocals(SavedLocals& saved) {
        saved.moveInto(localVariables.data(), qsizetype(localVariables.size()));
    }

    bool isFunction = false;
    bool callActive = false;
    // Some parameter is by reference: calls write results back into their arguments.
    bool hasByRefParams = false;
    std::unique_ptr<TktScript> localScope;
    TktVariable* result = nullptr; // in the local scope
    // The local scope's plain variables (parameters, locals, Result), for save and restore.
    std::vector<TktCustomVariable*> localVariables;
};

// Argument values of a host function call; by-reference arguments are read back afterwards.
struct TktCallArguments {
    QByteArray upperName;
    std::vector<ScriptValue> values;
};
using TktFunctionCallback = std::function<ScriptValue(TktCallArguments& call)>;

// A host function or procedure registered from a declaration string.
class TktMethodHelper : public TktCustomVariable {
public:
    bool isCallable() const override { return true; }
    bool isHostFunction() const override { return true; }
    ScriptValue readValue() override;
    void writeValue(const ScriptValue&) override {}

    QByteArray declaration;
    QString description;
    QString category;
    TktFunctionCallback callback;
};

} // namespace bw::script
