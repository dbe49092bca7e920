/*
 * Parses short snippets in each of the four dialects and compares the compact syntax tree, or the
 * "line:column: message" error, with the expected text. The check helper runs each case through
 * parse with a compile context whose unit lookup never finds a unit. Further tests cover the
 * report-expression brackets, the expression wrapper each dialect uses for evaluation, the
 * #language directive switching the grammar, and an unknown dialect raising bw::Exception.
 */
#include "ScriptTestSupport.h"

#include "core/Error.h"

#include <gtest/gtest.h>

using namespace bw::script;
using namespace bw::script::test;

namespace {

// One snippet and what parsing it must give.
struct Case {
    const char* source;
    const char* expected; // compact tree, or "line:column: message" for a failure
};

// Parses every case with the given dialect name and compares the result as bytes.
void check(const char* dialect, std::initializer_list<Case> cases) {
    TktCompileContext context;
    // No unit can be found, yet a uses or #include line still parses, as an empty uses[...]()
    // node.
    context.getUnit = [](const QString&) { return std::optional<QByteArray>(); };
    for (const Case& c : cases) {
        const ParseResult r = parse(QString::fromLatin1(dialect), c.source, &context);
        // A success is compared by its tree and a failure by its error text, so an error case also
        // fails if the snippet parses.
        const QByteArray got = r.ok ? r.tree : r.error.toUtf8();
        EXPECT_EQ(got, QByteArray(c.expected)) << dialect << ": " << c.source;
    }
}

} // namespace

// The C-like dialect: operators become the common tree's ones (== to =, != to <>, ! to not, && to
// and, || to or, ^ to xor, % to mod, << to shl, >> to shr), ++ and -- become calls with a
// modificator, do-while becomes a repeat marked inverse:, and 0x1F becomes $1F.
TEST(VppEvevirGrammar, ProgramsAndStatements) {
    check("V++Evevir",
          {
              {"int f(int a, int &b) { return a; } {}",
               "function(type:int name:f parameters(var(type:int ident:a) var(type:int "
               "varparam:& ident:b)) compoundstmt(return(expr(dsgn(node:a))))) compoundstmt()"},
              {"int f(int a) { return a; }", "1:27: '{' expected"},
              {"#include \"a.cpp\"\n#define N 10\nint a = 1, m[N][2]; {}",
               "uses[a.cpp]() const(ident:N expr(number:10)) var(type:int ident:a "
               "init(expr(number:1)) ident:m array(dim(expr(dsgn(node:N))) dim(expr(number:2)))) "
               "compoundstmt()"},
              {"{ x = a == b; y = a != b; z = !a && b || c ^ d; }",
               "compoundstmt(assignstmt(dsgn(node:x) expr(dsgn(node:a) op:= dsgn(node:b))) "
               "assignstmt(dsgn(node:y) expr(dsgn(node:a) op:<> dsgn(node:b))) "
               "assignstmt(dsgn(node:z) expr(op:not dsgn(node:a) op:and dsgn(node:b) op:or "
               "dsgn(node:c) op:xor dsgn(node:d))))"},
              {"{ x += 1; i++; j--; n = a % 2 << 1 >> c div 3; }",
               "compoundstmt(assignstmt(dsgn(node:x) modificator:+ expr(number:1)) "
               "callstmt(dsgn(node:i) modificator:+) callstmt(dsgn(node:j) modificator:-) "
               "assignstmt(dsgn(node:n) expr(dsgn(node:a) op:mod number:2 op:shl number:1 op:shr "
               "dsgn(node:c) op:div number:3)))"},
              {"{ if (a) ; else { b(); } }",
               "compoundstmt(ifstmt(expr(dsgn(node:a)) thenstmt(empty()) "
               "elsestmt(compoundstmt(callstmt(dsgn(node:b))))))"},
              {"{ switch (x) { case 1, 2: a; break; default: b; } }",
               "compoundstmt(casestmt(expr(dsgn(node:x)) caseselector(set(expr(number:1) "
               "expr(number:2)) compoundstmt(callstmt(dsgn(node:a)) break())) "
               "compoundstmt(callstmt(dsgn(node:b)))))"},
              {"{ do x++; while (x < 10); while (y) y--; }",
               "compoundstmt(repeatstmt(callstmt(dsgn(node:x) modificator:+) expr(dsgn(node:x) "
               "op:< number:10) inverse:) whilestmt(expr(dsgn(node:y)) callstmt(dsgn(node:y) "
               "modificator:-)))"},
              {"{ for (int i = 0, j = 1; i < 10; i++, j += 2) continue; }",
               "compoundstmt(cppforstmt(compoundstmt(var(type:int ident:i init(expr(number:0)) "
               "ident:j init(expr(number:1)))) expr(dsgn(node:i) op:< number:10) "
               "compoundstmt(callstmt(dsgn(node:i) modificator:+) assignstmt(dsgn(node:j) "
               "modificator:+ expr(number:2))) continue()))"},
              {"{ try { a(); } finally { b(); } try { } except { } }",
               "compoundstmt(trystmt(compoundstmt(callstmt(dsgn(node:a))) "
               "finallystmt(compoundstmt(callstmt(dsgn(node:b))))) trystmt(compoundstmt() "
               "exceptstmt(compoundstmt())))"},
              {"{ o = new TList(); delete o; p = &f; s = \"a\\\"b\" + 0x1F; m[1][2] = 3; }",
               "compoundstmt(assignstmt(dsgn(node:o) expr(new(dsgn(node:TList)))) "
               "delete(dsgn(node:o)) assignstmt(dsgn(node:p) expr(dsgn(addr:& node:f))) "
               "assignstmt(dsgn(node:s) expr(string:'a\"b' op:+ number:$1F)) "
               "assignstmt(dsgn(node:m node:[ expr(number:1) node:[ expr(number:2)) "
               "expr(number:3)))"},
              {"{ If = 1; }", "compoundstmt(assignstmt(dsgn(node:If) expr(number:1)))"},
              // Errors
              {"{ x = 1 }", "1:9: ';' expected"},
              {"{ if x) y; }", "1:6: '(' expected"},
              {"{ do x; y; }", "1:9: 'WHILE' expected"},
              {"{ try { } }", "1:11: 'FINALLY' or 'EXCEPT' expected"},
              {"#define 5", "1:9: Identifier expected"},
              {"#undef X", "1:2: 'DEFINE' expected"},
              {"{ x = ; }", "1:7: Expression expected"},
              {"{ x = (1; }", "1:9: ')' expected"},
              {"{ if (a) }", "1:10: Statement expected"},
              {"{ a; ", "1:6: '}' expected"},
          });
}

