#include "script/TktNumericCode.h"

#include "script/TktExpression.h"

#include <algorithm>
#include <limits>

namespace bw::script {

namespace {

// Registers on the C++ stack; deeper subtrees keep the general rules.
constexpr int maxRegisters = 16;

using Kind = TktNumber::Kind;

bool numberOf(const ScriptValue& v, TktNumber& out) {
    if (v.isPlainInt32()) {
        out.kind = Kind::Int32;
        out.integer = v.plainInt32();
    } else if (v.isPlainDouble()) {
        out.kind = Kind::Double;
        out.real = v.plainDouble();
    } else if (v.isPlainInt64()) {
        out.kind = Kind::Int64;
        out.integer = v.plainInt64();
    } else {
        return false;
    }
    return true;
}

double realOf(const TktNumber& n) {
    return n.kind == Kind::Double ? n.real : double(n.integer);
}

// An integer result: 32-bit when both operands were and it fits, else Int64.
void integerResult(TktNumber& a, int64_t v, bool wide) {
    a.kind = !wide && v >= INT32_MIN && v <= INT32_MAX ? Kind::Int32 : Kind::Int64;
    a.integer = v;
}

// a := a op b by the variant rules; false when the general path must decide.
inline bool apply(TktOperator op, TktNumber& a, const TktNumber& b) {
    if (a.kind == Kind::Int32 && b.kind == Kind::Int32) {
        const int64_t l = a.integer, r = b.integer;
        switch (op) {
        case TktOperator::Plus:
            return integerResult(a, l + r, false), true;
        case TktOperator::Minus:
            return integerResult(a, l - r, false), true;
        case TktOperator::Mul:
            return integerResult(a, l * r, false), true;
        case TktOperator::DivInt:
            if (r == 0)
                return false;
            return integerResult(a, tktInt32Quotient(int32_t(l), int32_t(r)), false), true;
        case TktOperator::Mod:
            if (r == 0)
                return false;
            a.integer = tktInt32Remainder(int32_t(l), int32_t(r)); // a stays Int32
            return true;
        case TktOperator::DivFloat:
            if (r == 0)
                return false;
            a.kind = Kind::Double;
            a.real = double(l) / double(r);
            return true;
        default:
            return false;
        }
    }
    if (a.kind == Kind::Double || b.kind == Kind::Double) {
        const double l = realOf(a), r = realOf(b);
        a.kind = Kind::Double;
        switch (op) {
        case TktOperator::Plus:
            return a.real = l + r, true;
        case TktOperator::Minus:
            return a.real = l - r, true;
        case TktOperator::Mul:
            return a.real = l * r, true;
        case TktOperator::DivFloat:
            if (r == 0)
                return false;
            return a.real = l / r, true;
        default:
            return false; // div and mod round a Double first: the general rules do that
        }
    }
    // Int64 with Int32 or Int64: the result stays Int64; a 64-bit overflow gives a Double.
    const int64_t l = a.integer, r = b.integer;
    int64_t v;
    switch (op) {
    case TktOperator::Plus:
    case TktOperator::Minus:
    case TktOperator::Mul: {
        const bool overflow = op == TktOperator::Plus    ? __builtin_add_overflow(l, r, &v)
                              : op == TktOperator::Minus ? __builtin_sub_overflow(l, r, &v)
                                                         : __builtin_mul_overflow(l, r, &v);
        if (overflow)
            return false;
        return integerResult(a, v, true), true;
    }
    case TktOperator::DivInt:
        if (r == 0 || (r == -1 && l == std::numeric_limits<int64_t>::min()))
            return false;
        return integerResult(a, l / r, true), true;
    case TktOperator::Mod:
        if (r == 0)
            return false;
        if (r == -1)
            return integerResult(a, 0, false), true;
        return integerResult(a, l % r, true), true;
    case TktOperator::DivFloat:
        if (r == 0)
            return false;
        a.kind = Kind::Double;
        a.real = double(l) / double(r);
        return true;
    default:
        return false;
    }
}

bool isNumericOperator(const TktExpressionNode* n) {
    switch (n->op) {
    case TktOperator::Plus:
        return !n->strcat;
    case TktOperator::Minus:
    case TktOperator::Mul:
    case TktOperator::DivFloat:
    case TktOperator::DivInt:
    case TktOperator::Mod:
        return n->left && n->right;
    default:
        return false;
    }
}

// Registers a subtree needs, or more than maxRegisters when it does not compile.
int registersFor(const TktExpressionNode* n) {
    if (!n)
        return maxRegisters + 1;
    switch (n->kind) {
    case TktExpressionNode::Kind::Operand: {
        TktNumber unused;
        return numberOf(n->constant, unused) ? 1 : maxRegisters + 1;
    }
    case TktExpressionNode::Kind::Designator:
        return n->variable ? 1 : maxRegisters + 1;
    case TktExpressionNode::Kind::Operator:
        if (!isNumericOperator(n))
            return maxRegisters + 1;
        return std::max(registersFor(n->left), registersFor(n->right) + 1);
    case TktExpressionNode::Kind::Set:
        break;
    }
    return maxRegisters + 1;
}

} // namespace

bool TktNumericCode::compiles(const TktExpressionNode* node) {
    return node && node->kind == TktExpressionNode::Kind::Operator &&
           registersFor(node) <= maxRegisters;
}

TktNumericCode::TktNumericCode(const TktExpressionNode* root) {
    Q_ASSERT(compiles(root));
    depth_ = registersFor(root);
    compile(root);
}

TktNumericCode::Instruction TktNumericCode::operandOf(const TktExpressionNode* node) {
    Instruction in;
    if (node->kind == TktExpressionNode::Kind::Operand) {
        in.operand = Operand::Constant;
        numberOf(node->constant, in.constant);
    } else if (node->kind == TktExpressionNode::Kind::Designator) {
        in.operand = Operand::Variable;
        in.variable = node->variable;
    }
    return in;
}

template <TktNumericCode::Operand operand>
inline bool TktNumericCode::fetch(const Instruction& in, TktNumber*& next, TktNumber& out) {
    if constexpr (operand == Operand::Constant) {
        out = in.constant;
        return true;
    } else if constexpr (operand == Operand::Variable) {
        const TktCustomVariable* v = in.variable;
        return !(v->onGetVarValue && *v->onGetVarValue) && numberOf(v->storedValue, out);
    } else {
        out = *--next;
        return true;
    }
}

template <TktNumericCode::Operand operand>
TktNumber* TktNumericCode::load(const Instruction& in, TktNumber* next) {
    if (!fetch<operand>(in, next, *next))
        return nullptr;
    return next + 1;
}

template <TktNumericCode::Operand operand, TktOperator op>
TktNumber* TktNumericCode::combine(const Instruction& in, TktNumber* next) {
    TktNumber x;
    if (!fetch<operand>(in, next, x))
        return nullptr;
    return apply(op, next[-1], x) ? next : nullptr; // apply inlined for this one operator
}

template <TktOperator op> TktNumericCode::Step TktNumericCode::combineFor(Operand operand) {
    switch (operand) {
    case Operand::Constant:
        return &combine<Operand::Constant, op>;
    case Operand::Variable:
        return &combine<Operand::Variable, op>;
    case Operand::Register:
        break;
    }
    return &combine<Operand::Register, op>;
}

TktNumericCode::Step TktNumericCode::stepFor(TktOperator op, Operand operand) {
    // One step function per operator and operand kind: running the code then dispatches once
    // per instruction.
    switch (op) {
    case TktOperator::None:
        return operand == Operand::Constant   ? &load<Operand::Constant>
               : operand == Operand::Variable ? &load<Operand::Variable>
                                              : &load<Operand::Register>;
    case TktOperator::Plus:
        return combineFor<TktOperator::Plus>(operand);
    case TktOperator::Minus:
        return combineFor<TktOperator::Minus>(operand);
    case TktOperator::Mul:
        return combineFor<TktOperator::Mul>(operand);
    case TktOperator::DivFloat:
        return combineFor<TktOperator::DivFloat>(operand);
    case TktOperator::DivInt:
        return combineFor<TktOperator::DivInt>(operand);
    case TktOperator::Mod:
        return combineFor<TktOperator::Mod>(operand);
    default:
        break;
    }
    Q_ASSERT(false); // compiles() takes only the operators above
    return nullptr;
}

void TktNumericCode::compile(const TktExpressionNode* node) {
    if (node->kind != TktExpressionNode::Kind::Operator) {
        Instruction load = operandOf(node);
        load.step = stepFor(TktOperator::None, load.operand);
        code_.push_back(load);
        return;
    }
    // Left before right: the order the general rules read the operands in.
    compile(node->left);
    Instruction in = operandOf(node->right);
    if (in.operand == Operand::Register)
        compile(node->right);
    in.op = node->op;
    in.step = stepFor(in.op, in.operand);
    code_.push_back(in);
}

bool TktNumericCode::run(TktNumber& out) const {
    TktNumber registers[maxRegisters];
    TktNumber* next = registers;
    for (const Instruction& in : code_)
        if (!(next = in.step(in, next)))
            return false;
    Q_ASSERT(next == registers + 1);
    out = registers[0];
    return true;
}

} // namespace bw::script
