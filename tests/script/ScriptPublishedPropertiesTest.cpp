/*
 * Checks that classes described only by ClassBuilder tables of published properties can be read
 * and written from scripts. TestShape carries one property of each kind the builder offers, a
 * TestFont held by value as a sub-object, and a TestShape reference reached through a getter and
 * setter. ShapeRun registers both classes and exposes two shapes as Shape1 and Shape2, so each
 * test runs a script and then inspects the C++ fields it changed.
 */
#include "ScriptRunSupport.h"
#include "core/Component.h"
#include "core/PropertyRegistry.h"
#include "script/bridge/TktClassBridge.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::script;
using namespace bw::script::test;

namespace {

// A shape with a property of every scriptable kind, a sub-object and a reference to another
// shape, registered for scripts from its published properties alone.
class TestFont : public Persistent {
    BW_DECLARE_CLASS
public:
    // Starts at 9, so the later check for 12 proves the script wrote through Shape1.Font.Size into
    // this embedded object.
    int size = 9;
};

class TestShape : public Persistent {
    BW_DECLARE_CLASS
public:
    int width = 0;
    // Receives 5000000000, beyond a 32-bit int, so the test sees whether the int64 property keeps
    // the full value.
    int64_t big = 0;
    double ratio = 0;
    QString title;
    // An int registered as a boolean: the script's True arrives here as 1.
    int visible = 0;
    // Index into the two names of TTestAlign; 0 and 1 are stored, while 2 and -1 are refused
    // before they reach the field.
    int align = 0;
    // Set value over the two names of TTestStyles; 3 is accepted and 4 refused.
    int style = 0;
    // Character code, initially that of 'a'; assigning the string 'xyz' keeps only its first
    // character, 'x'.
    int mark = 'a';
    QVariant data;
    // Not owned; the script points it at Shape2 and then back to nil, after which reading through
    // it raises a catchable script error.
    TestShape* link = nullptr;
    // Registered as a sub-object, so scripts edit its fields in place but cannot assign a whole
    // font to it.
    TestFont font;
    // Registered as a string list, yet a script using Shape1.Lines as a value fails to compile.
    QStringList lines;

    TestShape* Link() const { return link; }
    void SetLink(TestShape* s) { link = s; }
};

const ClassInfo& TestFont::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TestFont>("TTestFont", &Persistent::staticClassInfo())
            .integer("Size", &TestFont::size, &TestFont::size)
            .build();
    return info;
}

const ClassInfo& TestShape::staticClassInfo() {
    // Each builder call ties a script name to a getter and setter, here the same member pointer
    // for both. OnClick is registered with only an event type name and no field, so assigning to
    // it fails to compile.
    static const ClassInfo info =
        ClassBuilder<TestShape>("TTestShape", &Persistent::staticClassInfo())
            .integer("Width", &TestShape::width, &TestShape::width)
            .int64("Big", &TestShape::big, &TestShape::big)
            .floating("Ratio", &TestShape::ratio, &TestShape::ratio)
            .string("Title", &TestShape::title, &TestShape::title)
            .boolean("Visible", &TestShape::visible, &TestShape::visible)
            .enumeration("Align", "TTestAlign", {"taLeft", "taRight"}, &TestShape::align,
                         &TestShape::align)
            .set("Style", "TTestStyles", {"tsBold", "tsItalic"}, &TestShape::style,
                 &TestShape::style)
            .character("Mark", &TestShape::mark, &TestShape::mark)
            .variant("Data", &TestShape::data, &TestShape::data)
            .reference<TestShape>("Link", &TestShape::Link, &TestShape::SetLink, "TTestShape")
            .subObject("Font", &TestShape::font, &TestFont::staticClassInfo())
            .stringList("Lines", &TestShape::lines, &TestShape::lines)
            .method("OnClick", "TNotifyEvent")
            .build();
    return info;
}

// Publishes nothing of its own; Name and Tag come from Component's class info.
class TestForm : public Component {
    BW_DECLARE_CLASS
public:
    using Component::Component;
};

class TestButton : public Component {
    BW_DECLARE_CLASS
public:
    using Component::Component;
    QString caption;
};

const ClassInfo& TestForm::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TestForm>("TTestForm", &Component::staticClassInfo()).build();
    return info;
}

const ClassInfo& TestButton::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TestButton>("TTestButton", &Component::staticClassInfo())
            .string("Caption", &TestButton::caption, &TestButton::caption)
            .build();
    return info;
}

// Shape1 and Shape2 are members, so the objects the script refers to live as long as the run.
struct ShapeRun : ScriptRun {
    TestShape shape1, shape2;
    ShapeRun(const QString& dialect, const QByteArray& source) : ScriptRun(dialect, source) {
        // TestFont is registered before TestShape, whose Font property points at TestFont's class
        // info.
        registerPublishedClass(*script, TestFont::staticClassInfo());
        registerPublishedClass(*script, TestShape::staticClassInfo());
        registerObject(*script, "Shape1", &shape1);
        registerObject(*script, "Shape2", &shape2);
    }
};

} // namespace

