#pragma once

#include "script/TktScript.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace bw::script::test {

// A script with ShowMessage (collecting its output) and IntToStr registered, as a host would.
struct ScriptRun {
    std::unique_ptr<TktScript> script = std::make_unique<TktScript>();
    QStringList output;
    bool compiled = false;
    QString error; // the compile error's line (TktCompileError::toString), or the run-time error's
                   // message

    ScriptRun(const QString& dialect, const QByteArray& source) {
        script->syntaxType = dialect;
        script->text = source;
        script->registerFunction(
            "procedure ShowMessage(Msg: Variant)", [this](TktCallArguments& call) {
                output.append(QString::fromLatin1(call.values[0].toByteString()));
                return ScriptValue::null();
            });
        script->registerFunction(
            "function IntToStr(Value: Variant): String", [](TktCallArguments& call) {
                return ScriptValue(QByteArray::number(qlonglong(call.values[0].toInt64())));
            });
    }

    bool compile() {
        compiled = script->compileProgram();
        if (!compiled)
            error = script->compileError().toString();
        return compiled;
    }

    // Compiles and runs; the output lines joined by blanks, or the error.
    QString run() {
        if (!compile())
            return error;
        try {
            script->runProgram();
        } catch (const Exception& e) {
            error = e.message();
            return QStringLiteral("error: ") + error;
        }
        return output.join(QLatin1Char(' '));
    }
};

inline QString runScript(const QString& dialect, const QByteArray& source) {
    ScriptRun r(dialect, source);
    return r.run();
}

inline QString pas(const QByteArray& source) {
    return runScript(QStringLiteral("ZuruzaRozuzo"), source);
}

} // namespace bw::script::test
