/*
 * Tests that contentsTree fills a TktXMLItem with the sections Functions, Classes, Types,
 * Variables and Constants, which describe what a TktScript has registered and compiled. TreeScript
 * sets up one item of each kind and compiles a small program. The helpers flatten one level of
 * children into names or "text" props so whole lists can be compared. The tests check section
 * order, functions grouped by category, reuse of sections that already exist across repeated
 * calls, the Functions-only mode, and an XML save and reload.
 */
#include "core/Persistent.h"
#include "core/PropertyRegistry.h"
#include "script/TktScript.h"
#include "script/TktXMLDocument.h"
#include "script/bridge/TktClassBridge.h"
#include "script/bridge/TktContentsTree.h"
#include "script/builtins/TktBuiltIns.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::script;

namespace {

// A host class with one plain field, which the Count property getter in TreeScript reads through a
// cast from Persistent.
class TreeCounter : public Persistent {
    BW_DECLARE_CLASS
public:
    int count = 0;
};

// The ClassInfo is built once in a function-local static with Persistent's info as its parent, so
// every call returns the same object.
const ClassInfo& TreeCounter::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TreeCounter>("TTreeCounter", &Persistent::staticClassInfo()).build();
    return info;
}

// Collects the element names of the direct children only; grandchildren are not visited.
QList<QByteArray> childNames(const TktXMLItem& parent) {
    QList<QByteArray> out;
    for (const TktXMLItem* item : parent.items())
        out.append(item->name);
    return out;
}

// Same walk as childNames, but takes each child's "text" property, the visible label of a tree
// entry.
QList<QByteArray> childTexts(const TktXMLItem& parent) {
    QList<QByteArray> out;
    for (const TktXMLItem* item : parent.items())
        out.append(item->prop("text"));
    return out;
}

// On a missing name this records a non-fatal failure and returns a static empty item, so the
// caller's later comparisons fail on their own instead of dereferencing a null item.
const TktXMLItem& section(const TktXMLItem& root, const char* name) {
    static const TktXMLItem missing;
    const int i = root.find(name);
    EXPECT_GE(i, 0) << name;
    return i >= 0 ? *root.item(i) : missing;
}

// A script with a host class of every member kind, an object of it, an enumeration, a flag
// set, host constants and variables, and a compiled program with its own declarations.
struct TreeScript {
    TktScript script;
    TreeCounter counter1;

    // Every host registration comes before compileProgram, so the program text can refer to
    // Counter1 and TAlign.
    TreeScript() {
        script.registerFunction(
            "function Twice(N: Integer): Integer",
            [](TktCallArguments& call) { return ScriptValue(call.values[0].toInt() * 2); },
            QStringLiteral("ctMath"), QStringLiteral("Doubles a number"));
        // No handler, category or description is given; the tree lists it straight under Functions
        // and uses its name as the description.
        script.registerFunction("procedure Beep", {});
        TktClassVariable* c = registerHostClass(script, "TTreeCounter", "TPersistent");
        c->declareProperty("Count", "Integer", [](Persistent* self) {
            return ScriptValue(static_cast<TreeCounter*>(self)->count);
        });
        c->declareMethod("function Add(N: Integer; Step: Integer = 1): Integer", {});
        // The parameter list "Integer, String" is shown with the generated names p0 and p1 in the
        // tree.
        c->declareIndexedProperty("Cell", "Integer, String", "Variant", {});
        c->declareDefaultProperty("Strings", "Integer", "String", {});
        // The stray spaces around the commas are deliberate: the tree is expected to show the
        // names trimmed and joined with bare commas.
        script.registerEnumeration("TAlign", "alNone, alTop,alBottom , alClient");
        script.registerFlagSet("TFontStyles", "fsBold,fsItalic");
        script.registerConstant("MaxRows", "Integer", ScriptValue(int32_t(500)));
        script.registerConstant("Greeting", "String", ScriptValue(QByteArray("Hi")));
        script.registerVariable("Zoom", "Extended", ScriptValue(1.5));
        registerObject(script, "Counter1", &counter1);
        // The program adds Total and Where as variables and Limit and Start as constants; Reset is
        // a procedure and must not appear in the tree.
        script.text = "var Total: Integer; Where: TAlign;\n"
                      "const Limit = 5; Start = alTop;\n"
                      "procedure Reset; begin Total := 0 end;\n"
                      "begin Counter1.Add(Limit) end.";
        EXPECT_TRUE(script.compileProgram()) << script.compileError().text().toStdString();
    }
};

