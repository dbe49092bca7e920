#include "ScriptRunSupport.h"
#include "core/Component.h"
#include "core/Persistent.h"
#include "core/PropertyRegistry.h"
#include "script/TktMessages.h"
#include "script/bridge/TktClassBridge.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::script;
using namespace bw::script::test;

namespace {

const QString zr = QStringLiteral("ZuruzaRozuzo");
const QString vpp = QStringLiteral("V++Evevir");
const QString zu = QStringLiteral("ZavedUvozid");
const QString js = QStringLiteral("JScript");

// Host classes of the tests: a counter, a counter with a limit, and an unrelated object.
class TestCounter : public Persistent {
    BW_DECLARE_CLASS
public:
    int count = 0;
    QByteArray caption;
    QMap<int, QByteArray> cells;
};

class TestLimitedCounter : public TestCounter {
    BW_DECLARE_CLASS
public:
    int limit = 10;
};

class TestOther : public Persistent {
    BW_DECLARE_CLASS
};

// An object with events of three kinds.
class TestButton : public Persistent {
    BW_DECLARE_CLASS
public:
    std::function<void(Persistent*)> onClick;
    std::function<void(Persistent*, int&, int)> onKeyDown;
    std::function<void(Persistent*, bool&)> onCloseQuery;
};

const ClassInfo& TestButton::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TestButton>("TTestButton", &Persistent::staticClassInfo()).build();
    return info;
}

const ClassInfo& TestCounter::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TestCounter>("TTestCounter", &Persistent::staticClassInfo()).build();
    return info;
}

const ClassInfo& TestLimitedCounter::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TestLimitedCounter>("TTestLimitedCounter", &TestCounter::staticClassInfo())
            .build();
    return info;
}

const ClassInfo& TestOther::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TestOther>("TTestOther", &Persistent::staticClassInfo()).build();
    return info;
}

TestCounter* counter(Persistent* self) {
    return static_cast<TestCounter*>(self);
}

// A script run with the test classes registered and the objects Counter1 (a counter),
// Limited1 (a limited counter) and Other1 (no counter) given to the script; Other returns the
// handle of Other1 through a Variant, so the compiler cannot know its class.
struct BridgeRun : ScriptRun {
    std::unique_ptr<TestCounter> counter1 = std::make_unique<TestCounter>();
    std::unique_ptr<TestLimitedCounter> limited1 = std::make_unique<TestLimitedCounter>();
    std::unique_ptr<TestOther> other1 = std::make_unique<TestOther>();

    BridgeRun(const QString& dialect, const QByteArray& source) : ScriptRun(dialect, source) {
        TktScript& s = *script;
        TktClassVariable* c = registerHostClass(s, "TTestCounter", "TObject");
        c->declareProperty(
            "Count", "Integer", [](Persistent* self) { return ScriptValue(counter(self)->count); },
            [](Persistent* self, const ScriptValue& v) { counter(self)->count = v.toInt(); });
        c->declareProperty(
            "Caption", "String",
            [](Persistent* self) { return ScriptValue(counter(self)->caption); },
            [](Persistent* self, const ScriptValue& v) {
                counter(self)->caption = v.toByteString();
            });
        c->declareProperty("Active", "Boolean", [](Persistent* self) {
            return ScriptValue(int32_t(counter(self)->count > 0 ? 1 : 0));
        });
        c->declareMethod("function Add(N: Integer; Step: Integer = 1): Integer",
                         [](Persistent* self, TktCallArguments& call) {
                             counter(self)->count +=
                                 call.values[0].toInt() * call.values[1].toInt();
                             return ScriptValue(counter(self)->count);
                         });
        c->declareMethod("procedure TakeCount(var Into: Integer)",
                         [](Persistent* self, TktCallArguments& call) {
                             call.values[0] = ScriptValue(counter(self)->count);
                             counter(self)->count = 0;
                             return ScriptValue::null();
                         });
        c->declareMethod("procedure Fail(Msg: String)",
                         [](Persistent*, TktCallArguments& call) -> ScriptValue {
                             throw Exception(QString::fromLatin1(call.values[0].toByteString()));
                         });
        c->declareDefaultProperty("Slots", "Integer", "String",
                                  [](Persistent* self, TktCallArguments& call) {
                                      const int i = call.values[0].toInt();
                                      if (call.upperName == "SLOTS.SET")
                                          counter(self)->cells[i] = call.values[1].toByteString();
                                      return ScriptValue(counter(self)->cells.value(i));
                                  });
        c->declareIndexedProperty(
            "Cell", "Integer, Integer", "Integer",
            [](Persistent*, TktCallArguments& call) {
                return ScriptValue(call.values[0].toInt() * 10 + call.values[1].toInt());
            },
            true);
        c->createInstance = [] { return new TestCounter; };
        c->declareConstructor("constructor Create(Start: Integer = 0)",
                              [](Persistent* self, TktCallArguments& call) {
                                  counter(self)->count = call.values[0].toInt();
                                  return ScriptValue::null();
                              });
        TktClassVariable* l = registerHostClass(s, "TTestLimitedCounter", "TTestCounter");
        l->createInstance = [] { return new TestLimitedCounter; };
        l->declareProperty("Limit", "Integer", [](Persistent* self) {
            return ScriptValue(static_cast<TestLimitedCounter*>(self)->limit);
        });
        registerHostClass(s, "TTestOther");
        registerObject(s, "Counter1", counter1.get());
        registerObject(s, "Limited1", limited1.get());
        registerObject(s, "Other1", other1.get());
        s.registerFunction("function Other: Variant", [this](TktCallArguments&) {
            return ScriptValue::objectHandle(other1->Handle());
        });
    }
};