// The line-based dialect: ':' joins statements on one line, " _" continues one onto the next, and
// ' or rem starts a comment that is dropped.
TEST(ZavedUvozidGrammar, LinesAndStatements) {
    check("ZavedUvozid",
          {
              {"x = 1 : y = 2\r\n",
               "assignstmt(dsgn(node:x) expr(number:1)) assignstmt(dsgn(node:y) expr(number:2))"},
              {"x = 1 y = 2", "1:7: End of line expected"},
              {"a = b _\r\n + c", "assignstmt(dsgn(node:a) expr(dsgn(node:b) op:+ dsgn(node:c)))"},
              {"If a Then x = 1", "ifstmt(expr(dsgn(node:a)) thenstmt(assignstmt(dsgn(node:x) "
                                  "expr(number:1))))"},
              {"If a Then x = 1 Else y = 2",
               "ifstmt(expr(dsgn(node:a)) thenstmt(assignstmt(dsgn(node:x) expr(number:1))) "
               "elsestmt(assignstmt(dsgn(node:y) expr(number:2))))"},
              {"If a Then\nx = 1\n", "3:1: 'END' expected"},
              {"If a Then\nElse\nx = 1\nEnd If",
               "ifstmt(expr(dsgn(node:a)) thenstmt() elsestmt(assignstmt(dsgn(node:x) "
               "expr(number:1))))"},
              {"If a Then\n x = 1\nElseIf b Then\n x = 2\nElse\n x = 3\nEndIf\n",
               "ifstmt(expr(dsgn(node:a)) thenstmt(assignstmt(dsgn(node:x) expr(number:1))) "
               "elsestmt(ifstmt(expr(dsgn(node:b)) thenstmt(assignstmt(dsgn(node:x) "
               "expr(number:2))) elsestmt(assignstmt(dsgn(node:x) expr(number:3))))))"},
              {"If a Then\nEnd", "2:4: 'IF' expected"},
              {"Dim a, b(3) As Integer = 5, c",
               "var(ident:a) var(ident:b array(dim(expr(number:3))) type:Integer "
               "init(expr(number:5))) var(ident:c)"},
              {"Select Case x\nCase 1, 2: y = 1\nCase 3\n y = 2\nCase Else\n y = 3\nEnd Select",
               "casestmt(expr(dsgn(node:x)) caseselector(set(expr(number:1) expr(number:2)) "
               "compoundstmt(assignstmt(dsgn(node:y) expr(number:1)))) caseselector(set("
               "expr(number:3)) compoundstmt(assignstmt(dsgn(node:y) expr(number:2)))) "
               "compoundstmt(assignstmt(dsgn(node:y) expr(number:3))))"},
              {"Select x\n", "1:8: 'CASE' expected"},
              {"Select Case x\nCase 1\nEnd Case", "3:5: 'SELECT' expected"},
              {"Do\n x += 1\nLoop Until x > 3\nDo\nLoop While y",
               "repeatstmt(assignstmt(dsgn(node:x) modificator:+ expr(number:1)) "
               "expr(dsgn(node:x) op:> number:3)) repeatstmt(expr(dsgn(node:y)) inverse:)"},
              {"Do\nLoop x", "2:6: 'WHILE' expected"},
              {"While a\n a = a - 1\nWend",
               "whilestmt(expr(dsgn(node:a)) compoundstmt(assignstmt(dsgn(node:a) "
               "expr(dsgn(node:a) op:- number:1))))"},
              {"While a\n", "2:1: 'WEND' expected"},
              {"For i = 10 To 1 Step -3\n s = s & i\nNext i",
               "vbforstmt(ident:i expr(number:10) expr(number:1) expr(op:unminus number:3) "
               "compoundstmt(assignstmt(dsgn(node:s) expr(dsgn(node:s) op:strcat "
               "dsgn(node:i)))))"},
              {"For i = 1 2\nNext", "1:11: 'TO' expected"},
              {"For i = 1 To 2\n", "2:1: 'NEXT' expected"},
              {"Try\n a\nCatch\n b\nEnd Try",
               "trystmt(callstmt(dsgn(node:a)) exceptstmt(callstmt(dsgn(node:b))))"},
              {"Try\n a\nEnd Try", "3:1: 'FINALLY' or 'CATCH' expected"},
              {"Try\n a\nFinally\nEnd", "4:4: 'TRY' expected"},
              {"With Memo1\n Text = 1\nEnd With",
               "with(dsgn(node:Memo1) compoundstmt(assignstmt(dsgn(node:Text) expr(number:1))))"},
              {"With a\nEnd", "2:4: 'WITH' expected"},
              {"Sub P(ByRef a, ByVal b As Integer = 2)\n Exit Sub\nEnd Sub",
               "procedure(name:P parameters(varparams() var(ident:a) var(ident:b type:Integer "
               "init(expr(number:2)))) exit() exit())"},
              {"Function F As Decimal\n Return 1\nEnd Function",
               "function(name:F type:Decimal return(expr(number:1)) exit())"},
              {"Sub P\nEnd", "2:4: 'SUB' expected"},
              {"Function F\nEnd", "2:4: 'FUNCTION' expected"},
              {"Set o = New TList\nDelete o\nx = AddressOf P\ny = 7 \\ 2 Mod 3 And Not z\r\n",
               "assignstmt(dsgn(node:o) expr(new(dsgn(node:TList)))) delete(dsgn(node:o)) "
               "assignstmt(dsgn(node:x) expr(dsgn(addr:addressof node:P))) "
               "assignstmt(dsgn(node:y) expr(number:7 op:div number:2 op:mod number:3 op:and "
               "op:not dsgn(node:z)))"},
              {"Imports \"u.vb\"", "uses[u.vb]()"},
              {"' comment\r\nrem note\r\nx = 1 ' tail\r\n\r\n",
               "assignstmt(dsgn(node:x) expr(number:1))"},
              {"x = ", "1:5: Expression expected"},
              {")", "1:1: End of line expected"},
          });
}

