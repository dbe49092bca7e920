#pragma once

#include "script/TktVariables.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace bw::script {

class TktDesignator;
class TktExpression;
class TktNumericCode;

// Operator codes. The operator table in TktExpression.cpp gives each operator text its code and
// priority; several texts share a code ("+" and "strcat").
enum class TktOperator : int {
    None = 0,
    Great = 1,
    Less = 2,
    LessEq = 3,
    GreatEq = 4,
    NonEq = 5,
    Eq = 6,
    Plus = 7,
    Minus = 8,
    Or = 9,
    Xor = 10,
    Mul = 11,
    DivFloat = 12,
    DivInt = 13,
    Mod = 14,
    And = 15,
    Shl = 16,
    Shr = 17,
    LeftBracket = 18,
    RightBracket = 19,
    Not = 20,
    UnMinus = 21,
    In = 22,
    Is = 23,
};

// The arithmetic operation of an operator code; only + - * / div mod have one.
constexpr arithmetic::Operation tktArithmeticOperation(TktOperator op) {
    switch (op) {
    case TktOperator::Minus:
        return arithmetic::Operation::Subtract;
    case TktOperator::Mul:
        return arithmetic::Operation::Multiply;
    case TktOperator::DivFloat:
        return arithmetic::Operation::Divide;
    case TktOperator::DivInt:
        return arithmetic::Operation::IntDivide;
    case TktOperator::Mod:
        return arithmetic::Operation::Modulo;
    default:
        break;
    }
    return arithmetic::Operation::Add;
}

// out := l op r of two Integers by the arithmetic rules; false for a zero divisor.
[[gnu::always_inline]] inline bool tktInt32Arithmetic(arithmetic::Operation op, int32_t l,
                                                      int32_t r, ScriptValue& out) {
    using Operation = arithmetic::Operation;
    switch (op) {
    case Operation::Add:
    case Operation::Subtract:
    case Operation::Multiply:
        out = ScriptValue(arithmetic::integerNumber(arithmetic::int32Result(op, l, r), false));
        return true;
    case Operation::IntDivide:
        if (r == 0)
            return false;
        out = ScriptValue(arithmetic::integerNumber(arithmetic::int32Quotient(l, r), false));
        return true;
    case Operation::Modulo:
        if (r == 0)
            return false;
        out = ScriptValue(arithmetic::int32Remainder(l, r));
        return true;
    case Operation::Divide:
        break;
    }
    if (r == 0)
        return false;
    out = ScriptValue(double(l) / double(r));
    return true;
}

// Combines two plain 32-bit integers or doubles without the general variant rules (same
// results); false when the operands or the operator need the general path. Inline: it is the
// interpreter's innermost step.
[[gnu::always_inline]] inline bool tktFastBinary(TktOperator op, const ScriptValue& a,
                                                 const ScriptValue& b, ScriptValue& out) {
    if (a.isPlainInt32() && b.isPlainInt32()) {
        const int64_t l = a.plainInt32(), r = b.plainInt32();
        switch (op) {
        case TktOperator::Great:
            return out = ScriptValue(l > r), true;
        case TktOperator::Less:
            return out = ScriptValue(l < r), true;
        case TktOperator::LessEq:
            return out = ScriptValue(l <= r), true;
        case TktOperator::GreatEq:
            return out = ScriptValue(l >= r), true;
        case TktOperator::NonEq:
            return out = ScriptValue(l != r), true;
        case TktOperator::Eq:
            return out = ScriptValue(l == r), true;
        // One case per operator, each with its operation constant, so that the rules fold
        // to that one operation here. A zero divisor gives false: the general path raises the
        // error.
        case TktOperator::Plus:
            return tktInt32Arithmetic(arithmetic::Operation::Add, int32_t(l), int32_t(r), out);
        case TktOperator::Minus:
            return tktInt32Arithmetic(arithmetic::Operation::Subtract, int32_t(l), int32_t(r), out);
        case TktOperator::Mul:
            return tktInt32Arithmetic(arithmetic::Operation::Multiply, int32_t(l), int32_t(r), out);
        case TktOperator::DivInt:
            return tktInt32Arithmetic(arithmetic::Operation::IntDivide, int32_t(l), int32_t(r),
                                      out);
        case TktOperator::Mod:
            return tktInt32Arithmetic(arithmetic::Operation::Modulo, int32_t(l), int32_t(r), out);
        case TktOperator::DivFloat:
            return tktInt32Arithmetic(arithmetic::Operation::Divide, int32_t(l), int32_t(r), out);
        default:
            return false;
        }
    }
    const bool ad = a.isPlainDouble(), bd = b.isPlainDouble();
    if ((ad || a.isPlainInt32()) && (bd || b.isPlainInt32()) && (ad || bd)) {
        const double l = ad ? a.plainDouble() : a.plainInt32();
        const double r = bd ? b.plainDouble() : b.plainInt32();
        switch (op) {
        case TktOperator::Great:
            return out = ScriptValue(l > r), true;
        case TktOperator::Less:
            return out = ScriptValue(l < r), true;
        case TktOperator::LessEq:
            return out = ScriptValue(l <= r), true;
        case TktOperator::GreatEq:
            return out = ScriptValue(l >= r), true;
        case TktOperator::Plus:
            return out = ScriptValue(arithmetic::realResult(arithmetic::Operation::Add, l, r)),
                   true;
        case TktOperator::Minus:
            return out = ScriptValue(arithmetic::realResult(arithmetic::Operation::Subtract, l, r)),
                   true;
        case TktOperator::Mul:
            return out = ScriptValue(arithmetic::realResult(arithmetic::Operation::Multiply, l, r)),
                   true;
        case TktOperator::DivFloat:
            if (arithmetic::isZeroDivisor(r))
                return false;
            return out = ScriptValue(arithmetic::realResult(arithmetic::Operation::Divide, l, r)),
                   true;
        default:
            return false;
        }
    }
    return false;
}

