#pragma once

// Shared by the files that register the built-in functions, one file per category.

#include "core/ScriptValue.h"
#include "core/TextCodec.h"
#include "script/TktScript.h"
#include "script/builtins/TktBuiltIns.h"

#include <memory>

namespace bw::script::builtins {

using HostPtr = std::shared_ptr<TktBuiltInHost>;

void registerConversionFunctions(TktScript& script, const HostPtr& host);
void registerFormatFunctions(TktScript& script, const HostPtr& host);
void registerDateFunctions(TktScript& script, const HostPtr& host);
void registerStringFunctions(TktScript& script, const HostPtr& host);
void registerMathFunctions(TktScript& script, const HostPtr& host);
void registerOtherFunctions(TktScript& script, const HostPtr& host);

// Argument i, or Empty when the call has fewer (defaults are filled in by the compiler, this
// only guards host-side calls).
inline const ScriptValue& arg(const TktCallArguments& call, size_t i) {
    static const ScriptValue none;
    return i < call.values.size() ? call.values[i] : none;
}
// The argument's string form as Unicode text.
inline QString textArg(const TktCallArguments& call, size_t i) {
    return arg(call, i).toWideString();
}
// A result text: scripts hold code page 936 byte strings.
inline ScriptValue textResult(const QString& text) {
    return ScriptValue(codec::encode936(text));
}

} // namespace bw::script::builtins
