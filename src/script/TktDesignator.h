#pragma once

#include "script/TktExpression.h"
#include "script/TktVariables.h"

#include <QByteArray>
#include <QVarLengthArray>
#include <memory>
#include <vector>

namespace bw::script {

class TktIndexedPropertyHelper;
class TktMemberHelper;
class TktScript;

// One step of a name path: a named item (variable, procedure, host function) with its argument
// expressions, or an index into the value of the path so far.
struct TktDesignatorItem {
    enum class Kind {
        Item,         // a named item; callables take args
        StringIndex,  // character of a string (1-based)
        ArrayIndex,   // element of an array, one to three indexes
        VariantIndex, // a Variant indexed with brackets: string or array, decided at run time
        LateMember,   // a member of the object a Variant holds, found by name at every use
    };
    Kind kind = Kind::Item;
    TktCustomVariable* item = nullptr;
    std::vector<std::unique_ptr<TktExpression>> args;
    QByteArray place;
    TktVarType type = TktVarType::fvtVariant;
    QByteArray typeText;
    TktVarType elementType = TktVarType::fvtVariant; // array elements
    int dimensions = 0;                              // of the indexed array, when known
    bool readOnly = false;
    // Members of registered classes: the member receives the object of the path so far.
    TktMemberHelper* member = nullptr;
    // A procedure or function of the script, found when the program was built: its calls take
    // the direct path (arguments into parameters, the running activation's locals saved aside).
    TktProcVariable* procedure = nullptr;
    // Late members: the member's name and the script whose registrations are searched.
    QByteArray lateName;
    TktScript* script = nullptr;
};

// A compiled name path such as x, a[i, j], s[3] or IntToStr(n). Kinds 1-3 are the fast forms:
// a plain variable, a character of a string variable and an element of an array variable.
class TktDesignator {
public:
    // Index values of one element access.
    using Indexes = QVarLengthArray<int, 3>;

    // ProcedureCall: a lone call of a procedure or function of the script, f(x).
    enum class Kind {
        General = 0,
        Variable = 1,
        StringChar = 2,
        ArrayElement = 3,
        Constant = 4,
        ProcedureCall = 5,
    };

    // Inline for a lone call of a script procedure (the usual f(x) in an expression), which
    // goes straight to the call.
    ScriptValue readValue() {
        if (kind == Kind::ProcedureCall)
            return callProcedure(items[0], wantsResult);
        return readOtherValue();
    }
    void writeValue(const ScriptValue& value);

    std::vector<TktDesignatorItem> items;
    Kind kind = Kind::General;
    TktCustomVariable* variable = nullptr; // kinds 1-3
    ScriptValue constant;                  // kind 4: the address of a procedure is its name
    TktVarType type = TktVarType::fvtVariant;
    QByteArray typeText;
    bool readOnly = false;
    bool wantsResult = true;
    QByteArray sourcePlace;

private:
    // readValue of every kind but ProcedureCall.
    ScriptValue readOtherValue();
    // The value of the first count items.
    ScriptValue readPrefix(size_t count);
    void writePrefix(size_t count, const ScriptValue& value);
    // object: the value of the path before item, handed to class members.
    ScriptValue callItem(TktDesignatorItem& item, bool wantResult, const ScriptValue& object);
    static ScriptValue callProcedure(TktDesignatorItem& item, bool wantResult);
    ScriptValue readLateMember(TktDesignatorItem& item, const ScriptValue& object);
    // Late-bound indexed properties: v.Items[i] and v[i] on a Variant holding an object. The
    // accessor, when the path at index reaches one through its brackets; none otherwise.
    TktIndexedPropertyHelper* lateIndexedProperty(size_t index, const ScriptValue& object,
                                                  bool& skipsMember);
    static std::vector<ScriptValue> indexValues(const TktIndexedPropertyHelper& property,
                                                const TktDesignatorItem& brackets);
    static Indexes indexes(const TktDesignatorItem& item);
};

// Reads a character (1-based) of a string value, or replaces it; out-of-range indexes raise.
ScriptValue stringCharAt(const ScriptValue& text, int index);
ScriptValue stringWithChar(const ScriptValue& text, int index, const ScriptValue& ch);

} // namespace bw::script
