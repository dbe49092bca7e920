// Whole script programs compiled and run in process, one benchmark per program and dialect
// (the programs in programs/, beside their Lua and duktape versions; compare.sh times them
// against those interpreters).

#include "script/TktScript.h"

#include <QFile>
#include <benchmark/benchmark.h>

using namespace bw;
using namespace bw::script;

namespace {

// Reads the program file once, before the loop, so file reading stays out of the timing. Each
// iteration then builds, compiles and runs a fresh script, so compile time is part of every
// measurement. A missing file or a failed compile marks only this benchmark as skipped.
void runProgram(benchmark::State& state, const char* file, const char* dialect) {
    // The path joins the BW_BENCH_PROGRAMS folder with the file name.
    QFile source(QStringLiteral(BW_BENCH_PROGRAMS "/") + QLatin1String(file));
    if (!source.open(QIODevice::ReadOnly)) {
        state.SkipWithError("program file missing");
        return;
    }
    const QByteArray text = source.readAll();
    for (auto _ : state) {
        TktScript script;
        script.syntaxType = QLatin1String(dialect);
        script.text = text;
        // ShowMessage passes its argument through DoNotOptimize and returns null. Output then
        // costs nothing, but the program's work cannot be optimised away.
        script.registerFunction("procedure ShowMessage(Msg: Variant)",
                                [](TktCallArguments& call) {
                                    benchmark::DoNotOptimize(call.values[0]);
                                    return ScriptValue::null();
                                });
        // Length returns the byte count of the argument's byte-string form as a 32-bit integer.
        script.registerFunction("function Length(S: Variant): Integer",
                                [](TktCallArguments& call) {
                                    return ScriptValue(
                                        int32_t(call.values[0].toByteString().size()));
                                });
        if (!script.compileProgram()) {
            // After SkipWithError the loop has to be left at once, hence the return.
            state.SkipWithError("program does not compile");
            return;
        }
        script.runProgram();
    }
}

} // namespace

// Registers two benchmarks per name, both reported in milliseconds. For example, BW_PROGRAM(fib)
// gives fib_ZuruzaRozuzo, which reads fib.pas, and fib_JScript, which reads fib.js.
#define BW_PROGRAM(name)                                                                           \
    BENCHMARK_CAPTURE(runProgram, name##_ZuruzaRozuzo, #name ".pas", "ZuruzaRozuzo")               \
        ->Unit(benchmark::kMillisecond);                                                           \
    BENCHMARK_CAPTURE(runProgram, name##_JScript, #name ".js", "JScript")                          \
        ->Unit(benchmark::kMillisecond)

BW_PROGRAM(loop);
BW_PROGRAM(float);
BW_PROGRAM(strings);
BW_PROGRAM(fib);
BW_PROGRAM(calls);
BW_PROGRAM(arrays);

BENCHMARK_MAIN();