TEST(ScriptPublishedProperties, EveryScriptableKindReadsAndWrites) {
    ShapeRun r(
        QStringLiteral("ZuruzaRozuzo"),
        "begin\n"
        "  Shape1.Width := 7; Shape1.Big := 5000000000; Shape1.Ratio := 1.5;\n"
        "  Shape1.Title := 'abc'; Shape1.Visible := True; Shape1.Align := 1;\n"
        "  Shape1.Style := 3; Shape1.Mark := 'xyz'; Shape1.Data := 'd';\n"
        "  Shape1.Font.Size := 12; Shape1.Link := Shape2; Shape1.Link.Title := 'two';\n"
        "  Shape1.Title[2] := 'B';\n"
        "  ShowMessage(Shape1.Width + 1); ShowMessage(Shape1.Big); ShowMessage(Shape1.Ratio);\n"
        "  ShowMessage(Shape1.Title); if Shape1.Visible then ShowMessage('visible');\n"
        "  ShowMessage(Shape1.Align); ShowMessage(Shape1.Style); ShowMessage(Shape1.Mark);\n"
        "  ShowMessage(Shape1.Data); ShowMessage(Shape1.Font.Size);\n"
        "  ShowMessage(Shape1.Link.Title); Shape1.Link := nil;\n"
        "  try ShowMessage(Shape1.Link.Title) except ShowMessage(ExceptionMessage) end;\n"
        "end.");
    // Traced: Width 7 + 1 gives 8. Title[2] counts from 1, turning 'abc' into 'aBc'. Mark keeps
    // the 'x' of 'xyz'. After Link := nil, reading Link.Title raises the nil message that the
    // except prints.
    EXPECT_EQ(r.run().toStdString(), "8 5000000000 1.5 aBc visible 1 3 x d 12 two Object is nil "
                                     "when reaching 'Title'");
    EXPECT_EQ(r.shape1.title.toStdString(), "aBc");
    EXPECT_EQ(r.shape1.visible, 1);
    EXPECT_EQ(r.shape1.mark, 'x');
    EXPECT_EQ(r.shape1.font.size, 12);
    EXPECT_EQ(r.shape2.title.toStdString(), "two");
    EXPECT_EQ(r.shape1.link, nullptr);
    EXPECT_EQ(r.shape1.data.toString().toStdString(), "d");

    // Sub-objects are edited in place, methods and lists are not members.
    for (const char* source :
         {"begin Shape1.Font := Shape2.Font end.", "begin Shape1.OnClick := 'x' end.",
          "begin ShowMessage(Shape1.Lines) end."}) {
        ShapeRun bad(QStringLiteral("ZuruzaRozuzo"), source);
        EXPECT_FALSE(bad.compile()) << source;
    }
}

TEST(ScriptPublishedProperties, ValuesOutsideAnEnumerationOrSetAreRefused) {
    // The host's fields are of the enumeration's own type: other values never reach them.
    ShapeRun r(QStringLiteral("ZuruzaRozuzo"),
               "begin Shape1.Align := 1; Shape1.Style := 3;\n"
               "try Shape1.Align := 2 except ShowMessage(ExceptionMessage) end;\n"
               "try Shape1.Align := -1 except ShowMessage('negative') end;\n"
               "try Shape1.Style := 4 except ShowMessage(ExceptionMessage) end end.");
    EXPECT_EQ(r.run().toStdString(),
              "2 is not a value of TTestAlign for property 'Align' negative 4 is not a value of "
              "TTestStyles for property 'Style'");
    EXPECT_EQ(r.shape1.align, 1);
    EXPECT_EQ(r.shape1.style, 3);
}

// Through a Variant the class cannot be checked at compile time, so assigning the TTestFont
// sub-object to a TTestShape reference is refused at run time, leaving link null.
TEST(ScriptPublishedProperties, AReferenceToAnObjectOfTheWrongClassIsRefused) {
    ShapeRun r(QStringLiteral("ZuruzaRozuzo"),
               "var v: Variant; begin v := Shape1.Font;\n"
               "try Shape1.Link := v except ShowMessage('refused') end end.");
    EXPECT_EQ(r.run().toStdString(), "refused");
    EXPECT_EQ(r.shape1.link, nullptr);
}

TEST(ScriptPublishedProperties, ChildComponentsAreReachedThroughTheirOwner) {
    TestForm form;
    form.SetName(QStringLiteral("Form1"));
    // Owned by form and reached from the script only as Form1's child Button1; the lower-case
    // button1 in the source finds it too.
    auto* button = new TestButton(&form);
    button->SetName(QStringLiteral("Button1"));
    ScriptRun r(QStringLiteral("ZuruzaRozuzo"),
                "begin Form1.Button1.Caption := 'OK'; Form1.button1.Tag := 3;\n"
                "ShowMessage(Form1.Button1.Name + Form1.Button1.Caption);\n"
                "ShowMessage(Form1.Button1.Tag) end.");
    registerPublishedClass(*r.script, Component::staticClassInfo());
    registerPublishedClass(*r.script, TestForm::staticClassInfo());
    registerPublishedClass(*r.script, TestButton::staticClassInfo());
    registerObject(*r.script, "Form1", &form);
    EXPECT_EQ(r.run().toStdString(), "Button1OK 3");
    EXPECT_EQ(button->caption.toStdString(), "OK");

    // Only TestForm is registered and Form1 has no child named Button2, so the failure comes at
    // compile time, not at run time.
    ScriptRun missing(QStringLiteral("ZuruzaRozuzo"), "begin Form1.Button2.Tag := 1 end.");
    registerPublishedClass(*missing.script, TestForm::staticClassInfo());
    registerObject(*missing.script, "Form1", &form);
    EXPECT_FALSE(missing.compile());
    EXPECT_TRUE(missing.error.contains(QLatin1String("Undeclared identifier: 'Button2'")))
        << missing.error.toStdString();
}
