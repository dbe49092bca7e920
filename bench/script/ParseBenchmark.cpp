// Parsing speed of the grammar-driven parser: a generated program of N lines in each dialect.
// Parsing must stay linear in the program's size; 5,000 lines should take well under 50 ms.

#include "script/TktILParser.h"

#include <benchmark/benchmark.h>

using namespace bw::script;

namespace {

enum Dialect { Pascal, Cpp, Basic, JScript };

const char* dialectName(Dialect d) {
    switch (d) {
    case Pascal:
        return "ZuruzaRozuzo";
    case Cpp:
        return "V++Evevir";
    case Basic:
        return "ZavedUvozid";
    case JScript:
        return "JScript";
    }
    return "";
}

// A program of about `lines` lines mixing assignments, calls, conditions and loops.
QByteArray program(Dialect d, int lines) {
    QByteArray out;
    switch (d) {
    case Pascal:
        out = "var x, y, i: Integer; s: String;\nbegin\n";
        for (int n = 0; n < lines; ++n) {
            switch (n % 5) {
            case 0:
                out += "  x := (x + 3) * y - i div 2;\n";
                break;
            case 1:
                out += "  if (x > 10) and not (y = 2) then y := y + 1 else y := 0;\n";
                break;
            case 2:
                out += "  s := 'text ' + IntToStr(x) + Copy(s, 1, 2);\n";
                break;
            case 3:
                out += "  for i := 1 to 10 do x := x + i;\n";
                break;
            case 4:
                out += "  Memo1.Lines.Add(s); while x > 0 do x := x - 1;\n";
                break;
            }
        }
        out += "end.\n";
        break;
    case Cpp:
        out = "int x, y, i; string s;\n{\n";
        for (int n = 0; n < lines; ++n) {
            switch (n % 5) {
            case 0:
                out += "  x = (x + 3) * y - i % 2;\n";
                break;
            case 1:
                out += "  if (x > 10 && !(y == 2)) y += 1; else y = 0;\n";
                break;
            case 2:
                out += "  s = \"text \" + IntToStr(x) + Copy(s, 1, 2);\n";
                break;
            case 3:
                out += "  for (i = 1; i <= 10; i++) x += i;\n";
                break;
            case 4:
                out += "  Memo1.Lines.Add(s); while (x > 0) x--;\n";
                break;
            }
        }
        out += "}\n";
        break;
    case Basic:
        for (int n = 0; n < lines; ++n) {
            switch (n % 5) {
            case 0:
                out += "x = (x + 3) * y - i Mod 2\r\n";
                break;
            case 1:
                out += "If x > 10 And Not y = 2 Then y = y + 1 Else y = 0\r\n";
                break;
            case 2:
                out += "s = \"text \" & x & Mid(s, 1, 2)\r\n";
                break;
            case 3:
                out += "x = x + 1 : y = y - 1\r\n";
                break;
            case 4:
                out += "Memo1.Lines.Add(s) ' note\r\n";
                break;
            }
        }
        break;
    case JScript:
        for (int n = 0; n < lines; ++n) {
            switch (n % 5) {
            case 0:
                out += "x = (x + 3) * y - i % 2;\n";
                break;
            case 1:
                out += "if (x > 10 && !(y == 2)) y += 1; else y = 0\n";
                break;
            case 2:
                out += "s = \"text \" + x + Copy(s, 1, 2)\n";
                break;
            case 3:
                out += "for (i = 1; i <= 10; i++) x += i\n";
                break;
            case 4:
                out += "Memo1.Lines.Add(s); while (x > 0) x--\n";
                break;
            }
        }
        break;
    }
    return out;
}

void parseProgram(benchmark::State& state, Dialect d) {
    const QByteArray source = program(d, int(state.range(0)));
    TktCompileContext context;
    for (auto _ : state) {
        TktILParser parser(context);
        parser.loadDialect(QString::fromLatin1(dialectName(d)));
        if (!parser.makeSyntaxTree(source)) {
            state.SkipWithError(context.errorText.toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(parser.syntaxTree().root().count());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * source.size());
}

} // namespace

BENCHMARK_CAPTURE(parseProgram, ZuruzaRozuzo, Pascal)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(parseProgram, VppEvevir, Cpp)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(parseProgram, ZavedUvozid, Basic)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(parseProgram, JScript, JScript)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