QString runBridge(const QString& dialect, const QByteArray& source) {
    BridgeRun r(dialect, source);
    return r.run();
}

// A script of one dialect and the output it must give (or the error it must report).
struct OutputCase {
    QString dialect;
    const char* source;
    const char* output;
};

template <size_t N> void expectOutputs(const OutputCase (&cases)[N]) {
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(runBridge(c.dialect, c.source).toStdString(), c.output);
    }
}

} // namespace

TEST(ScriptClassBridge, PropertiesAndMethodsOfHostObjectsInEveryDialect) {
    const OutputCase cases[] = {
        // Typed object variables: members bound when compiling.
        {zr,
         "var C: TTestCounter; n: Integer;\n"
         "begin\n"
         "  C := Counter1; C.Count := 5; C.Caption := 'abc';\n"
         "  ShowMessage(C.Add(2)); ShowMessage(C.add(2, 3)); ShowMessage(Counter1.Count);\n"
         "  C.Caption[1] := 'X'; ShowMessage(C.Caption + '!');\n"
         "  if C.Active then ShowMessage('on');\n"
         "  C.TakeCount(n); ShowMessage(n); ShowMessage(C.Count);\n"
         "  if not C.Active then ShowMessage('off');\n"
         "end.",
         "7 13 13 Xbc! on 13 0 off"},
        // Members of the ancestor's registration, and the class's own.
        {zr, "begin Limited1.Count := 4; ShowMessage(Limited1.Add(1) + Limited1.Limit) end.", "15"},
        {vpp,
         "{ Counter1.Count = 2; Counter1.Caption = \"v\"; ShowMessage(Counter1.Add(3)); "
         "ShowMessage(Counter1.Caption); }",
         "5 v"},
        // Variant variables: members found through the object's class at run time.
        {js,
         "var c = Counter1; c.Count = 2; ShowMessage(c.Add(3, 2)); ShowMessage(c.Count); "
         "c.Caption = \"j\"; ShowMessage(c.Caption);",
         "8 8 j"},
        {zu,
         "Counter1.Count = 1\nShowMessage(Counter1.Add(4))\nSet c = Limited1\n"
         "ShowMessage(c.Limit)\nShowMessage(c.Add(1))",
         "5 10 1"},
    };
    expectOutputs(cases);
}

TEST(ScriptClassBridge, IndexedAndDefaultProperties) {
    const OutputCase cases[] = {
        {zr,
         "begin Counter1.Slots[1] := 'ab'; Counter1[2] := 'cd'; Limited1[1] := 'l';\n"
         "ShowMessage(Counter1[1] + Counter1.Slots[2] + Limited1.Slots[1]);\n"
         "Counter1[1][2] := 'X'; ShowMessage(Counter1.Slots[1]); ShowMessage(Counter1.Cell[2, "
         "3]);\n"
         "end.",
         "abcdl aX 23"},
        {vpp, "{ Counter1[1] = \"q\"; ShowMessage(Counter1.Slots[1]); }", "q"},
        // Through Variants: found by the object's class when running.
        {js,
         "var c = Counter1; c.Slots[1] = \"ab\"; c[2] = \"cd\"; ShowMessage(c[1] + c.Slots[2]); "
         "c.Slots[1][2] = \"X\"; ShowMessage(c.Slots[1]); ShowMessage(c.Cell[2, 3]); "
         "c = Other(); try { c[1] = 2; } except { ShowMessage(ExceptionMessage); }",
         "abcd aX 23 Class TTestOther does not have a default property"},
        {zu, "Set c = Counter1\nc.Slots(3) = \"v\"\nShowMessage(c.Slots(3))\nShowMessage(c(3))",
         "v v"},
        {zu,
         "Counter1.Slots(4) = \"z\"\nShowMessage(Counter1.Slots(4))\nShowMessage(Counter1.Cell(1, "
         "2))",
         "z 12"},
    };
    expectOutputs(cases);
}