// One ordered comparison of two plain numbers: 1 when it holds, 0 when not, -1 for an operator
// it does not take (equality of doubles keeps the general rules' tolerance-free path).
template <class T> inline int tktCompareNumbers(TktOperator op, T l, T r, bool equality) {
    switch (op) {
    case TktOperator::Great:
        return l > r;
    case TktOperator::Less:
        return l < r;
    case TktOperator::LessEq:
        return l <= r;
    case TktOperator::GreatEq:
        return l >= r;
    case TktOperator::NonEq:
        return equality ? l != r : -1;
    case TktOperator::Eq:
        return equality ? l == r : -1;
    default:
        return -1;
    }
}

// A comparison of two plain 32-bit integers or doubles, with the same result as the general
// rules: 1 when it holds, 0 when not, -1 when the operands or the operator need the general path.
inline int tktFastCompare(TktOperator op, const ScriptValue& a, const ScriptValue& b) {
    if (a.isPlainInt32() && b.isPlainInt32())
        return tktCompareNumbers(op, a.plainInt32(), b.plainInt32(), true);
    const bool ad = a.isPlainDouble(), bd = b.isPlainDouble();
    if ((ad || a.isPlainInt32()) && (bd || b.isPlainInt32()) && (ad || bd)) {
        const double l = ad ? a.plainDouble() : a.plainInt32();
        const double r = bd ? b.plainDouble() : b.plainInt32();
        return tktCompareNumbers(op, l, r, false);
    }
    return -1;
}

// Raises "String too long" when joining the two values would build a string longer than the
// engine allows.
void tktCheckJoinedLength(const ScriptValue& a, const ScriptValue& b);

// An ordered list of member expressions; a null entry marks a range between its neighbours.
class TktSetExpression {
public:
    TktSetExpression();
    ~TktSetExpression();
    std::vector<std::unique_ptr<TktExpression>> members;
    // The members' values as an array 0..count-1, Null for each range mark.
    ScriptValue readValue() const;
    bool contains(const ScriptValue& value) const;
};

// One node of an expression tree: a constant, a designator, a set or an operator.
struct TktExpressionNode {
    enum class Kind { Operand, Designator, Set, Operator };
    Kind kind = Kind::Operand;
    TktOperator op = TktOperator::None;
    bool strcat = false;       // "strcat" shares the code of "+"
    bool shortCircuit = false; // "and"/"or" between two static Booleans
    // The subtree compiled to run on registers first (owned by the expression), when it is
    // made of plain numbers, plain variables and + - * / div mod only.
    const TktNumericCode* numeric = nullptr;
    int priority = 0;
    TktExpressionNode* left = nullptr;
    TktExpressionNode* right = nullptr;
    TktExpressionNode* parent = nullptr;
    TktVarType type = TktVarType::fvtVariant;
    QByteArray typeText;
    QByteArray place;
    ScriptValue constant;
    TktDesignator* designator = nullptr;   // owned by the expression
    TktSetExpression* set = nullptr;       // owned by the expression
    TktCustomVariable* variable = nullptr; // a plain variable read directly
};

