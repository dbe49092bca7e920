#pragma once

// Shared by the standard modules: arguments by their declared types, by-reference results,
// objects from their handles, and the errors a host class raises.

#include "core/Persistent.h"
#include "core/PropertyRegistry.h"
#include "core/ScriptValue.h"
#include "core/TextCodec.h"
#include "script/TktVariables.h"
#include "script/bridge/TktClassBridge.h"

#include <QString>

namespace bw::script::modules {

// Argument i, or Empty when the call has fewer.
inline const ScriptValue& arg(const TktCallArguments& call, size_t i) {
    static const ScriptValue none;
    return i < call.values.size() ? call.values[i] : none;
}
// A text argument as scripts hold text: code page 936 bytes.
inline QByteArray bytesArg(const TktCallArguments& call, size_t i) {
    return arg(call, i).toByteString();
}
// A text argument as Unicode (file names, captions).
inline QString textArg(const TktCallArguments& call, size_t i) {
    const ScriptValue& v = arg(call, i);
    return v.kind() == ValueKind::OleStr ? v.toWideString() : codec::decode936(v.toByteString());
}
inline ScriptValue textResult(const QString& text) {
    return ScriptValue(codec::encode936(text));
}
inline void writeBack(TktCallArguments& call, size_t i, const ScriptValue& value) {
    if (call.values.size() <= i)
        call.values.resize(i + 1);
    call.values[i] = value;
}
inline ScriptValue handleValue(const Persistent* object) {
    return ScriptValue::objectHandle(object ? object->Handle() : 0);
}

// The object an argument's handle names, as a T; nil gives none. A freed object, or one of
// another class, raises a catchable error naming the member.
template <class T>
T* objectArgOrNil(const TktCallArguments& call, size_t i, const QByteArray& member) {
    const ScriptValue& v = arg(call, i);
    if (!v.isArray() && !v.isString() && v.toObjectHandle() == 0)
        return nullptr;
    Persistent* object = objectOfValue(v, member);
    T* typed = dynamic_cast<T*>(object);
    if (!typed)
        throw TktRuntimeError(QStringLiteral("%1: an object of class %2 is not accepted here")
                                  .arg(codec::decode936(member), object->classInfo()->Name));
    return typed;
}
// As objectArgOrNil; nil raises the error too.
template <class T> T& objectArg(const TktCallArguments& call, size_t i, const QByteArray& member) {
    T* typed = objectArgOrNil<T>(call, i, member);
    if (!typed)
        throw TktRuntimeError(
            QStringLiteral("%1: an object is required, not nil").arg(codec::decode936(member)));
    return *typed;
}

// "List index out of bounds (5)".
[[noreturn]] void listIndexError(qsizetype index);
// index must lie in 0 .. count - 1.
inline void checkListIndex(qsizetype index, qsizetype count) {
    if (index < 0 || index >= count)
        listIndexError(index);
}

} // namespace bw::script::modules