TEST(ScriptClassBridge, WithListsReachMembers) {
    const OutputCase cases[] = {
        // The innermost entry with such a member wins; other names keep their meaning.
        {zr,
         "var Count: Integer; begin Count := 9;\n"
         "with Counter1, Limited1 do begin Count := 3; Caption := 'c'; ShowMessage(Add(1));\n"
         "ShowMessage(Limit) end;\n"
         "with Limited1 do ShowMessage(Caption); ShowMessage(Counter1.Count); ShowMessage(Count)\n"
         "end.",
         "4 10 c 0 9"},
        {zr,
         "var v: Variant; begin v := Counter1; with v do begin Count := 2; ShowMessage(Add(3)) "
         "end end.",
         "5"},
    };
    expectOutputs(cases);
}

TEST(ScriptClassBridge, ClassNamesCastValues) {
    const OutputCase cases[] = {
        {zr,
         "var C: TTestCounter; v: Variant; begin C := TTestCounter(Limited1); C.Count := 4;\n"
         "v := Limited1; ShowMessage(TTestLimitedCounter(v).Limit + TTestCounter(v).Count);\n"
         "try ShowMessage(TTestCounter(Other1).Count) except ShowMessage(ExceptionMessage) end\n"
         "end.",
         "14 Undeclared identifier: 'Count'"},
        {js, "var v = Limited1; ShowMessage(TTestCounter(v).Add(2));", "2"},
    };
    expectOutputs(cases);
    // The class name alone is a new object of the class, when the class can make one.
    EXPECT_EQ(runBridge(zr, "begin ShowMessage(TTestCounter.Count) end.").toStdString(), "0");
    EXPECT_EQ(runBridge(zr, "var O: TTestOther; begin try O := TTestOther except "
                            "ShowMessage(ExceptionMessage) end end.")
                  .toStdString(),
              "Objects of class TTestOther cannot be created by a script");
}

TEST(ScriptClassBridge, ArgumentsMayUseTheSameMemberOfAnotherObject) {
    BridgeRun r(zr, "begin Limited1.Count := 5; ShowMessage(Counter1.Add(Limited1.Add(1)));\n"
                    "ShowMessage(Limited1.Count); Counter1[1] := Limited1[Counter1.Count]; end.");
    r.limited1->cells[12] = "twelve";
    EXPECT_EQ(r.run().toStdString(), "6 6");
    EXPECT_EQ(r.counter1->cells.value(1).toStdString(), "");
    EXPECT_EQ(r.counter1->count, 6);
}

TEST(ScriptClassBridge, MemberMistakesAreCompileErrors) {
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"begin Counter1.Missing := 1 end.", "Undeclared identifier: 'Missing'"},
        {"begin Counter1.Add() end.", "Not enough actual parameters"},
        {"begin Counter1.Add(1, 2, 3) end.", "Too many actual parameters"},
        {"begin Counter1.Active := True end.", "Left side cannot be assigned to"},
        {"begin Counter1.Limit := 1 end.", "Undeclared identifier: 'Limit'"},
        {"begin ShowMessage(Counter1.Cell.Count) end.", "Index required"},
        {"begin ShowMessage(Counter1.Cell[1]) end.", "Not enough actual parameters"},
        {"begin Counter1.Cell[1, 2] := 5 end.", "Left side cannot be assigned to"},
        {"begin ShowMessage(Other1[1]) end.", "Class TTestOther does not have a default property"},
        // A character goes back through the string's own item, which must take it.
        {"const S = 'abc'; begin S[1] := 'x' end.", "Left side cannot be assigned to"},
        {"begin IntToStr(12)[1] := 'x' end.", "Left side cannot be assigned to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        BridgeRun r(zr, c.source);
        EXPECT_FALSE(r.compile());
        EXPECT_TRUE(r.error.contains(QLatin1String(c.error))) << r.error.toStdString();
    }
}