// The dialect without typed declarations: semicolons may be left out, parameters carry no type,
// and a "&" parameter is passed by reference.
TEST(JScriptGrammar, StatementsWithoutDeclarations) {
    check("JScript",
          {
              {"var x = 5; y = x", "var(ident:x init(expr(number:5))) assignstmt(dsgn(node:y) "
                                   "expr(dsgn(node:x)))"},
              {"function f(a, &b) { return a + b; }\nf(1, 2);",
               "function(name:f parameters(var(ident:a) var(varparam:& ident:b)) "
               "compoundstmt(return(expr(dsgn(node:a) op:+ dsgn(node:b))))) "
               "callstmt(dsgn(node:f expr(number:1) expr(number:2)))"},
              {"import \"a.js\", \"b.js\"", "uses[b.js]() uses[a.js]()"},
              {"if (a) x = 1; else { y = 2 }",
               "ifstmt(expr(dsgn(node:a)) thenstmt(assignstmt(dsgn(node:x) expr(number:1))) "
               "elsestmt(compoundstmt(assignstmt(dsgn(node:y) expr(number:2)))))"},
              {"for (var i = 0; i < 3; i++) s += i",
               "cppforstmt(compoundstmt(var(ident:i init(expr(number:0)))) expr(dsgn(node:i) "
               "op:< number:3) compoundstmt(callstmt(dsgn(node:i) modificator:+)) "
               "assignstmt(dsgn(node:s) modificator:+ expr(dsgn(node:i))))"},
              {"do { x-- } while (x > 0)",
               "repeatstmt(compoundstmt(callstmt(dsgn(node:x) modificator:-)) expr(dsgn(node:x) "
               "op:> number:0) inverse:)"},
              {"switch (x) { case 1: a(); break; default: b() }",
               "casestmt(expr(dsgn(node:x)) caseselector(set(expr(number:1)) "
               "compoundstmt(callstmt(dsgn(node:a)) break())) compoundstmt(callstmt("
               "dsgn(node:b))))"},
              {"try { a() } except { b() }",
               "trystmt(compoundstmt(callstmt(dsgn(node:a))) exceptstmt(compoundstmt(callstmt("
               "dsgn(node:b)))))"},
              {"with (Memo1) Text = \"x\"; delete o; o = new TList",
               "with(dsgn(node:Memo1) assignstmt(dsgn(node:Text) expr(string:'x'))) "
               "delete(dsgn(node:o)) assignstmt(dsgn(node:o) expr(new(dsgn(node:TList))))"},
              {"while (a) { continue }", "whilestmt(expr(dsgn(node:a)) compoundstmt(continue()))"},
              // Errors
              {"x = 1 )", "1:7: Statement expected"},
              {"function (a) {}", "1:10: Expression expected"},
              {"if a", "1:4: '(' expected"},
              {"try a() b()", "1:9: 'FINALLY' or 'EXCEPT' expected"},
              {"{ a()", "1:6: '}' expected"},
              {"do a() until (b)", "1:8: 'WHILE' expected"},
          });
}

