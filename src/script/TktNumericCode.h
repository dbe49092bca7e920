#pragma once

#include "core/ScriptValue.h"
#include "script/TktExpression.h"

#include <vector>

namespace bw::script {

// A number held in a register while numeric code runs: the three kinds that + - * / div mod
// give on plain numbers.
using TktNumber = arithmetic::Number;

// A subtree of constants, plain variables and + - * / div mod flattened into postfix steps that
// run on registers instead of building a value at every node, by the arithmetic rules of
// core/Arithmetic.h. Anything else (an operand that is no plain Integer, Int64 or Double, such as
// Null, a string or Empty; a variable a host handler answers for; a zero divisor; div or mod of a
// Double) makes run() give up, having changed nothing, and the caller evaluates the subtree by
// the general rules, which raise the same errors and read the same values: reading the
// subtree's operands has no effect of its own.
class TktNumericCode {
public:
    // Whether a subtree can be compiled: its operators are all + - * / div mod (not strcat),
    // its operands constants or plain variables, the constants plain numbers.
    static bool compiles(const TktExpressionNode* node);
    explicit TktNumericCode(const TktExpressionNode* root);

    // The subtree's value; false when the general rules have to compute it.
    bool run(TktNumber& out) const;
    bool run(ScriptValue& out) const {
        TktNumber n;
        if (!run(n))
            return false;
        out = ScriptValue(n);
        return true;
    }

private:
    // One step: its operand (a constant, a variable or the register on top) is pushed (Load) or
    // combined into the register below by the operator. A plain right operand is taken straight
    // from the constant or variable, without a register of its own.
    enum class Operand : uint8_t { Constant, Variable, Register };
    struct Instruction;
    // An instruction's work, chosen for its operator and operand kind when it is compiled.
    // next is the first free register; the step returns the new one, or null when the general
    // rules have to decide.
    using Step = TktNumber* (*)(const Instruction& in, TktNumber* next);
    struct Instruction {
        TktOperator op = TktOperator::None; // None: Load
        Operand operand = Operand::Register;
        TktNumber constant{};                        // Operand::Constant
        const TktCustomVariable* variable = nullptr; // Operand::Variable
        Step step = nullptr;
    };
    template <Operand operand>
    static bool fetch(const Instruction& in, TktNumber*& next, TktNumber& out);
    template <Operand operand> static TktNumber* load(const Instruction& in, TktNumber* next);
    template <Operand operand, TktOperator op>
    static TktNumber* combine(const Instruction& in, TktNumber* next);
    template <TktOperator op> static Step combineFor(Operand operand);
    static Step stepFor(TktOperator op, Operand operand);
    void compile(const TktExpressionNode* node);
    static Instruction operandOf(const TktExpressionNode* node);

    std::vector<Instruction> code_;
    int depth_ = 0; // registers the code needs
};

} // namespace bw::script