TEST(ScriptClassBridge, WrongNilAndFreedObjectsRaiseCatchableErrors) {
    const OutputCase cases[] = {
        // A late-bound path checks the object's class at every use.
        {js,
         "var v = Counter1; ShowMessage(v.Count); v = Other(); "
         "try { ShowMessage(v.Count); } except { ShowMessage(ExceptionMessage); }",
         "0 Undeclared identifier: 'Count'"},
        // So does a typed variable that was given an object of another class.
        {zr,
         "var C: TTestCounter; begin C := Other; "
         "try C.Count := 1 except ShowMessage(ExceptionMessage) end end.",
         "Undeclared identifier: 'Count'"},
        {zr,
         "var C: TTestCounter; begin "
         "try ShowMessage(C.Count) except ShowMessage(ExceptionMessage) end end.",
         "Object is nil when reaching 'Count'"},
        // Errors raised by a method reach the script unchanged.
        {zr, "begin try Counter1.Fail('boom') except ShowMessage(ExceptionMessage) end end.",
         "boom"},
        // Late-bound calls check their arguments when the member is found.
        {js, "var v = Counter1; try { v.Add(); } except { ShowMessage(ExceptionMessage); }",
         "Not enough actual parameters"},
        // Late-bound writes to members that take no value fail as their typed forms do.
        {js,
         "var v = Counter1; try { v.Active = true; } except { ShowMessage(ExceptionMessage); } "
         "try { v.Cell[1, 2] = 5; } except { ShowMessage(ExceptionMessage); } "
         "try { v.Add = 5; } except { ShowMessage(ExceptionMessage); }",
         "Left side cannot be assigned to Left side cannot be assigned to Left side cannot be "
         "assigned to"},
    };
    expectOutputs(cases);

    // The object dies between compiling and running: its handle is dead, not reused.
    BridgeRun r(zr, "begin try ShowMessage(Counter1.Count) except ShowMessage(ExceptionMessage) "
                    "end; Counter1.Count := 1 end.");
    ASSERT_TRUE(r.compile()) << r.error.toStdString();
    r.counter1.reset();
    EXPECT_THROW(r.script->runProgram(), TktRuntimeError);
    EXPECT_EQ(r.output.join(QLatin1Char(' ')).toStdString(),
              "Object has been freed when reaching 'Count'");
}

TEST(ScriptClassBridge, MacroCallsGetTheTextWrittenAndTheDefaultsOfWhatIsLeftOut) {
    // Each argument as the script wrote it, as a string; an omitted one as its default value.
    BridgeRun r(zr, "begin ShowMessage(M(1 + 2)); ShowMessage(M(Counter1.Count, 7)) end.");
    r.script->registerFunction(
        "macrofunction M(X: Variant; Y: Integer = 5): Variant", [](TktCallArguments& call) {
            const bool text = call.values[1].kind() == ValueKind::String;
            return ScriptValue(call.values[0].toByteString() + (text ? " text " : " value ") +
                               call.values[1].toByteString());
        });
    EXPECT_EQ(r.run().toStdString(), "1 + 2 value 5 Counter1.Count text 7");

    // The same inside a unit: the text comes from the unit's source.
    BridgeRun unit(zr, "uses 'u.pas'; begin ShowMessage(F) end.");
    unit.script->registerFunction("macrofunction M(X: Variant): Variant",
                                  [](TktCallArguments& call) { return call.values[0]; });
    unit.script->onGetUnit = [](TktScript&, const QString&, QByteArray& text) {
        text = "function F: Variant; begin Result := M(Counter1.Count * 2) end; begin end.";
    };
    EXPECT_EQ(unit.run().toStdString(), "Counter1.Count * 2");
}

