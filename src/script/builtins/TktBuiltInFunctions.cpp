// The entry point of the built-in library: type names and constants, then each category's
// functions in registration order; and the console form of the dialogs.

#include "script/builtins/TktBuiltInSupport.h"

#include <cstdio>

namespace bw::script {

// Converts the text to UTF-8, adds one line feed and writes it to standard output in a single
// fwrite call.
void TktConsoleDialogs::showMessage(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Always reports a cancelled input and leaves value untouched, so a script keeps its default text.
bool TktConsoleDialogs::inputQuery(const QString&, const QString&, QString&) {
    return false;
}

// Ignores dlgType. After printing the text, it scans the button bits from low to high. For
// example, buttons = 12 sets bit 2 (mbOK) and bit 3 (mbCancel); bit 2 is found first, so the
// answer is results[2] = 1.
int TktConsoleDialogs::messageDlg(const QString& text, int, int buttons) {
    showMessage(text);
    // The first button of the set answers: mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry,
    // mbIgnore, mbAll, mbNoToAll, mbYesToAll as bits 0..9.
    static const int results[] = {6, 7, 1, 2, 3, 4, 5, 8, 9, 10};
    for (int bit = 0; bit < 10; ++bit)
        if (buttons & (1 << bit))
            return results[bit];
    // A set with none of bits 0..9 answers 1.
    return 1;
}

const char* const tktBuiltInRegistrar = "built-in functions";

void addBuiltInFunctions(TktScript& script, std::shared_ptr<TktBuiltInHost> host) {
    // A null host is replaced by a default one, so every registered function has a host to
    // capture.
    if (!host)
        host = std::make_shared<TktBuiltInHost>();
    // The scope lasts until the function returns, so every type, constant and function registered
    // below carries the same registrar.
    const TktScript::RegistrarScope registering(script, script.registrar() ? script.registrar()
                                                                           : tktBuiltInRegistrar);
    using T = TktVarType;
    const std::pair<const char*, T> types[] = {
        {"Byte", T::fvtInt},        {"Word", T::fvtInt},       {"Integer", T::fvtInt},
        {"Longint", T::fvtInt},     {"Cardinal", T::fvtInt},   {"TColor", T::fvtInt},
        {"Boolean", T::fvtBool},    {"Real", T::fvtFloat},     {"Single", T::fvtFloat},
        {"Double", T::fvtFloat},    {"Extended", T::fvtFloat}, {"Currency", T::fvtFloat},
        {"TDate", T::fvtFloat},     {"TTime", T::fvtFloat},    {"TDateTime", T::fvtFloat},
        {"Char", T::fvtChar},       {"String", T::fvtString},  {"Variant", T::fvtVariant},
        {"Pointer", T::fvtVariant}, {"Array", T::fvtArray},    {"Constructor", T::fvtConstructor},
    };
    // Names the script already knows keep their existing type; only missing ones are added.
    for (const auto& [name, type] : types)
        if (!script.lookupType(name))
            script.registerTypeName(name, type);

    const std::pair<const char*, int> kinds[] = {
        {"varEmpty", 0},     {"varNull", 1},      {"varSmallint", 2},    {"varInteger", 3},
        {"varSingle", 4},    {"varDouble", 5},    {"varCurrency", 6},    {"varDate", 7},
        {"varOleStr", 8},    {"varDispatch", 9},  {"varError", 10},      {"varBoolean", 11},
        {"varVariant", 12},  {"varUnknown", 13},  {"varShortInt", 16},   {"varByte", 17},
        {"varWord", 18},     {"varLongWord", 19}, {"varInt64", 20},      {"varStrArg", 72},
        {"varString", 256},  {"varAny", 257},     {"varTypeMask", 4095}, {"varArray", 8192},
        {"varByRef", 16384},
    };
    // Unlike the type names, the constants are registered without checking for an existing entry.
    for (const auto& [name, code] : kinds)
        script.registerConstant(name, "Integer", ScriptValue(int32_t(code)));

    // All six categories receive the same host, and their functions are registered in this order.
    builtins::registerConversionFunctions(script, host);
    builtins::registerFormatFunctions(script, host);
    builtins::registerDateFunctions(script, host);
    builtins::registerStringFunctions(script, host);
    builtins::registerMathFunctions(script, host);
    builtins::registerOtherFunctions(script, host);
}

} // namespace bw::script