TEST(ScriptContentsTree, ListsEveryKindOfRegisteredItemInItsSection) {
    TreeScript t;
    TktXMLItem root;
    contentsTree(t.script, root, TktContents::Everything);
    EXPECT_EQ(childNames(root),
              (QList<QByteArray>{"Functions", "Classes", "Types", "Variables", "Constants"}));

    // Functions: grouped by category; a function without one stays directly in the section.
    const TktXMLItem& functions = section(root, "Functions");
    // A function without a category is an "item" directly in the section, after the category
    // groups.
    EXPECT_EQ(childNames(functions), (QList<QByteArray>{"ctMath", "item"}));
    const TktXMLItem& math = *functions.item(0);
    EXPECT_EQ(math.prop("text"), "ctMath");
    ASSERT_EQ(math.count(), 1);
    EXPECT_EQ(math.item(0)->name, "item");
    EXPECT_EQ(math.item(0)->prop("text"), "function Twice(N: Integer): Integer");
    EXPECT_EQ(math.item(0)->prop("description"), "Doubles a number");
    EXPECT_EQ(functions.item(1)->prop("text"), "procedure Beep");
    EXPECT_EQ(functions.item(1)->prop("description"), "Beep"); // the name by default

    // The class after the classes the bridge registers itself (TObject).
    const TktXMLItem& classes = section(root, "Classes");
    ASSERT_GE(classes.count(), 1);
    // The host class is taken from the end because the bridge's own classes, such as TObject, come
    // first.
    const TktXMLItem& counter = *classes.item(classes.count() - 1);
    EXPECT_EQ(counter.prop("text"), "TTreeCounter = class(TPersistent)");
    EXPECT_EQ(childTexts(counter),
              (QList<QByteArray>{"property Count: Integer",
                                 "function Add(N: Integer; Step: Integer = 1): Integer",
                                 "index property Cell(p0: Integer; p1: String): Variant",
                                 "index property Strings(p0: Integer): String"}));
    EXPECT_EQ(childNames(counter), QList<QByteArray>(4, "item"));

    // Enumerations and flag sets collect their value names; the program's constant of an
    // enumeration type is a constant like any other.
    const TktXMLItem& types = section(root, "Types");
    EXPECT_EQ(childNames(types), (QList<QByteArray>{"item", "item"}));
    EXPECT_EQ(childTexts(types), (QList<QByteArray>{"TAlign: (alNone,alTop,alBottom,alClient)",
                                                    "TFontStyles: (fsBold,fsItalic)"}));

    // Host variables and objects, then the program's variables; its procedure is not listed.
    EXPECT_EQ(childTexts(section(root, "Variables")),
              (QList<QByteArray>{"ExceptionClassName: String", "ExceptionMessage: String",
                                 "Zoom: Extended", "Counter1: TTreeCounter", "Total: Integer",
                                 "Where: TAlign"}));
    // Start shows as 1 because alTop is the second name of TAlign, counted from 0; Null shows an
    // empty value.
    EXPECT_EQ(
        childTexts(section(root, "Constants")),
        (QList<QByteArray>{"True: Boolean = True", "False: Boolean = False",
                           "Null: Variant = ", "nil: Variant = 0", "MaxRows: Integer = 500",
                           "Greeting: String = Hi", "Limit: Integer = 5", "Start: TAlign = 1"}));
}

