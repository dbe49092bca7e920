// Parsing speed of the grammar-driven parser, syntax-tree document included: a generated
// program of N lines in each dialect. Parsing must stay linear in the program's size, and a
// 5,000-line program should take under 50 ms.

#include "script/TktILParser.h"

#include <benchmark/benchmark.h>

using namespace bw::script;

namespace {

// Each value selects both a generated source shape and the dialect name loaded for parsing.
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
    // Reached only for a value outside the enum.
    return "";
}

// A program of `lines` lines as report scripts are written: procedures of ten lines with
// parameters, locals, assignments, calls, conditions and loops, one statement per line.
QByteArray program(Dialect d, int lines) {
    QByteArray out;
    // Lines are whole ten-line procedures, and any remainder is dropped. For example, 5,000 gives
    // 500 procedures and 20,000 gives 2,000.
    const int blocks = lines / 10;
    for (int n = 0; n < blocks; ++n) {
        const QByteArray p = QByteArray::number(n);
        switch (d) {
        case Pascal:
            // Ten lines: header, var, begin, assignment, if, then-branch, else, else-branch, for
            // loop and end.
            out += "procedure P" + p +
                   "(a: Integer; var s: String);\n"
                   "var t: Integer;\n"
                   "begin\n"
                   "  t := a * 2 + Length(s);\n"
                   "  if (t > 10) and (a <> 3) then\n"
                   "    s := s + IntToStr(t) + ' items'\n"
                   "  else\n"
                   "    Memo1.Lines.Add(s);\n"
                   "  for t := 1 to a do x := x + t;\n"
                   "end;\n";
            break;
        case Cpp:
            out += "void P" + p +
                   "(int a, string &s)\n"
                   "{\n"
                   "  int t = a * 2 + Length(s);\n"
                   "  if (t > 10 && a != 3)\n"
                   "    s = s + IntToStr(t) + \" items\";\n"
                   "  else\n"
                   "    Memo1.Lines.Add(s);\n"
                   "  for (t = 1; t <= a; t++)\n"
                   "    x += t;\n"
                   "}\n";
            break;
        case Basic:
            // Uses CRLF line ends. The colon joins two statements on one line so the block still
            // counts ten lines.
            out += "Sub P" + p +
                   "(a, ByRef s)\r\n"
                   "  Dim t As Integer\r\n"
                   "  t = a * 2 + Len(s)\r\n"
                   "  If t > 10 And a <> 3 Then\r\n"
                   "    s = s & t & \" items\"\r\n"
                   "  Else\r\n"
                   "    Memo1.Lines.Add(s)\r\n"
                   "  End If\r\n"
                   "  x = x + t : t = 0\r\n"
                   "End Sub\r\n";
            break;
        case JScript:
            out += "function P" + p +
                   "(a, &s)\n"
                   "{\n"
                   "  var t = a * 2 + Length(s);\n"
                   "  if (t > 10 && a != 3)\n"
                   "    s = s + t + \" items\";\n"
                   "  else\n"
                   "    Memo1.Lines.Add(s);\n"
                   "  for (t = 1; t <= a; t++)\n"
                   "    x += t;\n"
                   "}\n";
            break;
        }
    }
    // Pascal and Cpp get a two-line empty main block after the procedures. Basic and JScript get
    // nothing more.
    switch (d) {
    case Pascal:
        out += "begin\nend.\n";
        break;
    case Cpp:
        out += "{\n}\n";
        break;
    default:
        break;
    }
    return out;
}

void parseProgram(benchmark::State& state, Dialect d) {
    const QByteArray source = program(d, int(state.range(0)));
    // One compile context is shared by every iteration and carries the error text read after a
    // failed parse.
    TktCompileContext context;
    for (auto _ : state) {
        // A new parser is built and its dialect loaded in each iteration, so the dialect load is
        // part of the timed cost.
        TktILParser parser(context);
        parser.loadDialect(QString::fromLatin1(dialectName(d)));
        if (!parser.makeSyntaxTree(source)) {
            state.SkipWithError(context.error.text().toUtf8().constData());
            break;
        }
        // The root's child count keeps the built syntax tree from being treated as unused.
        benchmark::DoNotOptimize(parser.syntaxTree().root().count());
    }
    // The complexity is fitted against the requested line count, while bytes processed comes from
    // the actual source size.
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * source.size());
}

} // namespace

// The second argument becomes part of an identifier, so the Cpp entry below writes its name
// without the plus signs.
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