TEST(ScriptClassBridge, IndexesOutsideTheValueAreCatchableErrors) {
    // Each statement fails inside its own try; the values are left as they were.
    const char* const range = "String index out of range";
    const char* const bounds = "Variant array index out of bounds";
    const struct {
        const char* statement;
        const char* error;
    } cases[] = {
        {"ShowMessage(s[0])", range},
        {"ShowMessage(s[4])", range},
        {"s[4] := 'x'", range},
        {"s[1] := ''", range},
        {"Counter1.Caption[3] := 'x'", range},
        {"ShowMessage(Counter1[1][1])", range}, // an empty string through the default property
        {"v[9] := 'x'", range},
        {"ShowMessage(a[3])", bounds},
        {"a[0] := 1", bounds},
        // (a[1, 1] on a one-dimensional array no longer compiles: see the compile-time checks.)
        // An array variable given a value that is no array fails on writes as on reads.
        {"b := v; b[1] := 1", "Invalid variant operation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        const QByteArray source =
            QByteArray("var s: String; v: Variant; a: array[1..2] of Integer;\n"
                       "b: array of Integer;\n"
                       "begin s := 'abc'; v := 'abc'; Counter1.Caption := 'ab';\n"
                       "try ") +
            c.statement +
            " except ShowMessage(ExceptionMessage) end;\n"
            "ShowMessage(s + v + Counter1.Caption) end.";
        EXPECT_EQ(runBridge(zr, source).toStdString(), std::string(c.error) + " abcabcab");
    }
}

TEST(ScriptClassBridge, RegistrationFindsClassesAndMembers) {
    TktScript s;
    TktClassVariable* base = registerHostClass(s, "TTestCounter");
    base->declareProperty("Count", "Integer", {});
    TktClassVariable* derived = registerHostClass(s, "TTestLimitedCounter", "TTestCounter");
    EXPECT_EQ(registerHostClass(s, "ttestcounter"), base); // an existing name stays as it is
    EXPECT_EQ(derived->ancestor, base);
    EXPECT_EQ(derived->findMember("COUNT"), base->findMember("Count"));
    EXPECT_TRUE(base->findMember("Count")->readOnly); // no setter
    EXPECT_EQ(findClassItem(s, "TTestLimitedCounter"), derived);

    TestLimitedCounter limited;
    TestOther other;
    EXPECT_EQ(classOfObject(s, &limited), derived);
    EXPECT_TRUE(base->describes(&limited));
    EXPECT_FALSE(derived->describes(&other));
    EXPECT_EQ(classOfObject(s, &other), nullptr);
    EXPECT_THROW(registerObject(s, "X", &other), Exception);
    EXPECT_THROW(base->declareMethod("function (", {}), Exception);
    EXPECT_EQ(s.findName("Count"), nullptr); // members stay out of the script's table
}

TEST(ScriptClassBridge, AncestorsAreFoundByNameWhateverTheOrderOfRegistration) {
    TktScript s;
    static const char report = 0;
    // The descendant first: it takes its ancestor once that is registered.
    TktClassVariable* derived = registerHostClass(s, "TTestLimitedCounter", "TTestCounter");
    EXPECT_EQ(derived->ancestor, nullptr);
    TktClassVariable* base = nullptr;
    {
        const TktScript::RegistrarScope registering(s, &report);
        base = registerHostClass(s, "TTestCounter");
        base->declareProperty("Count", "Integer", {});
    }
    EXPECT_EQ(derived->ancestor, base);
    EXPECT_NE(derived->findMember("Count"), nullptr);
    // The ancestor's registrations go (as a report's go before it prepares again): the
    // descendant keeps no freed ancestor, and takes the next registration of the name.
    s.removeOwnedItems(&report);
    EXPECT_EQ(derived->ancestor, nullptr);
    EXPECT_EQ(derived->findMember("Count"), nullptr);
    base = registerHostClass(s, "TTestCounter");
    EXPECT_EQ(derived->ancestor, base);
    // Two classes naming each other do not make a cycle.
    TktClassVariable* a = registerHostClass(s, "TCycleA", "TCycleB");
    TktClassVariable* b = registerHostClass(s, "TCycleB", "TCycleA");
    EXPECT_TRUE(a->ancestor == nullptr || b->ancestor == nullptr);
    EXPECT_EQ(a->findMember("Missing"), nullptr);
}

TEST(ScriptClassBridge, ClassMembersAreListedForCompletion) {
    BridgeRun r(zr, "");
    const QList<QByteArray> members = listClassMembers(*r.script, "ttestlimitedcounter");
    const QList<QByteArray> expected = {
        "procedure Free",
        "property Count: Integer",
        "property Caption: String",
        "property Active: Boolean",
        "function Add(N: Integer; Step: Integer = 1): Integer",
        "procedure TakeCount(var Into: Integer)",
        "procedure Fail(Msg: String)",
        "index property Slots(p0: Integer): String",
        "index property Cell(p0: Integer; p1: Integer): Integer",
        "function Create(Start: Integer = 0): Constructor",
        "property Limit: Integer",
    };
    EXPECT_EQ(members, expected);
    EXPECT_TRUE(listClassMembers(*r.script, "TNoSuchClass").isEmpty());
}

TEST(ScriptClassBridge, ConstructorsMakeObjectsAndFreeReleasesThem) {
    const OutputCase cases[] = {
        // Create initialises the new object and gives it typed by the class it was reached
        // through; an object of a descendant class is accepted by its ancestor's variables.
        {zr,
         "var C: TTestCounter; L: TTestLimitedCounter; begin\n"
         "C := TTestCounter.Create(3); ShowMessage(C.Add(1));\n"
         "L := TTestLimitedCounter.Create; ShowMessage(L.Limit); C.Free;\n"
         "try ShowMessage(C.Count) except ShowMessage(ExceptionMessage) end;\n"
         "C := L; ShowMessage(TTestCounter.Create(7).Count) end.",
         "4 10 Object has been freed when reaching 'Count' 7"},
        {js,
         "var c = new TTestCounter(5); ShowMessage(c.Count); delete c; "
         "try { c.Count = 1; } except { ShowMessage(ExceptionMessage); } "
         "var d = new TTestLimitedCounter; ShowMessage(d.Limit);",
         "5 Object has been freed when reaching 'Count' 10"},
        {vpp, "{ TTestCounter c = new TTestCounter(2); ShowMessage(c.Add(2)); delete c; }", "4"},
        {zu, "Set c = New TTestCounter\nc.Count = 4\nShowMessage(c.Count)\nc.Free", "4"},
        // Objects the host made are the host's to free.
        {zr, "begin try Counter1.Free except ShowMessage(ExceptionMessage) end end.",
         "An object of class TTestCounter belongs to the program and cannot be freed"},
    };
    expectOutputs(cases);

    // A constructor whose host code runs script code that constructs another object still
    // gives its own object.
    {
        BridgeRun r(zr,
                    "function Inner: Integer; begin Result := TTestCounter.Create(2).Count end;\n"
                    "begin ShowMessage(TTestCounter.Create(1).Count) end.");
        findClassItem(*r.script, "TTestCounter")
            ->declareConstructor("constructor Create(Start: Integer)",
                                 [&r](Persistent* self, TktCallArguments& call) {
                                     counter(self)->count = call.values[0].toInt();
                                     if (call.values[0].toInt() == 1)
                                         r.script->callScriptFunction("Inner", {});
                                     return ScriptValue::null();
                                 });
        EXPECT_EQ(r.run().toStdString(), "1");
    }

    // Objects the script made and kept are freed with its program (the leak checker of the
    // test build would report them otherwise); a freed host object is not freed twice.
    BridgeRun r(zr, "var C: TTestCounter; begin C := TTestCounter.Create(1); "
                    "C := TTestLimitedCounter.Create end.");
    EXPECT_EQ(r.run().toStdString(), "");
    r.script->clearProgram();
}

TEST(ScriptClassBridge, ConstructorAndDeleteMistakesAreCompileErrors) {
    const struct {
        QString dialect;
        const char* source;
        const char* error;
    } cases[] = {
        {js, "var x = new Counter1;", "Class type required"},
        {js, "var x = 1; delete x;", ""}, // a Variant: Free is looked up when running
        {vpp, "{ int i = 0; delete i; }", "Class type required"},
        {zr, "var L: TTestLimitedCounter; begin L := Counter1 end.",
         "Incompatible types: 'TTestLimitedCounter', 'TTestCounter'"},
        {zr, "var C: TTestCounter; begin C := Other1 end.",
         "Incompatible types: 'TTestCounter', 'TTestOther'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        BridgeRun r(c.dialect, c.source);
        if (*c.error == 0) {
            EXPECT_TRUE(r.compile()) << r.error.toStdString();
            continue;
        }
        EXPECT_FALSE(r.compile());
        EXPECT_TRUE(r.error.contains(QLatin1String(c.error))) << r.error.toStdString();
    }
}

namespace {

// A script with a button whose events can be bound.
struct EventRun : BridgeRun {
    std::unique_ptr<TestButton> button = std::make_unique<TestButton>();

    EventRun(const QString& dialect, const QByteArray& source) : BridgeRun(dialect, source) {
        TktClassVariable* b = registerHostClass(*script, "TTestButton");
        b->createInstance = [] { return new TestButton; };
        b->declareEvent<TktNotifyEvent>("OnClick", [](Persistent* self, const auto& adapter) {
            static_cast<TestButton*>(self)->onClick =
                adapter ? TktCustomEvent::bind<TktNotifyEvent, Persistent*>(adapter) : nullptr;
        });
        b->declareEvent<TktKeyEvent>("OnKeyDown", [](Persistent* self, const auto& adapter) {
            static_cast<TestButton*>(self)->onKeyDown =
                adapter ? TktCustomEvent::bind<TktKeyEvent, Persistent*, int&, int>(adapter)
                        : nullptr;
        });
        b->declareEvent<TktCloseQueryEvent>(
            "OnCloseQuery", [](Persistent* self, const auto& adapter) {
                static_cast<TestButton*>(self)->onCloseQuery =
                    adapter ? TktCustomEvent::bind<TktCloseQueryEvent, Persistent*, bool&>(adapter)
                            : nullptr;
            });
        registerObject(*script, "Button1", button.get());
    }
};

} // namespace

TEST(ScriptClassBridge, EventsCallTheBoundProcedures) {
    const char* pas =
        "procedure Clicked(Sender: TObject);\n"
        "begin ShowMessage('click ' + IntToStr(Counter1.Add(1)));\n"
        "  if Sender = Button1 then ShowMessage('from button') end;\n"
        "procedure KeyDown(Sender: TObject; var Key: Integer; Shift: Integer);\n"
        "begin ShowMessage(Key + Shift); Key := 0 end;\n"
        "procedure CloseQuery(Sender: TObject; var CanClose: Boolean);\n"
        "begin CanClose := False end;\n"
        "begin Button1.OnClick := 'Clicked'; Button1.OnKeyDown := @KeyDown;\n"
        "  Button1.OnCloseQuery := 'closequery'; ShowMessage('[' + Button1.OnClick + ']') end.";
    EventRun r(zr, pas);
    ASSERT_EQ(r.run().toStdString(), "[]");
    ASSERT_TRUE(r.button->onClick && r.button->onKeyDown && r.button->onCloseQuery);
    r.output.clear();
    r.button->onClick(r.button.get());
    int key = 65;
    r.button->onKeyDown(r.button.get(), key, 2);
    bool canClose = true;
    r.button->onCloseQuery(r.button.get(), canClose);
    EXPECT_EQ(r.output.join(QLatin1Char(' ')).toStdString(), "click 1 from button 67");
    EXPECT_EQ(key, 0);
    EXPECT_FALSE(canClose);

    // A recompiled program drops its adapters: the host's handler does nothing any more.
    auto stale = r.button->onClick;
    r.output.clear();
    r.script->clearProgram();
    ASSERT_TRUE(r.compile()) << r.error.toStdString();
    stale(r.button.get());
    EXPECT_TRUE(r.output.isEmpty());
}

TEST(ScriptClassBridge, EventBindingErrorsAndRemoval) {
    const OutputCase cases[] = {
        {zr,
         "var Clicked: Integer; begin try Button1.OnClick := 'NoSuchProc' except "
         "ShowMessage(ExceptionMessage) end; try Button1.OnClick := 'Clicked' except "
         "ShowMessage(ExceptionMessage) end end.",
         "Event handler must be a procedure Event handler must be a procedure"},
        // Binding the events of many objects that are freed again keeps the live bindings.
        {zr,
         "procedure Clicked(Sender: TObject); begin ShowMessage('live') end;\n"
         "var i: Integer; b: TTestButton;\n"
         "begin Button1.OnClick := 'Clicked';\n"
         "  for i := 1 to 300 do begin b := TTestButton; b.OnClick := 'Clicked'; b.Free end;\n"
         "  Button1.Click end.",
         "live"},
        // A handler with fewer parameters than the event has arguments gets the first ones.
        {zu,
         "Sub KeyDown(Sender)\nShowMessage(Sender.Count)\nEnd Sub\n"
         "Button1.OnKeyDown = \"KeyDown\"\nButton1.PressKey",
         "0 65"},
        // A handler that fires its own event again is not called a second time.
        {js,
         "function Again(Sender) { ShowMessage(\"in\"); Button1.Click(); } "
         "Button1.OnClick = \"Again\"; Button1.Click(); Button1.OnClick = \"0\"; "
         "Button1.Click(); ShowMessage(\"done\");",
         "in done"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EventRun r(c.dialect, c.source);
        findClassItem(*r.script, "TTestButton")
            ->declareMethod("procedure Click", [](Persistent* self, TktCallArguments&) {
                auto* b = static_cast<TestButton*>(self);
                if (b->onClick)
                    b->onClick(b);
                return ScriptValue::null();
            });
        findClassItem(*r.script, "TTestButton")
            ->declareMethod("procedure PressKey", [&r](Persistent* self, TktCallArguments&) {
                int key = 65;
                static_cast<TestButton*>(self)->onKeyDown(r.counter1.get(), key, 0);
                r.output.append(QString::number(key));
                return ScriptValue::null();
            });
        EXPECT_EQ(r.run().toStdString(), c.output);
    }
}

namespace {

class TestFormBase : public Component {
    BW_DECLARE_CLASS
};

class TestForm : public TestFormBase {
    BW_DECLARE_CLASS
};

const ClassInfo& TestFormBase::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TestFormBase>("TForm", &Component::staticClassInfo()).build();
    return info;
}

const ClassInfo& TestForm::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TestForm>("TTestForm", &TestFormBase::staticClassInfo()).build();
    return info;
}

} // namespace

TEST(ScriptClassBridge, FormsRegisterTheirChildComponents) {
    auto form = std::make_unique<TestForm>();
    form->SetName(QStringLiteral("Form1"));
    auto* ok = new TestForm; // any component will do as a child
    ok->SetName(QStringLiteral("OkButton"));
    form->InsertComponent(ok);
    BridgeRun r(zr, "var F: TForm; begin F := Form1; ShowMessage(Form1.OkButton.Tag);\n"
                    "Form1.OkButton.Tag := 5; ShowMessage(Form1.OkButton.Tag); ShowMessage(F = "
                    "Form1) end.");
    registerPublishedClass(*r.script, TestFormBase::staticClassInfo());
    TktClassVariable* formClass = registerForm(*r.script, form.get());
    ASSERT_NE(formClass, nullptr);
    EXPECT_EQ(formClass->ancestorName, "TForm");
    EXPECT_EQ(r.run().toStdString(), "0 5 True");
    EXPECT_EQ(ok->Tag(), 5);
    // Registered again (each preparation does), the child is still one member.
    registerForm(*r.script, form.get());
    EXPECT_EQ(listClassMembers(*r.script, "TTestForm").count("event OkButton"), 1);

    // A component of an unregistered class that is no form, module or frame is skipped.
    Component plain;
    plain.SetName(QStringLiteral("Plain1"));
    TktScript s;
    EXPECT_EQ(registerForm(s, &plain), nullptr);
    EXPECT_EQ(s.findName("Plain1"), nullptr);
}

TEST(ScriptClassBridge, RemovingRegistrationsDropsTheProgramThatUsesThem) {
    BridgeRun r(zr, "procedure P; begin ShowMessage(Counter1.Count) end; begin P end.");
    static const char owner = 0;
    TestCounter extra;
    {
        const TktScript::RegistrarScope registering(*r.script, &owner);
        registerObject(*r.script, "Extra1", &extra);
    }
    ASSERT_EQ(r.run().toStdString(), "0");
    r.script->removeOwnedItems(&owner);
    // The procedure went with the program, so the host cannot call into freed items.
    EXPECT_EQ(r.script->findName("P"), nullptr);
    EXPECT_TRUE(r.script->callScriptFunction("P", {}).isNull());
    r.output.clear();
    EXPECT_EQ(r.run().toStdString(), "0");
}

TEST(ScriptClassBridge, WhatIsRemovedWhileTheScriptRunsLivesUntilTheRunReturns) {
    // A host call in the middle of the program drops the registrations the program uses, or
    // the program itself: the names go at once, the run finishes with what it compiled, and
    // the items and statements are freed afterwards (the address checker of the test build
    // would report them used after free otherwise). The same when the host called in.
    static const char owner = 0;
    for (const bool dropRegistrations : {true, false}) {
        for (const bool hostCalls : {false, true}) {
            SCOPED_TRACE(dropRegistrations ? "registrations" : "program");
            SCOPED_TRACE(hostCalls ? "host call" : "run");
            TestCounter extra;
            BridgeRun r(zr, "procedure P; begin ShowMessage(Extra1.Count); Drop; "
                            "ShowMessage(Extra1.Add(2)) end;\nbegin P end.");
            {
                const TktScript::RegistrarScope registering(*r.script, &owner);
                registerObject(*r.script, "Extra1", &extra);
            }
            r.script->registerFunction("procedure Drop", [&](TktCallArguments&) {
                if (dropRegistrations)
                    r.script->removeOwnedItems(&owner);
                else
                    r.script->clearProgram();
                return ScriptValue::null();
            });
            if (hostCalls) {
                ASSERT_TRUE(r.compile()) << r.error.toStdString();
                r.script->callScriptFunction("P", {});
                EXPECT_EQ(r.output.join(QLatin1Char(' ')).toStdString(), "0 2");
            } else {
                EXPECT_EQ(r.run().toStdString(), "0 2");
            }
            EXPECT_EQ(r.script->findName("P"), nullptr);
            EXPECT_EQ(r.script->findName("Extra1") == nullptr, dropRegistrations);
        }
    }

    // A handler the host calls drops the program: its by-reference results still come back.
    {
        EventRun r(zr,
                   "procedure KeyDown(Sender: TObject; var Key: Integer; Shift: Integer);\n"
                   "begin Drop; Key := Key + 1 end;\nbegin Button1.OnKeyDown := 'KeyDown' end.");
        r.script->registerFunction("procedure Drop", [&r](TktCallArguments&) {
            r.script->clearProgram();
            return ScriptValue::null();
        });
        ASSERT_EQ(r.run().toStdString(), "");
        int key = 1;
        r.button->onKeyDown(r.button.get(), key, 0);
        EXPECT_EQ(key, 2);
    }

    // A host function called for a constant while compiling drops the registrations: what was
    // built before refers to them, so the compile fails and keeps none of it.
    TestCounter extra;
    BridgeRun r(zr, "procedure P; begin ShowMessage(Extra1.Count) end;\n"
                    "const X = Drop;\nbegin P end.");
    {
        const TktScript::RegistrarScope registering(*r.script, &owner);
        registerObject(*r.script, "Extra1", &extra);
    }
    r.script->registerFunction("function Drop: Integer", [&](TktCallArguments&) {
        r.script->removeOwnedItems(&owner);
        return ScriptValue(int32_t(1));
    });
    EXPECT_FALSE(r.compile());
    EXPECT_TRUE(r.error.contains(QLatin1String("registrations changed"))) << r.error.toStdString();
    EXPECT_EQ(r.script->findName("P"), nullptr);
    EXPECT_TRUE(r.script->callScriptFunction("P", {}).isNull());
}