// A compiled expression: a binary tree built from the flat sequence of operands and operators
// by a fixed priority table, typed once, evaluated by walking the tree.
class TktExpression {
public:
    TktExpression();
    ~TktExpression();
    TktExpression(const TktExpression&) = delete;
    TktExpression& operator=(const TktExpression&) = delete;

    // Building.
    void feedConstant(const ScriptValue& value);
    void feedDesignator(std::unique_ptr<TktDesignator> designator);
    void feedSet(std::unique_ptr<TktSetExpression> set);
    // Feeds an operator, in the order of the source. Returns false for a text that is no
    // operator, and for one that does not fit where it comes: a ")" with no "(" open, a binary
    // operator with no operand before it. The parser makes neither; a tree from elsewhere may.
    // An expression fed such an operator must not be completed.
    bool feedOperator(const QByteArray& lowerText);
    // Completes and types the tree; returns the place of the first operator whose operands do
    // not combine, or of the first node nested deeper than maxDepth (tooDeep is set then), or an
    // empty text.
    QByteArray completeTree(const TktScript* classes = nullptr);

    ScriptValue readValue() const { return evaluate(root_); }
    // The value as a condition: readValue().toBool(), without building the Boolean of a
    // comparison between plain numbers. Inline for the usual loop test, a plain variable
    // compared with an Integer constant (i <= n) while the variable holds an Integer.
    bool readCondition() const {
        if (const TktCustomVariable* v = limitVariable_) {
            if (!(v->onGetVarValue && *v->onGetVarValue) && v->storedValue.isPlainInt32()) {
                const int holds =
                    tktCompareNumbers(limitOp_, v->storedValue.plainInt32(), limit_, true);
                Q_ASSERT(holds >= 0);
                return holds;
            }
        }
        return readGeneralCondition();
    }
    void writeValue(const ScriptValue& value);
    bool writable() const { return writable_; }
    // The single designator at the root, if any.
    TktDesignator* rootDesignator() const;
    // The constant at the root, if the expression is one constant.
    const ScriptValue* rootConstant() const;
    // The variable a plain-variable root reads, if any.
    TktCustomVariable* directVariable() const { return root_->variable; }
    // The register code of the whole expression, if it has one.
    const TktNumericCode* numericCode() const { return root_ ? root_->numeric : nullptr; }
    // x := x op e and x := e op x: drops the target operand and returns "+", "-", "*" or "/";
    // returns 0 when the expression stays as it is.
    char optimizeAssignment(TktCustomVariable* target);

    TktVarType type() const { return type_; }
    const QByteArray& typeText() const { return typeText_; }

    QByteArray sourcePlace;
    QByteArray sourceText;
    // Set by completeTree when the tree is nested deeper than maxDepth.
    bool tooDeep = false;

    // Deepest operator nesting accepted: deeper trees are refused when completed.
    static constexpr int maxDepth = 400;

private:
    bool readGeneralCondition() const;
    // Finds the shape the inline condition takes (limitVariable_ and the rest), if it has it.
    void resolveLimitTest();
    ScriptValue evaluate(const TktExpressionNode* node) const;
    // Gives the topmost numeric subtrees at or below node their register code.
    void compileNumeric(TktExpressionNode* node);
    ScriptValue evaluateOperator(const TktExpressionNode* node) const;
    // A binary operator applied to its two values.
    ScriptValue combine(const TktExpressionNode* node, const ScriptValue& a,
                        const ScriptValue& b) const;
    TktExpressionNode* newNode(TktExpressionNode::Kind kind);
    void feedOperand(TktExpressionNode* node);
    // Types a subtree; records the first bad node's place. Returns the depth.
    int typeTree(TktExpressionNode* node, QByteArray& errorPlace, int depth,
                 const TktScript* classes);

    std::vector<std::unique_ptr<TktExpressionNode>> nodes_;
    std::vector<std::unique_ptr<TktDesignator>> designators_;
    std::vector<std::unique_ptr<TktSetExpression>> sets_;
    std::vector<std::unique_ptr<TktNumericCode>> numericCodes_;
    TktExpressionNode* root_ = nullptr;
    TktExpressionNode* current_ = nullptr;
    TktVarType type_ = TktVarType::fvtVariant;
    QByteArray typeText_;
    bool writable_ = false;
    // The inline condition: limitVariable_ limitOp_ limit_.
    const TktCustomVariable* limitVariable_ = nullptr;
    TktOperator limitOp_ = TktOperator::None;
    int32_t limit_ = 0;
};

} // namespace bw::script
