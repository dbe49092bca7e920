#include "ScriptRunSupport.h"
#include "script/TktMessages.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace bw;
using namespace bw::script;
using namespace bw::script::test;

namespace {

const QString zr = QStringLiteral("ZuruzaRozuzo");
const QString vpp = QStringLiteral("V++Evevir");
const QString zu = QStringLiteral("ZavedUvozid");
const QString js = QStringLiteral("JScript");

} // namespace

TEST(ScriptInterpreter, StatementsRunAsTheDialectsDefineThem) {
    const struct {
        QString dialect;
        const char* source;
        const char* output;
    } cases[] = {
        // A for loop whose end is below its start runs no pass and leaves the variable alone;
        // an empty body still leaves the variable at the end value.
        {zr,
         "var i, x: Integer; begin i := 7; for i := 3 to 1 do x := x + 1; ShowMessage(i);"
         " for i := 1 to 3 do ; ShowMessage(i); end.",
         "7 3"},
        {zr, "var i: Integer; begin for i := 3 downto 1 do ShowMessage(i); end.", "3 2 1"},
        // Changing the variable inside the body does not change the number of passes.
        {zr,
         "var i, n: Integer; begin for i := 1 to 3 do begin n := n + 1; i := 10 end;"
         " ShowMessage(n); end.",
         "3"},
        // break inside a case inside a loop leaves the loop, not only the case.
        {zr,
         "var i: Integer; begin while i < 10 do begin i := i + 1; case i of 3: break;"
         " 3..5: ShowMessage('no'); end; end; ShowMessage(i); end.",
         "3"},
        {zr,
         "var i: Integer; begin repeat i := i + 1; if i = 2 then continue; ShowMessage(i)"
         " until i >= 3; end.",
         "1 3"},
        // exit inside try ... finally runs the finally part, then ends the procedure.
        {zr,
         "procedure P; begin try exit; ShowMessage('no') finally ShowMessage('fin') end;"
         " ShowMessage('no') end; begin P; ShowMessage('after') end.",
         "fin after"},
        {zr, "function F: Variant; begin end; begin ShowMessage(VarIsEmptyText(F)) end.", ""},
        {zr,
         "function Fact(n: Integer): Integer; begin if n <= 1 then Result := 1 else"
         " Result := n * Fact(n - 1) end; begin ShowMessage(Fact(5)) end.",
         "120"},
        {zu, "Dim i\nFor i = 10 To 1 Step -3\nShowMessage(i)\nNext", "10 7 4 1"},
        {zr,
         "var i: Integer; begin try i := 1 div 0; except ShowMessage(ExceptionMessage);"
         " ShowMessage(ExceptionClassName) end end.",
         "Division by zero EZeroDivide"},
        // Text reaches an Integer variable through a Variant: it is converted when stored.
        {zr, "var i: Integer; v: Variant; begin v := '12'; i := v; ShowMessage(i + 1) end.", "13"},
        {zr, "var i: Integer; v: Variant; begin v := 'abc'; i := v end.",
         "error: Could not convert variant of type (String) into type (Integer)"},
        {vpp,
         "int f(int a, int &b) { b = a * 2; return a + 1; } void p() {}\n"
         "{ int x = 0; ShowMessage(f(3, x)); ShowMessage(x); p(); }",
         "4 6"},
        {js,
         "function f(a) { return a * 2 } var s = 0; for (i = 0; i < 3; i++) s += f(i);"
         " ShowMessage(s)",
         "6"},
        // A procedure may be called before its definition.
        {zr, "procedure A; begin B end; procedure B; begin ShowMessage('b') end; begin A end.",
         "b"},
        {zr, "var i: Integer = 5; const c = 2 * 3; begin ShowMessage(i + c) end.", "11"},
        {zu, "a = False\nIf a Then\nElse\nShowMessage(\"else\")\nEnd If", "else"},
        // Variables of dialects without declarations are Variants; they start as Null.
        {js, "x = \"5\"; x = x + 1; ShowMessage(x)", "6"},
        {zu, "s = \"5\"\nShowMessage(s & 1)\nt = 5\nShowMessage(t & 1)", "51 6"},
        {zr, "var s: String; begin s := 'abc'; s[2] := 'X'; ShowMessage(s + s[3]) end.", "aXcc"},
        {zr,
         "var a: array[1..3] of Integer; i: Integer; begin for i := 1 to 3 do a[i] := i * i;"
         " ShowMessage(a[1] + a[2] + a[3]) end.",
         "14"},
        {vpp, "int m[2][3]; { m[1][2] = 5; ShowMessage(m[1][2]); }", "5"},
        // finally runs on the way out of an error, which then reaches the outer handler.
        {zr,
         "var i: Integer; begin try try i := 1 div 0 finally ShowMessage('f') end except"
         " ShowMessage('e') end end.",
         "f e"},
        {js, "i = 0; do { i++; } while (i < 3); ShowMessage(i)", "3"},
        // In the C-like dialects break ends the switch; the program goes on after it.
        {js,
         "for (i = 0; i < 3; i++) switch (i) { case 1: ShowMessage(\"one\"); break;"
         " default: ShowMessage(i); } ShowMessage(\"end\")",
         "0 one 2 end"},
        {vpp, "{ switch (1) { case 1: ShowMessage(\"one\"); break; } ShowMessage(\"end\"); }",
         "one end"},
        {zu, "Sub P(n)\nIf n > 1 Then Exit Sub\nShowMessage(n)\nEnd Sub\nP(1)\nP(2)", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        ScriptRun r(c.dialect, c.source);
        if (QByteArray(c.source).contains("VarIsEmptyText")) {
            r.script->registerFunction(
                "function VarIsEmptyText(V: Variant): String", [](TktCallArguments& call) {
                    return ScriptValue(call.values[0].isEmpty() ? QByteArray() : QByteArray("set"));
                });
        }
        EXPECT_EQ(r.run().toStdString(), c.output);
    }
}

TEST(ScriptInterpreter, ExpressionsFollowOnePriorityTable) {
    TktScript script;
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 - 4 - 3", "3"},
        {"7 div 2", "3"},
        {"7 / 2", "3.5"},
        {"7 mod 3", "1"},
        {"'ab' + 'cd'", "abcd"},
        {"2 shl 3", "16"},
        {"-(2 + 3) * 2", "-10"},
        {"4 in [1, 3..5, 9]", "True"},
        {"9 in [1, 3..5, 9]", "True"},
        {"2 in [1, 3..5, 9]", "False"},
        {"6 in [1, 3..5, 9]", "False"},
        {"not False and False", "False"},
        {"1 < 2", "True"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ScriptValue v = script.evaluateText(c.text);
        EXPECT_FALSE(script.runState().evaluateFailed);
        const QByteArray text = v.kind() == ValueKind::Boolean
                                    ? QByteArray(v.toBool() ? "True" : "False")
                                    : v.toByteString();
        EXPECT_EQ(text.toStdString(), c.value);
    }
    // A text that does not compile gives the compile error as the value.
    const ScriptValue bad = script.evaluateText("1 +");
    EXPECT_TRUE(script.runState().evaluateFailed);
    EXPECT_TRUE(bad.isString());
    EXPECT_FALSE(bad.toByteString().isEmpty());
}

TEST(ScriptInterpreter, TypesAreCheckedWhenCompiling) {
    const struct {
        QString dialect;
        const char* source;
        const char* error;
    } cases[] = {
        {zr, "var a, b: Integer; begin if a = 1 and b = 2 then ; end.", "1:42: Incompatible types"},
        {zr, "var s: String; begin s := 'a' + 1 end.", "1:32: Incompatible types"},
        {zr, "var s: String; begin s := -'abc' end.", "1:28: Incompatible types"},
        {zr, "var i: Integer; s: String; begin i := s end.",
         "1:39: Incompatible types: 'Integer', 'String'"},
        {zr, "var a: Integer; a: String; begin end.", "1:18: Identifier redeclared: 'a'"},
        {zr, "var x: TNoSuchType; begin end.", "1:19: Unknown type: 'TNoSuchType'"},
        {zr, "var s: String; begin for s := 1 to 3 do ; end.",
         "1:27: For loop variable must be numeric variable"},
        {zr, "begin x := 1 end.", "1:8: Undeclared identifier: 'x'"},
        {vpp, "{ x = 1; }", "1:4: Undeclared identifier: 'x'"},
        {zr, "const c = 1; begin c := 2 end.", "1:20: Left side cannot be assigned to"},
        {zr, "function F(a, b: Integer): Integer; begin end; begin F(1) end.",
         "1:55: Not enough actual parameters"},
        {zr, "procedure P(a: Integer); begin end; begin P(1, 2) end.",
         "1:44: Too many actual parameters"},
        {zr, "procedure P(a: Integer); begin end; begin P('x') end.",
         "1:45: Incompatible types: 'Integer', 'String'"},
        {zr, "var i: Integer; begin i := i.x end.", "1:31: Array type required"},
        // One index per dimension of a declared array, one for a string: like call arguments.
        {zr, "var a: array[1..2, 1..2] of Integer; begin a[1] := 1 end.",
         "1:46: Not enough actual parameters"},
        {zr, "var b: array[1..2] of Integer; begin b[1, 2] := 1 end.",
         "1:40: Too many actual parameters"},
        {zr, "var s: String; begin ShowMessage(s[1, 2]) end.", "1:36: Too many actual parameters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        ScriptRun r(c.dialect, c.source);
        EXPECT_FALSE(r.compile());
        EXPECT_EQ(r.error.toStdString(), c.error);
    }
    // The same names are fine where undeclared names are Variants.
    EXPECT_EQ(runScript(js, "x = 1; ShowMessage(x)").toStdString(), "1");
    EXPECT_EQ(runScript(zu, "x = 1\nShowMessage(x)").toStdString(), "1");
}

TEST(ScriptInterpreter, AndOrShortCircuitOnlyBetweenBooleans) {
    const QByteArray source =
        "var n: Integer; function T(v: Boolean): Boolean; begin n := n + 1; Result := v end;"
        " function I(v: Integer): Integer; begin n := n + 1; Result := v end;"
        " begin if False and T(True) then ; ShowMessage(n);"
        " if True or T(True) then ; ShowMessage(n);"
        " ShowMessage(I(0) and I(3)); ShowMessage(n) end.";
    EXPECT_EQ(pas(source).toStdString(), "0 0 0 2");
}

TEST(ScriptInterpreter, AssignmentsOfTheFormXOpEBecomeOpAssignments) {
    ScriptRun r(zr, "var x, y: Integer; s: String; begin x := x + 1; x := 2 * x; y := x - y;"
                    " s := s + 'a'; s := 'a' + s end.");
    ASSERT_TRUE(r.compile());
    const auto& items = r.script->mainStatement().items;
    ASSERT_EQ(items.size(), 5u);
    const char expected[] = {'+', '*', 0, '+', 0};
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(dynamic_cast<TktAssignmentStmt&>(*items[i]).modificator, expected[i]) << i;
    ScriptRun vb(zu, "s = s & \"a\"");
    ASSERT_TRUE(vb.compile());
    EXPECT_EQ(dynamic_cast<TktAssignmentStmt&>(*vb.script->mainStatement().items[0]).modificator,
              0);
}

TEST(ScriptInterpreter, AppendingToASharedStringLeavesTheOtherVariable) {
    // s := s + x grows s in place only while no other variable holds the same string.
    EXPECT_EQ(pas("var s, t: String; begin s := 'a'; t := s; s := s + 'b'; s := s + 'c';"
                  " ShowMessage(t + ' ' + s) end.")
                  .toStdString(),
              "a abc");
}

TEST(ScriptInterpreter, RecursionKeepsEachActivationsValues) {
    // The by-reference result of the inner call lands in the caller's own local after the
    // caller's locals are back.
    const QByteArray source = "procedure Count(depth: Integer; var total: Integer);"
                              " var mine: Integer;"
                              " begin if depth > 0 then begin mine := 0; Count(depth - 1, mine);"
                              " total := mine + depth end else total := 0 end;"
                              " var t: Integer; begin Count(4, t); ShowMessage(t) end.";
    EXPECT_EQ(pas(source).toStdString(), "10");

    // An inner call that fails while it takes its arguments (the first is stored, the second
    // does not convert) still gives the running activation its own values back.
    const QByteArray failing = "var s: Variant; procedure P(a: Integer; b: Integer);"
                               " begin if a = 1 then try P(7, s) except end; ShowMessage(a) end;"
                               " begin s := 'x'; P(1, 2) end.";
    EXPECT_EQ(pas(failing).toStdString(), "1");
}

TEST(ScriptInterpreter, CallsResolvedWhenBuiltKeepArgumentsDefaultsAndByReferenceResults) {
    // Calls of the script's own procedures take a direct path: arguments are all evaluated
    // before any is stored, missing ones take their defaults, by-reference results are written
    // back in argument order, and a failed call leaves the procedure callable again.
    const char* const cases[][2] = {
        {"function F(a, b: Integer): Integer; begin Result := a * 10 + b end;"
         " begin ShowMessage(F(F(1, 2), 3)) end.",
         "123"},
        {"function F(a: Integer; b: Integer = 5): Integer; begin Result := a + b end;"
         " begin ShowMessage(F(1)); ShowMessage(F(1, 1)) end.",
         "6 2"},
        {"procedure P(var a, b: Integer); begin a := 1; b := 2 end;"
         " var x: Integer; begin P(x, x); ShowMessage(x) end.",
         "2"},
        {"procedure Swap(var a, b: Variant); var t: Variant; begin t := a; a := b; b := t end;"
         " var x, y: Variant; begin x := 'p'; y := 3; Swap(x, y); ShowMessage(x); ShowMessage(y)"
         " end.",
         "3 p"},
        {"function F(n: Integer): Integer; begin Result := n + 1 end;"
         " var i: Integer; begin F(1); i := 0; while F(i) < 5 do i := F(i); ShowMessage(i) end.",
         "4"},
        {"procedure P; begin end; var v: Variant; begin v := 1; v := P; if v = Null then"
         " ShowMessage('null') end.",
         "null"},
        {"function Fail(n: Integer): Integer; begin Result := 10 div n end;"
         " var r: Integer; begin try r := Fail(0) except ShowMessage('caught') end;"
         " ShowMessage(Fail(5)) end.",
         "caught 2"},
        {"function Even2(n: Integer): Boolean;"
         " begin if n = 0 then Result := True else Result := Odd2(n - 1) end;"
         " function Odd2(n: Integer): Boolean; begin if n = 0 then Result := False else"
         " Result := Even2(n - 1) end; begin if Even2(10) then ShowMessage('even') end.",
         "even"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pas(c[0]).toStdString(), c[1]) << c[0];

    // A stop of the program requested from the hook inside a called procedure's tight loop ends
    // the loop, the call and the program; the next run starts afresh.
    ScriptRun r(zr, "var n: Integer; procedure Spin; var i: Integer; begin i := 0;"
                    " while True do i := i + 1 end; begin n := n + 1; Spin; ShowMessage('after')"
                    " end.");
    ASSERT_TRUE(r.compile());
    int lines = 0;
    r.script->onRunLine = [&](TktScript&, const QString&, const QByteArray&) {
        if (++lines == 1000)
            r.script->stopProgram();
    };
    r.script->runProgram();
    EXPECT_LE(lines, 1001); // the loop's own line may be reported once more as it ends
    lines = 0;
    r.script->runProgram();
    EXPECT_LE(lines, 1001);
    EXPECT_TRUE(r.output.isEmpty());
    EXPECT_EQ(r.script->findName("n")->storedValue.toInt(), 2);
}

TEST(ScriptInterpreter, LineHookIsFoundHoweverOtherHooksComeAndGo) {
    // Statements look for a hook only while some script has one set: the count behind that must
    // follow copies, moves and drops of other scripts' hooks, and evaluateText taking the
    // script's own hook away for a while.
    ScriptRun r(zr, "var n: Integer; procedure P; begin n := n + 1 end; begin P; P end.");
    ASSERT_TRUE(r.compile());
    int lines = 0;
    r.script->onRunLine = [&](TktScript&, const QString&, const QByteArray&) { ++lines; };
    {
        TktScript other;
        other.onRunLine = r.script->onRunLine;
        TktRunLineHook moved = std::move(other.onRunLine);
        EXPECT_TRUE(other.onRunLine == nullptr);
        moved = nullptr;
        other.onRunLine = r.script->onRunLine;
    }
    EXPECT_EQ(r.script->evaluateText("1 + 1").toInt(), 2);
    r.script->runProgram();
    EXPECT_EQ(lines, 4); // P twice, and its statement in each call
    r.script->onRunLine = nullptr;
    EXPECT_FALSE(TktRunLineHook::anySet());
    r.script->runProgram();
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(r.script->findName("n")->storedValue.toInt(), 4);
}

TEST(ScriptInterpreter, GuardsTurnRunawayProgramsIntoErrors) {
    // Endless recursion is a catchable error.
    EXPECT_EQ(pas("procedure P; begin P end; begin try P except ShowMessage(ExceptionMessage) end;"
                  " ShowMessage('on') end.")
                  .toStdString(),
              "Stack overflow on");
    // Also on a thread whose stack ends long before the call depth limit.
    QString onSmallStack;
    bw::test::RunWithStack(2 * 1024 * 1024, [&] {
        onSmallStack = pas("procedure P; begin P end; begin try P except"
                           " ShowMessage(ExceptionMessage) end end.");
    });
    EXPECT_EQ(onSmallStack.toStdString(), "Stack overflow");
    // Integer overflow, the smallest integer divided by -1 and oversized shifts are errors.
    EXPECT_TRUE(pas("var i: Integer; begin i := 2147483647; i := i + 1 end.").startsWith("error:"));
    EXPECT_TRUE(pas("var i: Integer; begin i := -2147483647 - 1; i := i div (-1) end.")
                    .startsWith("error:"));
    EXPECT_TRUE(pas("var i: Integer; begin i := 1 shl 100 end.").startsWith("error:"));
    // Arrays too big to hold are refused when declared.
    EXPECT_TRUE(pas("var a: array[0..20000000] of Integer; begin end.")
                    .endsWith(QLatin1String("Array bounds out of range")));
    // A host stops an endless loop from the statement hook.
    ScriptRun r(zr, "var i: Integer; begin while True do i := i + 1 end.");
    ASSERT_TRUE(r.compile());
    int lines = 0;
    r.script->onRunLine = [&](TktScript& s, const QString& unit, const QByteArray& place) {
        EXPECT_TRUE(unit.isEmpty());
        EXPECT_FALSE(place.isEmpty());
        if (++lines == 1000)
            s.stopProgram();
    };
    r.script->runProgram();
    EXPECT_EQ(lines, 1000);
    EXPECT_FALSE(r.script->runState().active);
    EXPECT_FALSE(r.script->runState().stopRequested);
    // A program nested deeper than the builder accepts is refused, not a crash.
    QByteArray deep = "var i: Integer; begin ";
    for (int n = 0; n < 200; ++n)
        deep += "if i = 0 then begin ";
    deep += "i := 1";
    for (int n = 0; n < 200; ++n)
        deep += " end";
    deep += " end.";
    ScriptRun d(zr, deep);
    EXPECT_TRUE(d.run().contains(QLatin1String("nested too deeply")));
    QByteArray wide = "begin ShowMessage(1";
    for (int n = 0; n < 3000; ++n)
        wide += " + 1";
    wide += ") end.";
    EXPECT_TRUE(pas(wide).contains(QLatin1String("Expression nested too deeply")));
}

TEST(ScriptInterpreter, FastPathsGiveTheGeneralRulesResults) {
    // Conditions, steps and calls on plain numbers take shortcuts; at their edges (overflow,
    // Int64, Double mixes, Null, by-reference results) the results are the general rules' ones.
    struct Case {
        const QString& dialect;
        const char* source;
        const char* output;
    };
    const Case cases[] = {
        {js, "var i = 2147483647; i++; ShowMessage(i); i--; i--; ShowMessage(i);",
         "2147483648 2147483646"},
        {js, "var i = -2147483647; i--; i--; ShowMessage(i);", "-2147483649"},
        {js,
         "var n = 0; for (var i = 2147483645; i <= 2147483647; i++) { n++; if (n > 5) break; }"
         " ShowMessage(n);", // the step past the largest Integer gives an Int64
         "3"},
        {zr,
         "var x: Variant; begin x := 3000000000; if x > 2147483647 then ShowMessage('big');"
         " if 2147483647 < x then ShowMessage('wide') end.",
         "big wide"},
        {zr,
         "var d: Double; n: Integer; begin d := 0; n := 0;"
         " while d < 2 do begin d := d + 0.5; n := n + 1 end; if 1 < 1.5 then ShowMessage(n);"
         " if 2.0 = 2 then ShowMessage('eq') end.",
         "4 eq"},
        {zr,
         "var v: Variant; begin v := Null; if v > 1 then ShowMessage('gt') else"
         " ShowMessage('not gt'); if v = Null then ShowMessage('null') end.",
         "not gt null"},
        {zr,
         "procedure Add(var a: Integer; n: Integer); begin if n > 0 then begin a := a + n;"
         " Add(a, n - 1) end end; var t: Integer; begin t := 0; Add(t, 4); ShowMessage(t) end.",
         "10"},
        {zr,
         "var a: array[1..3] of Integer; v: Variant; begin v := '7'; a[1] := v; v := 2.5;"
         " a[2] := v; a[3] := a[1] + a[2]; ShowMessage(a[3]) end.",
         "9"},
        // The inline test of a variable against an Integer constant leaves other operands to
        // the general rules.
        {js,
         "var x = 1.5; var n = 0; if (x < 2) n++; x = \"3\"; if (x > 2) n++;"
         " x = 3000000000; if (x > 2147483647) n++; ShowMessage(n);",
         "3"},
        // A loop body of one statement still ends on break and continue.
        {zr,
         "var i, n: Integer; begin i := 0; while i < 10 do if i = 5 then break else i := i + 1;"
         " for n := 1 to 3 do continue; ShowMessage(i); ShowMessage(n) end.",
         "5 3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runScript(c.dialect, c.source).toStdString(), c.output) << c.source;
    // A stop requested from the hook ends a loop whose condition and step take the shortcuts.
    ScriptRun r(js, "var n = 0; for (var i = 0; i < 1000000000; i++) n++;");
    ASSERT_TRUE(r.compile());
    int lines = 0;
    r.script->onRunLine = [&](TktScript& s, const QString&, const QByteArray&) {
        if (++lines == 500)
            s.stopProgram();
    };
    r.script->runProgram();
    EXPECT_EQ(lines, 500);
    // A loop with neither body nor step reports its own line each pass, so it stops too.
    ScriptRun empty(js, "var i = 0; for (; i >= 0; ) {}");
    ASSERT_TRUE(empty.compile());
    lines = 0;
    empty.script->onRunLine = [&](TktScript& s, const QString&, const QByteArray&) {
        if (++lines == 50)
            s.stopProgram();
    };
    empty.script->runProgram();
    EXPECT_EQ(lines, 50);
}

namespace {

// A value as Show writes it: "VarType:value".
QString shownValue(const ScriptValue& v) {
    return QString::number(v.varType()) + QLatin1Char(':') + QString::fromLatin1(v.toByteString());
}

// Show(V) writes the value with its kind to the run's output.
void registerShow(ScriptRun& r) {
    r.script->registerFunction("procedure Show(V: Variant)", [&r](TktCallArguments& call) {
        r.output.append(shownValue(call.values[0]));
        return ScriptValue::null();
    });
}

} // namespace

TEST(ScriptInterpreter, NumericSubtreesGiveTheGeneralRulesKindsValuesAndErrors) {
    // Arithmetic on plain numbers runs on registers; a host value handler makes every such try
    // give up, so the same program run with one shows the general rules' results to match:
    // kinds (Integer, Int64, Double), values, the 32- and 64-bit overflow ladder, "/" always a
    // float, Null, strings and the errors of zero divisors.
    const char* values[] = {"2147483647", "-2147483647 - 1",     "-1",  "0",    "7",
                            "3000000000", "9223372036854775807", "2.5", "Null", "'12'"};
    const char* ops[] = {"+", "-", "*", "/", "div", "mod"};
    QByteArray source = "var a, b, r: Variant; i: Integer; begin\n";
    for (const char* x : values)
        for (const char* y : values)
            for (const char* op : ops) {
                source += QByteArray("a := ") + x + "; b := " + y + ";\n";
                for (const QByteArray& e :
                     {QByteArray("a ") + op + " b", QByteArray("(a ") + op + " b) " + op + " 3",
                      QByteArray("a ") + op + " (b " + op + " 2) + 1"}) {
                    source +=
                        "try r := " + e + "; Show(r) except ShowMessage(ExceptionMessage) end;\n";
                    source +=
                        "try i := " + e + "; Show(i) except ShowMessage(ExceptionMessage) end;\n";
                }
            }
    source += "end.";
    auto run = [&](bool withHandler) {
        ScriptRun r(zr, source);
        registerShow(r);
        if (withHandler)
            r.script->onGetVarValue = [](const QByteArray&, TktVarType, const ScriptValue&) {
                return ScriptValue::null();
            };
        return r.run().split(QLatin1Char(' '));
    };
    const QStringList fast = run(false), general = run(true);
    ASSERT_EQ(fast.size(), general.size());
    ASSERT_GT(fast.size(), 3000);
    for (qsizetype n = 0; n < fast.size(); ++n)
        ASSERT_EQ(fast[n].toStdString(), general[n].toStdString()) << "result " << n;
    EXPECT_TRUE(fast.contains(QLatin1String("20:2147483648")));         // Integer widened
    EXPECT_TRUE(fast.contains(QLatin1String("5:1.84467440737096E19"))); // Int64 overflowed
}

TEST(ScriptInterpreter, IntegerDivAndModGiveTheValueRulesResultsAtTheEdges) {
    // Integer div and mod use 32-bit division, in register code (l op r) and in the general
    // evaluation (Id(l) op r): every pair, the smallest integer with -1 among them, gives the
    // kind and value of the value rules.
    const int32_t numbers[] = {INT32_MIN, -7, -1, 3, INT32_MAX};
    const auto literal = [](int32_t n) {
        return n == INT32_MIN ? QByteArray("(-2147483647 - 1)") : QByteArray::number(n);
    };
    QByteArray source = "function Id(x: Integer): Integer; begin Result := x end;"
                        " var l, r: Integer; begin\n";
    QStringList expected;
    for (const int32_t l : numbers)
        for (const int32_t r : numbers)
            for (const char* op : {"div", "mod"}) {
                source += "l := " + literal(l) + "; r := " + literal(r) + "; Show(l " + op +
                          " r); Show(Id(l) " + op + " r);\n";
                const ScriptValue v = qstrcmp(op, "div") == 0 ? ScriptValue::intDivide(l, r)
                                                              : ScriptValue::modulo(l, r);
                const QString shown = shownValue(v);
                expected << shown << shown;
            }
    source += "end.";
    ScriptRun r(zr, source);
    registerShow(r);
    EXPECT_EQ(r.run(), expected.join(QLatin1Char(' ')));
}

TEST(ScriptInterpreter, HostCallsFunctionsAndSetsVariables) {
    ScriptRun r(zr, "var g: Integer; function Add(a: Integer; b: Integer = 10): Integer;"
                    " begin Result := a + b + g end;"
                    " procedure Swap(var a, b: Variant); var t: Variant; begin t := a; a := b;"
                    " b := t end; begin end.");
    ASSERT_TRUE(r.compile()) << r.error.toStdString();
    r.script->setScriptVariable("g", ScriptValue(int32_t(100)));
    r.script->setScriptVariable("NewOne", ScriptValue("x"));
    ASSERT_NE(r.script->findName("NewOne"), nullptr);
    // Missing arguments take their defaults; extra ones are ignored.
    EXPECT_EQ(r.script->callScriptFunction("Add", {ScriptValue(int32_t(1))}).toInt(), 111);
    EXPECT_EQ(r.script
                  ->callScriptFunction("add", {ScriptValue(int32_t(1)), ScriptValue(int32_t(2)),
                                               ScriptValue(int32_t(3))})
                  .toInt(),
              103);
    QList<ScriptValue> args{ScriptValue("a"), ScriptValue("b")};
    EXPECT_TRUE(r.script->callScriptFunctionVar("Swap", args).isNull());
    EXPECT_EQ(args[0].toByteString(), "b");
    EXPECT_EQ(args[1].toByteString(), "a");
    EXPECT_TRUE(r.script->callScriptFunction("NoSuch", {}).isNull());
    EXPECT_TRUE(r.script->callScriptFunction("g", {}).isNull());
}

TEST(ScriptInterpreter, CodeLinesPlacesAndUnits) {
    ScriptRun r(zr, "uses 'u.pas';\nvar i: Integer;\nbegin\n  i := 1;\n\n  i := Twice(i)\nend.");
    r.script->onGetUnit = [](TktScript&, const QString& name, QByteArray& text) {
        if (name == QLatin1String("u.pas"))
            text =
                "function Twice(x: Integer): Integer;\nbegin\n  Result := x * 2\nend;\nbegin end.";
    };
    ASSERT_TRUE(r.compile()) << r.error.toStdString();
    EXPECT_TRUE(r.script->isCodeLine(QString(), 4));
    EXPECT_FALSE(r.script->isCodeLine(QString(), 5));
    EXPECT_TRUE(r.script->isCodeLine(QStringLiteral("u.pas"), 3));
    EXPECT_EQ(TktScript::parsePlace("12:5").line, 12);
    EXPECT_EQ(TktScript::parsePlace("12:5").column, 5);
    EXPECT_EQ(TktScript::parsePlace("").line, 0);
    EXPECT_THROW(TktScript::parsePlace("12"), ConvertError);

    // An error inside a unit carries the unit's name and the place inside it.
    ScriptRun bad(zr, "uses 'u.pas'; begin end.");
    bad.script->onGetUnit = [](TktScript&, const QString&, QByteArray& text) {
        text = "begin\n  y := 1\nend.";
    };
    EXPECT_FALSE(bad.compile());
    EXPECT_EQ(bad.error.toStdString(), "u.pas:2:4: Undeclared identifier: 'y'");
    // An error tied to no place is its message alone.
    ScriptRun unknown(QStringLiteral("Klingon"), "begin end.");
    EXPECT_FALSE(unknown.compile());
    EXPECT_EQ(unknown.error.toStdString(), "Language 'Klingon' not found");
}

TEST(ScriptInterpreter, FunctionsRegisteredFromDeclarations) {
    ScriptRun r(zr, "begin ShowMessage(SUM(5)); ShowMessage(SUM(5, 1, 2)); end.");
    TktMethodHelper* sum = r.script->registerFunction(
        "function SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
        [](TktCallArguments& call) {
            return ScriptValue(QByteArray::number(call.values.size()) + ":" +
                               call.values[0].toByteString() + call.values[1].toByteString() +
                               call.values[2].toByteString());
        });
    ASSERT_EQ(sum->paramCount(), 3);
    EXPECT_EQ(sum->requiredParamCount(), 1);
    EXPECT_EQ(sum->valueType, TktVarType::fvtVariant);
    EXPECT_EQ(r.run().toStdString(), "3:500 3:512");

    TktScript script;
    TktMethodHelper* copy = script.registerFunction(
        "function Copy(const S: String; var Index, Count: Integer): String", {});
    ASSERT_EQ(copy->paramCount(), 3);
    EXPECT_FALSE(copy->params[0]->isByRef);
    EXPECT_TRUE(copy->params[2]->isByRef);
    EXPECT_EQ(copy->params[1]->valueType, TktVarType::fvtInt);
    EXPECT_EQ(copy->valueType, TktVarType::fvtString);
    EXPECT_TRUE(
        script.registerFunction("macrofunction M(S: String = 'a''b'): String", {})->macroCall);
    // Arguments go in order: a parameter without default after one with a default is required.
    EXPECT_EQ(script.registerFunction("function G(A: Integer = 1; B: Integer): Integer", {})
                  ->requiredParamCount(),
              2);
    EXPECT_THROW(script.registerFunction("function (", {}), Exception);
    EXPECT_THROW(script.registerFunction("function F(a: Integer", {}), Exception);
}

TEST(ScriptInterpreter, MessagesFollowTheHostsTexts) {
    useChineseMessages();
    ScriptRun r(zr, "begin x := 1 end.");
    EXPECT_FALSE(r.compile());
    EXPECT_EQ(r.error, QString::fromUtf8("1:8: 标识符未宣告: 'x'"));
    useEnglishMessages();
    setMessage(QStringLiteral("SIdUndeclared"), QStringLiteral("Unknown name: "));
    setMessage(QStringLiteral("SIdRedeclared"), QString()); // empty texts keep the current one
    EXPECT_EQ(message(TktMessage::SIdUndeclared), QStringLiteral("Unknown name: "));
    EXPECT_EQ(message(TktMessage::SIdRedeclared), QStringLiteral("Identifier redeclared: "));
    useEnglishMessages();
}

TEST(ScriptInterpreter, RecompilingAfterClearingAndEvaluatingInsideProcedures) {
    ScriptRun r(zr, "var g: Integer; procedure P(a: Integer); begin ShowMessage(Eval('a * 10 + g'))"
                    " end; begin g := 1; P(4) end.");
    TktScript* script = r.script.get();
    r.script->registerFunction("function Eval(Text: String): Variant",
                               [script](TktCallArguments& call) {
                                   return script->evaluateText(call.values[0].toByteString());
                               });
    EXPECT_EQ(r.run().toStdString(), "41");
    // The program's items go; host registrations stay, so the same text compiles again.
    script->clearProgram();
    EXPECT_EQ(script->findName("g"), nullptr);
    ASSERT_NE(script->findName("Eval"), nullptr);
    EXPECT_TRUE(script->compileProgram()) << script->compileError().text().toStdString();
    r.output.clear();
    script->runProgram();
    EXPECT_EQ(r.output.join(QLatin1Char(' ')).toStdString(), "41");
}

TEST(ScriptInterpreter, ReadySyntaxTreesOfUnitsAndDeepButFiniteRecursion) {
    ScriptRun r(zr, "uses 'lib'; begin ShowMessage(Depth(400)) end.");
    r.script->onGetILUnit = [](TktScript&, const QString& name, QByteArray& tree) {
        if (name == QLatin1String("lib"))
            tree =
                "<?xml version=\"1.0\"?><program><function><name text=\"Depth\"/><parameters><var>"
                "<ident text=\"n\"/><type text=\"Integer\"/></var></parameters>"
                "<type text=\"Integer\"/><compoundstmt><ifstmt><expr>"
                "<dsgn><node text=\"n\"/></dsgn><op text=\"=\"/><number text=\"0\"/></expr>"
                "<thenstmt><assignstmt><dsgn><node text=\"Result\"/></dsgn><expr>"
                "<number text=\"0\"/></expr></assignstmt></thenstmt><elsestmt><assignstmt>"
                "<dsgn><node text=\"Result\"/></dsgn><expr><number text=\"1\"/><op text=\"+\"/>"
                "<dsgn><node text=\"Depth\"/><expr><dsgn><node text=\"n\"/></dsgn>"
                "<op text=\"-\"/><number text=\"1\"/></expr></dsgn></expr></assignstmt>"
                "</elsestmt></ifstmt></compoundstmt></function></program>";
    };
    r.script->onGetUnit = [](TktScript&, const QString&, QByteArray& text) {
        text = "begin end."; // parsed, then replaced by the ready tree
    };
    EXPECT_EQ(r.run().toStdString(), "400");
}

TEST(ScriptInterpreter, AReadyTreeThatTheParserWouldNotMakeIsRefused) {
    const struct {
        const char* tree;
        const char* error;
    } cases[] = {
        {"<ifstmt pos=\"1:1\"/>", "lib:1:1: Invalid syntax tree: 'ifstmt'"},
        {"<casestmt pos=\"1:1\"/>", "lib:1:1: Invalid syntax tree: 'casestmt'"},
        {"<whilestmt pos=\"1:1\"/>", "lib:1:1: Invalid syntax tree: 'whilestmt'"},
        {"<repeatstmt pos=\"1:1\"><inverse/></repeatstmt>",
         "lib:1:1: Invalid syntax tree: 'repeatstmt'"},
        // Operators that do not fit: no left operand, no open bracket, no operator at all.
        {"<ifstmt><expr><op text=\"+\" pos=\"1:4\"/><number text=\"1\"/></expr></ifstmt>",
         "lib:1:4: Invalid syntax tree: 'op'"},
        {"<ifstmt><expr><number text=\"1\"/><op text=\")\" pos=\"1:5\"/></expr></ifstmt>",
         "lib:1:5: Invalid syntax tree: 'op'"},
        {"<ifstmt><expr><number text=\"1\"/><op text=\"**\" pos=\"1:3\"/>"
         "<number text=\"2\"/></expr></ifstmt>",
         "lib:1:3: Invalid syntax tree: 'op'"},
    };
    for (const auto& c : cases) {
        ScriptRun r(zr, "uses 'lib'; begin end.");
        const QByteArray tree =
            QByteArray("<?xml version=\"1.0\"?><program>") + c.tree + "</program>";
        r.script->onGetILUnit = [&tree](TktScript&, const QString&, QByteArray& text) {
            text = tree;
        };
        r.script->onGetUnit = [](TktScript&, const QString&, QByteArray& text) {
            text = "begin end.";
        };
        EXPECT_FALSE(r.compile()) << c.tree;
        EXPECT_EQ(r.error.toStdString(), c.error);
    }
}

TEST(ScriptInterpreter, WithOverAVariantKeepsNamesResolving) {
    EXPECT_EQ(pas("var v: Variant; i: Integer; begin v := 5; with v do i := 2; ShowMessage(i)"
                  " end.")
                  .toStdString(),
              "2");
    ScriptRun r(zr, "var i: Integer; begin with i do ; end.");
    EXPECT_FALSE(r.compile());
    EXPECT_TRUE(r.error.endsWith(QLatin1String("Class type required")));
}

TEST(ScriptInterpreter, EvaluateTextInEveryDialectAndHostValues) {
    for (const QString& dialect : {zr, vpp, zu, js}) {
        SCOPED_TRACE(dialect.toStdString());
        TktScript script;
        script.syntaxType = dialect;
        script.registerVariable("Total", "Integer", ScriptValue(int32_t(4)));
        const ScriptValue v = script.evaluateText("Total * 10 + 2");
        EXPECT_FALSE(script.runState().evaluateFailed) << v.toByteString().toStdString();
        EXPECT_EQ(v.toInt(), 42);
    }
    // A host answers for a variable's value; a Null answer leaves the stored value.
    ScriptRun r(zr, "var a, b: Integer; begin a := 1; b := 2; ShowMessage(a + b) end.");
    r.script->onGetVarValue = [](const QByteArray& name, TktVarType type, const ScriptValue&) {
        EXPECT_EQ(type, TktVarType::fvtInt);
        return name == "a" ? ScriptValue(int32_t(40)) : ScriptValue::null();
    };
    EXPECT_EQ(r.run().toStdString(), "42");
}

TEST(ScriptInterpreter, NamedItemTable) {
    TktScript script;
    auto* first = script.registerVariable("Value", "Integer", ScriptValue(int32_t(1)));
    auto second = std::make_unique<TktVariable>();
    TktVariable* added = script.addNamedItem("VALUE", std::move(second));
    // Equal names ignoring case: the one added last is found first.
    EXPECT_EQ(script.findName("value"), added);
    const std::unique_ptr<TktVariable> taken = script.takeNamedItem(added);
    EXPECT_EQ(taken.get(), added);
    EXPECT_EQ(script.findName("Value"), first);
    // Registering an existing name keeps the existing item.
    EXPECT_EQ(script.registerVariable("value", "String", ScriptValue("x")), first);
    EXPECT_EQ(
        script.registerConstant("True", "Integer", ScriptValue(int32_t(5)))->storedValue.toBool(),
        true);
}

TEST(ScriptInterpreter, ACompileInterruptedByTheHostLeavesLaterRegistrationsToTheHost) {
    // While compiling, registrations belong to the program; a host function called for a
    // constant fails with an exception of its own, which leaves the compile.
    ScriptRun r(zr, "const X = Boom; begin end.");
    r.script->registerFunction("function Boom: Integer", [](TktCallArguments&) -> ScriptValue {
        throw std::runtime_error("host failure");
    });
    EXPECT_THROW(r.script->compileProgram(), std::runtime_error);
    EXPECT_EQ(r.script->registrar(), nullptr);
    // What the host registers afterwards is its own: clearing the program keeps it.
    r.script->registerVariable("Kept", "Integer", ScriptValue(int32_t(1)));
    r.script->clearProgram();
    EXPECT_NE(r.script->findName("Kept"), nullptr);
}
