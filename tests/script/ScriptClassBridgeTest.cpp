#include "ScriptRunSupport.h"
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
        TktClassVariable* l = registerHostClass(s, "TTestLimitedCounter", "TTestCounter");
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

} // namespace

TEST(ScriptClassBridge, PropertiesAndMethodsOfHostObjectsInEveryDialect) {
    const struct {
        QString dialect;
        const char* source;
        const char* output;
    } cases[] = {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(runBridge(c.dialect, c.source).toStdString(), c.output);
    }
}

TEST(ScriptClassBridge, IndexedAndDefaultProperties) {
    const struct {
        QString dialect;
        const char* source;
        const char* output;
    } cases[] = {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(runBridge(c.dialect, c.source).toStdString(), c.output);
    }
}

TEST(ScriptClassBridge, WithListsReachMembers) {
    const struct {
        QString dialect;
        const char* source;
        const char* output;
    } cases[] = {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(runBridge(c.dialect, c.source).toStdString(), c.output);
    }
}

TEST(ScriptClassBridge, ClassNamesCastValues) {
    const struct {
        QString dialect;
        const char* source;
        const char* output;
    } cases[] = {
        {zr,
         "var C: TTestCounter; v: Variant; begin C := TTestCounter(Limited1); C.Count := 4;\n"
         "v := Limited1; ShowMessage(TTestLimitedCounter(v).Limit + TTestCounter(v).Count);\n"
         "try ShowMessage(TTestCounter(Other1).Count) except ShowMessage(ExceptionMessage) end\n"
         "end.",
         "14 Undeclared identifier: 'Count'"},
        {js, "var v = Limited1; ShowMessage(TTestCounter(v).Add(2));", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(runBridge(c.dialect, c.source).toStdString(), c.output);
    }
    BridgeRun r(zr, "begin ShowMessage(TTestCounter.Count) end.");
    EXPECT_FALSE(r.compile());
    EXPECT_TRUE(r.error.contains(QLatin1String("Not enough actual parameters")))
        << r.error.toStdString();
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        BridgeRun r(zr, c.source);
        EXPECT_FALSE(r.compile());
        EXPECT_TRUE(r.error.contains(QLatin1String(c.error))) << r.error.toStdString();
    }
}

TEST(ScriptClassBridge, WrongNilAndFreedObjectsRaiseCatchableErrors) {
    const struct {
        QString dialect;
        const char* source;
        const char* output;
    } cases[] = {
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(runBridge(c.dialect, c.source).toStdString(), c.output);
    }

    // The object dies between compiling and running: its handle is dead, not reused.
    BridgeRun r(zr, "begin try ShowMessage(Counter1.Count) except ShowMessage(ExceptionMessage) "
                    "end; Counter1.Count := 1 end.");
    ASSERT_TRUE(r.compile()) << r.error.toStdString();
    r.counter1.reset();
    EXPECT_THROW(r.script->runProgram(), TktRuntimeError);
    EXPECT_EQ(r.output.join(QLatin1Char(' ')).toStdString(),
              "Object has been freed when reaching 'Count'");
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

TEST(ScriptClassBridge, ClassMembersAreListedForCompletion) {
    BridgeRun r(zr, "");
    const QList<QByteArray> members = listClassMembers(*r.script, "ttestlimitedcounter");
    const QList<QByteArray> expected = {
        "property Count: Integer",
        "property Caption: String",
        "property Active: Boolean",
        "function Add(N: Integer; Step: Integer = 1): Integer",
        "procedure TakeCount(var Into: Integer)",
        "procedure Fail(Msg: String)",
        "index property Slots(p0: Integer): String",
        "index property Cell(p0: Integer; p1: Integer): Integer",
        "property Limit: Integer",
    };
    EXPECT_EQ(members, expected);
    EXPECT_TRUE(listClassMembers(*r.script, "TNoSuchClass").isEmpty());
}