TEST(ScriptContentsTree, ReusesTheSectionsRootAlreadyHas) {
    TreeScript t;
    TktXMLItem root;
    // findItem adds the child when it is missing. Because the name is lowercase, this test also
    // checks that contentsTree matches "Classes" without regard to case.
    TktXMLItem* classes = root.findItem("classes");
    classes->add()->name = "kept";
    TktXMLItem* other = root.findItem("Other");
    contentsTree(t.script, root, TktContents::Everything);
    EXPECT_EQ(childNames(root), (QList<QByteArray>{"classes", "Other", "Functions", "Types",
                                                   "Variables", "Constants"}));
    // The sections that already existed keep their objects and positions; only the missing ones
    // are appended after them.
    EXPECT_EQ(root.item(0), classes);
    EXPECT_EQ(root.item(1), other);
    EXPECT_EQ(classes->item(0)->name, "kept");
    EXPECT_EQ(classes->item(classes->count() - 1)->prop("text"),
              "TTreeCounter = class(TPersistent)");

    // A second run adds to the same sections and category groups.
    contentsTree(t.script, root, TktContents::Functions);
    EXPECT_EQ(root.count(), 6);
    const TktXMLItem& functions = section(root, "Functions");
    EXPECT_EQ(childNames(functions), (QList<QByteArray>{"ctMath", "item", "item"}));
    EXPECT_EQ(functions.item(0)->count(), 2);
}

TEST(ScriptContentsTree, FunctionsOnlyListsTheBuiltInLibraryByCategory) {
    TktScript script;
    addBuiltInFunctions(script);
    script.registerEnumeration("TAlign", "alNone,alTop");
    TktXMLItem root;
    // Even in this mode all five sections are created; only Functions gets children, so TAlign
    // does not appear.
    contentsTree(script, root, TktContents::Functions);
    EXPECT_EQ(childNames(root),
              (QList<QByteArray>{"Functions", "Classes", "Types", "Variables", "Constants"}));
    for (const char* empty : {"Classes", "Types", "Variables", "Constants"})
        EXPECT_EQ(section(root, empty).count(), 0) << empty;

    const TktXMLItem& functions = section(root, "Functions");
    EXPECT_EQ(childNames(functions),
              (QList<QByteArray>{"ctConv", "ctFormat", "ctDate", "ctString", "ctMath", "ctOther"}));
    for (const TktXMLItem* group : functions.items()) {
        EXPECT_EQ(group->prop("text"), group->name);
        EXPECT_GT(group->count(), 0) << group->name.constData();
    }
    const QList<QByteArray> strings = childTexts(section(functions, "ctString"));
    EXPECT_TRUE(strings.contains("function Copy(s: String; from, count: Integer): String"));

    // The whole tree of the library: its type names stay out, its constants are listed.
    TktXMLItem all;
    // With Everything, the built-in library adds constants but no types or classes; TAlign is the
    // only type listed.
    contentsTree(script, all, TktContents::Everything);
    EXPECT_EQ(childTexts(section(all, "Types")), QList<QByteArray>{"TAlign: (alNone,alTop)"});
    EXPECT_TRUE(childTexts(section(all, "Constants")).contains("varString: Integer = 256"));
    EXPECT_EQ(section(all, "Classes").count(), 0);
}

TEST(ScriptContentsTree, TheTreeSavesAndReadsBackAsXml) {
    TreeScript t;
    // Quotes, an ampersand and angle brackets must come back unchanged through XML escaping.
    t.script.registerConstant("Quote", "String", ScriptValue(QByteArray("a \"b\" & <c>")));
    TktXMLDocument doc;
    doc.root().name = "contents";
    contentsTree(t.script, doc.root(), TktContents::Everything);
    TktXMLDocument back;
    // The whole tree is written to bytes and parsed into a separate document, so only what the XML
    // keeps is checked.
    back.loadFromBytes(doc.saveToBytes());
    const QList<QByteArray> constants = childTexts(section(back.root(), "Constants"));
    EXPECT_TRUE(constants.contains("Quote: String = a \"b\" & <c>"));
}

} // namespace
