/*
 * Turns an arithmetic subtree into a flat postfix list in which each instruction carries a step
 * function already specialised for its operator and operand kind, then runs that list over a fixed
 * array of registers on the stack. compiles decides whether a subtree qualifies by counting the
 * registers it needs; the count goes past the limit for any unsupported node. The constructor
 * asserts that check, records the count and emits instructions left before right. run calls the
 * steps in order, passing each one the first free register. A null return ends the run with false,
 * and the caller then evaluates the subtree by the general rules.
 */
#include "script/TktNumericCode.h"

#include "script/TktExpression.h"

#include <algorithm>

namespace bw::script {

namespace {

// Registers on the C++ stack; deeper subtrees keep the general rules.
constexpr int maxRegisters = 16;

bool isNumericOperator(const TktExpressionNode* n) {
    // Plus qualifies only when it is not string concatenation; the other operators also need both
    // operands, so a one-operand minus is refused.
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
        // A constant qualifies only when it converts to a plain number; the converted value is
        // thrown away here and converted again by operandOf.
        return n->constant.toPlainNumber(unused) ? 1 : maxRegisters + 1;
    }
    case TktExpressionNode::Kind::Designator:
        return n->variable ? 1 : maxRegisters + 1;
    case TktExpressionNode::Kind::Operator:
        if (!isNumericOperator(n))
            return maxRegisters + 1;
        // The left result holds a register while the right subtree is evaluated above it, hence
        // the extra one. The count is an upper bound: for a+b it gives max(1, 1+1) = 2, although a
        // plain right operand is read directly and the code uses one register.
        return std::max(registersFor(n->left), registersFor(n->right) + 1);
    case TktExpressionNode::Kind::Set:
        // A set, like every case not handled above, ends in the refusal below.
        break;
    }
    return maxRegisters + 1;
}

} // namespace

bool TktNumericCode::compiles(const TktExpressionNode* node) {
    // A lone constant or variable at the root is refused; only operator roots are compiled.
    return node && node->kind == TktExpressionNode::Kind::Operator &&
           registersFor(node) <= maxRegisters;
}

TktNumericCode::TktNumericCode(const TktExpressionNode* root) {
    Q_ASSERT(compiles(root));
    // depth_ records the counted registers; run always uses the full maxRegisters array.
    depth_ = registersFor(root);
    compile(root);
}

TktNumericCode::Instruction TktNumericCode::operandOf(const TktExpressionNode* node) {
    // For an operator node neither branch below runs, so the instruction keeps Operand::Register,
    // which tells compile to emit that subtree's code first.
    Instruction in;
    if (node->kind == TktExpressionNode::Kind::Operand) {
        in.operand = Operand::Constant;
        node->constant.toPlainNumber(in.constant);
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
        // A variable with a host value handler set fails the fetch, as does a stored value that is
        // not a plain number; either way the run ends with false.
        return !(v->onGetVarValue && *v->onGetVarValue) && v->storedValue.toPlainNumber(out);
    } else {
        // A register operand is the top register: decrementing next pops it, so combine sees the
        // register under it as next[-1] and returns next, now one lower.
        out = *--next;
        return true;
    }
}

template <TktNumericCode::Operand operand>
TktNumber* TktNumericCode::load(const Instruction& in, TktNumber* next) {
    // The operand is written straight into the first free register, and on success the slot after
    // it becomes the first free one.
    if (!fetch<operand>(in, next, *next))
        return nullptr;
    return next + 1;
}

template <TktNumericCode::Operand operand, TktOperator op>
TktNumber* TktNumericCode::combine(const Instruction& in, TktNumber* next) {
    TktNumber x;
    // next[-1] is the left operand, and the result replaces it in place; a combine the arithmetic
    // rules refuse, such as one with a zero divisor, returns null.
    if (!fetch<operand>(in, next, x))
        return nullptr;
    // The rules inlined for this one operator.
    return arithmetic::combine(tktArithmeticOperation(op), next[-1], x) ? next : nullptr;
}

template <TktOperator op> TktNumericCode::Step TktNumericCode::combineFor(Operand operand) {
    // Only the operand kind is chosen here, at compile time; the operator is already fixed by the
    // template argument.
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
    // None marks a load: the operand is pushed onto a new register instead of being combined.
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
    // For a*b+c: the + node compiles a*b first, which gives a Load of a followed by Mul with the
    // variable b as its operand; c is plain, so + takes it directly. That is three instructions
    // using one register.
    if (node->kind != TktExpressionNode::Kind::Operator) {
        Instruction load = operandOf(node);
        load.step = stepFor(TktOperator::None, load.operand);
        code_.push_back(load);
        return;
    }
    // Left before right: the order the general rules read the operands in.
    compile(node->left);
    Instruction in = operandOf(node->right);
    // Only an operator subtree needs its own register; a plain right operand stays inside the
    // instruction itself.
    if (in.operand == Operand::Register)
        compile(node->right);
    in.op = node->op;
    in.step = stepFor(in.op, in.operand);
    code_.push_back(in);
}

bool TktNumericCode::run(TktNumber& out) const {
    TktNumber registers[maxRegisters];
    TktNumber* next = registers;
    // Each step receives the first free register and returns the next one; a null return stops the
    // loop at once, and out keeps its value.
    for (const Instruction& in : code_)
        if (!(next = in.step(in, next)))
            return false;
    // Well-formed code leaves exactly one filled register, which holds the result.
    Q_ASSERT(next == registers + 1);
    out = registers[0];
    return true;
}

} // namespace bw::script
