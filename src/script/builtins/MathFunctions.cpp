// ctMath: rounding and the floating-point functions. Results that are no finite number raise
// an error instead of travelling on as NaN or infinity.

#include "script/builtins/TktBuiltInSupport.h"

#include "core/Numbers.h"

#include <cmath>

namespace bw::script::builtins {
namespace {

double checked(double value) {
    // NaN means an operation had no defined result, such as the square root of a negative number.
    // Infinity means an overflow. Each raises an error with its own message.
    if (std::isnan(value))
        throw ValueOperationError(QStringLiteral("Invalid floating point operation"));
    if (std::isinf(value))
        throw ValueOperationError(QStringLiteral("Floating point overflow"));
    return value;
}

// A whole number as a 32-bit integer, or as a 64-bit one when it does not fit (no value is
// cut).
ScriptValue wholeNumber(double value) {
    checked(value);
    // Magnitudes at or above 9.2e18 are rejected before the cast, which keeps the int64 conversion
    // in range, since int64 reaches only about 9.22e18.
    if (std::fabs(value) >= 9.2e18)
        throw ValueOperationError(QStringLiteral("Floating point overflow"));
    const int64_t n = int64_t(value);
    // The narrowest width that holds the value is chosen: 42.0 gives a 32-bit 42, while 3e9
    // exceeds 2147483647 and comes back as 64-bit.
    if (n >= INT32_MIN && n <= INT32_MAX)
        return ScriptValue(int32_t(n));
    return ScriptValue(n);
}

using Unary = double (*)(double);

} // namespace

void registerMathFunctions(TktScript& script, const HostPtr&) {
    const QString category = QStringLiteral("ctMath");
    script.registerFunction(
        "function Round(e: Extended): Integer",
        [](TktCallArguments& call) {
            const double v = checked(arg(call, 0).toDouble());
            if (std::fabs(v) >= 9.2e18)
                throw ValueOperationError(QStringLiteral("Floating point overflow"));
            // Rounding is half-to-even: 2.5 becomes 2 and 3.5 becomes 4. wholeNumber then picks
            // the integer width.
            return wholeNumber(double(numbers::roundHalfEven(v)));
        },
        category);
    script.registerFunction(
        "function Trunc(e: Extended): Integer",
        [](TktCallArguments& call) { return wholeNumber(std::trunc(arg(call, 0).toDouble())); },
        category);
    script.registerFunction(
        "function Int(e: Extended): Integer",
        [](TktCallArguments& call) {
            // Int returns the truncated value as a floating-point ScriptValue despite the Integer
            // declaration, so no integer range limit applies.
            return ScriptValue(std::trunc(checked(arg(call, 0).toDouble())));
        },
        category);
    script.registerFunction(
        "function Frac(X: Extended): Extended",
        [](TktCallArguments& call) {
            const double v = checked(arg(call, 0).toDouble());
            // The fraction keeps the argument's sign: -2.75 gives -0.75.
            return ScriptValue(v - std::trunc(v));
        },
        category);
    // Ln maps x <= 0 to NaN. Zero therefore reports an invalid operation instead of the overflow
    // that log(0)'s negative infinity would give.
    const std::pair<const char*, Unary> unary[] = {
        {"function Sqrt(e: Extended): Extended", [](double x) { return std::sqrt(x); }},
        {"function Abs(e: Extended): Extended", [](double x) { return std::fabs(x); }},
        {"function Sin(e: Extended): Extended", [](double x) { return std::sin(x); }},
        {"function Cos(e: Extended): Extended", [](double x) { return std::cos(x); }},
        {"function ArcTan(X: Extended): Extended", [](double x) { return std::atan(x); }},
        {"function Tan(X: Extended): Extended", [](double x) { return std::sin(x) / std::cos(x); }},
        {"function Exp(X: Extended): Extended", [](double x) { return std::exp(x); }},
        {"function Ln(X: Extended): Extended",
         [](double x) { return x <= 0 ? std::nan("") : std::log(x); }},
    };
    for (const auto& [declaration, f] : unary)
        script.registerFunction(
            declaration,
            [f = f](TktCallArguments& call) {
                // Every result passes through checked. Sqrt(-1) and Exp(1000) therefore raise
                // errors instead of returning NaN or infinity.
                return ScriptValue(checked(f(arg(call, 0).toDouble())));
            },
            category);
    script.registerFunction(
        "function Pi: Extended",
        [](TktCallArguments&) { return ScriptValue(3.1415926535897932385); }, category);
}

} // namespace bw::script::builtins