// Text between angle brackets becomes a Get call taking the bracket text, quotes and all, as a
// string argument; this parse is given no compile context.
TEST(DialectGrammar, ReportExpressionsBecomeGetCalls) {
    // A double-byte character whose trail byte is "]" stays inside the bracket text.
    const ParseResult r =
        parse(QStringLiteral("ZuruzaRozuzo"),
              "begin x := <bwkDBDataset1.\"\xB5\xA5\xCE\xBB\"> + <a\x81]b>; end.");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.tree, "compoundstmt(assignstmt(dsgn(node:x) expr(dsgn(node:Get "
                      "expr(string:'bwkDBDataset1.\"\xB5\xA5\xCE\xBB\"')) op:+ dsgn(node:Get "
                      "expr(string:'a\x81]b')))))");
}

// Each wrapper must parse to a function named ktEvaluateFUNC; only the start of the tree and that
// name are checked, not the body.
TEST(DialectGrammar, ExpressionWrappersOfEachDialectParse) {
    // The script engine evaluates an expression text by wrapping it in a function.
    const struct {
        const char* dialect;
        const char* source;
    } wrappers[] = {
        {"ZuruzaRozuzo", "function ktEvaluateFUNC: Variant; begin Result := 1 + a end; begin end."},
        {"V++Evevir", "Variant ktEvaluateFUNC() { return 1 + a; } {}"},
        {"ZavedUvozid", "function ktEvaluateFUNC\r\nreturn 1 + a\r\nend function"},
        {"JScript", "function ktEvaluateFUNC() { return (1 + a); }"},
    };
    for (const auto& w : wrappers) {
        const ParseResult r = parse(QString::fromLatin1(w.dialect), w.source);
        EXPECT_TRUE(r.ok) << w.dialect << ": " << r.error.toStdString();
        EXPECT_TRUE(r.tree.startsWith("function(") && r.tree.contains("name:ktEvaluateFUNC"))
            << r.tree.toStdString();
    }
}

TEST(DialectGrammar, DirectiveDialectInheritsNothingFromThePreviousOne) {
    // Case sensitivity of V++Evevir and the "rem" comment of ZavedUvozid do not carry over.
    EXPECT_TRUE(parse(QStringLiteral("V++Evevir"), "#language ZuruzaRozuzo\nBEGIN END.").ok);
    EXPECT_TRUE(parse(QStringLiteral("ZavedUvozid"), "#language JScript\nremark = 1").ok);
}

// The directive's dialect is looked up while parsing, and a name that is not found throws rather
// than returning a failed ParseResult; FAIL marks the case where nothing is thrown.
TEST(DialectGrammar, UnknownDialectInTheDirective) {
    try {
        parse(QStringLiteral("ZuruzaRozuzo"), "#language Cobol\nbegin end.");
        FAIL();
    } catch (const bw::Exception& e) {
        // The exception carries this English text, while the bwreport command prints the text from
        // the library's string resources for the same case.
        EXPECT_EQ(e.message(), QStringLiteral("Language 'Cobol' not found"));
    }
}
