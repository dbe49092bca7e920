// One value of each property kind written and read back through the registry, the template
// serializer, the script class bridge and the object inspector: all four must agree on it.
#include "InspectorFixture.h"

#include "core/PropertyRegistry.h"
#include "core/TextCodec.h"
#include "designer/inspector/TbwkPropertyList.h"
#include "report/model/XMLSerializer.h"
#include "script/TktScript.h"
#include "script/bridge/TktClassBridge.h"

using namespace bw;
using namespace bw::report;
using namespace bw::designer;
using namespace bw::test;

namespace {

// A report object with a published property of every kind that holds a value.
class TKindsObject : public TbwkComponent {
    // The macro declares the staticClassInfo that is defined below and publishes these fields.
    BW_DECLARE_CLASS
public:
    using TbwkComponent::TbwkComponent;
    // Each field backs one published property; Mark and Wide are plain ints that hold character
    // codes.
    int count = 0;
    int64_t big = 0;
    int mark = 0;
    int wide = 0;
    int align = 0;
    bool visible = false;
    int style = 0;
    double ratio = 0;
    QString title;
    QVariant data;
    TbwkComponent* link = nullptr;
    QStringList lines;

    // Link goes through a getter and a setter instead of a member pointer, so the reference
    // property is exercised through accessor functions.
    TbwkComponent* Link() const { return link; }
    void SetLink(TbwkComponent* target) { link = target; }
};

const ClassInfo& TKindsObject::staticClassInfo() {
    using K = TKindsObject;
    // The class info is built once, on the first call. Enumeration and set names are listed in
    // value order: Align 2 is kaCenter, and Style bit n is the nth name, so 5 is ksBold plus
    // ksUnderline. The trailing true is the only difference between Wide's entry and Mark's; the
    // cases give Wide a code above 255 and Mark a one-byte code.
    static const ClassInfo info =
        ClassBuilder<K>("TKindsObject", &TbwkComponent::staticClassInfo())
            .integer("Count", &K::count, &K::count)
            .int64("Big", &K::big, &K::big)
            .character("Mark", &K::mark, &K::mark)
            .character("Wide", &K::wide, &K::wide, true)
            .enumeration("Align", "TKindsAlign", {"kaLeft", "kaRight", "kaCenter"}, &K::align,
                         &K::align)
            .boolean("Visible", &K::visible, &K::visible)
            .set("Style", "TKindsStyles", {"ksBold", "ksItalic", "ksUnderline"}, &K::style,
                 &K::style)
            .floating("Ratio", &K::ratio, &K::ratio)
            .string("Title", &K::title, &K::title)
            .variant("Data", &K::data, &K::data)
            .reference<TbwkComponent>("Link", &K::Link, &K::SetLink, "TbwkComponent")
            .stringList("Lines", &K::lines, &K::lines)
            .build();
    return info;
}

struct KindCase {
    const char* property;
    PropertyValue value;
    const char* templateText;  // the attribute's plain value in a template; none: not compared
    QByteArray scriptValue;    // a script expression of the value; empty: not scriptable
    const char* inspectorText; // the inspector's text; none: no row that takes text
};

struct PropertyKindsAgree : InspectorFixture {
    // Every object gets the page as parent and a fixed name, which the script later uses to find
    // it; the callers delete these objects themselves at the end of each case.
    TKindsObject* make(const QString& name) {
        auto* object = new TKindsObject(report.get());
        object->SetParent(&page());
        object->SetName(name);
        return object;
    }
    // Page1 is the reference target, so its name is what templates, scripts and the inspector must
    // show for Link.
    TbwkComponent* target() { return object("Page1"); }

    // Mark's template text 120 is the code of 'x'; Style 5 appears as a number in templates and
    // scripts but as element names in the inspector; 5000000000 lies beyond the range of a 32-bit
    // int.
    std::vector<KindCase> cases() {
        return {
            {"Count", PropertyValue(-42), "-42", "-42", "-42"},
            {"Big", PropertyValue(int64_t(5000000000)), nullptr, "5000000000", nullptr},
            {"Mark", PropertyValue('x'), "120", "'x'", "x"},
            {"Wide", PropertyValue(0x4E2D), "20013", codec::encode936(u"'中'"), "中"},
            {"Align", PropertyValue(2), "kaCenter", "2", "kaCenter"},
            {"Visible", PropertyValue(1), "True", "True", "True"},
            {"Style", PropertyValue(5), "5", "5", "[ksBold,ksUnderline]"},
            {"Ratio", PropertyValue(2.5), "2.5", "2.5", "2.5"},
            // Quotes, markup, line breaks and Chinese survive every path.
            {"Title", PropertyValue(QString::fromUtf8("a\"b&<c>\r\n中文")), nullptr,
             codec::encode936(u"'a\"b&<c>' + #13#10 + '中文'"), "a\"b&<c>\r\n中文"},
            {"Data", PropertyValue(QVariant(QStringLiteral("v1"))), "v1", "'v1'", nullptr},
            {"Link", PropertyValue(target()), "Page1", "Page1", "Page1"},
            {"Lines", PropertyValue(QStringList{"one", QString::fromUtf8("二")}), nullptr, "",
             nullptr},
        };
    }

    // The inspector's row of a property of object, or none.
    static TbwkPropertyItem* row(TbwkPropertyList& list, const char* property) {
        // Only the top-level items of the list are searched; the returned pointer points into the
        // list and is valid only while the list lives.
        for (TbwkPropertyItem& item : list.Items())
            if (item.Editor->DisplayName() == QLatin1String(property))
                return &item;
        return nullptr;
    }
};

TEST_F(PropertyKindsAgree, AValueWrittenOneWayReadsBackTheSameEveryWay) {
    const ClassInfo& info = TKindsObject::staticClassInfo();
    for (const KindCase& c : cases()) {
        SCOPED_TRACE(c.property);
        const PropertyInfo& p = *info.FindProperty(QLatin1StringView(c.property));
        // Each case builds fresh objects, so earlier cases leave nothing behind.
        TKindsObject* written = make(QStringLiteral("Written"));

        // The registry.
        p.Write(written, c.value);
        // Writing and reading through PropertyInfo directly gives the baseline that the other
        // three paths are compared with.
        EXPECT_EQ(p.Read(written), c.value);

        // A template: the attribute's text, and an object read from it.
        TbwkXMLSerializer writer;
        writer.Owner = report.get();
        const QByteArray xml = writer.ObjToXML(written);
        // The leading space and the =" anchor the match to a whole attribute name, so a property
        // name cannot match inside a longer one.
        const QByteArray attribute = QByteArray(" ") + c.property + "=\"";
        if (c.templateText)
            EXPECT_TRUE(xml.contains(attribute + c.templateText + '"')) << xml.toStdString();
        TKindsObject* loaded = make(QStringLiteral("Loaded"));
        TbwkXMLSerializer reader;
        reader.Owner = report.get();
        reader.XMLToObj(xml, loaded);
        // References are resolved only after the load, which turns Link's Page1 text into the
        // pointer.
        reader.ResolveReferences();
        EXPECT_TRUE(reader.Errors().isEmpty()) << reader.Errors().join('\n').toStdString();
        // Int64 properties are not written to templates at all, so the check here is that no
        // attribute appears.
        if (p.Kind == PropertyKind::Int64)
            EXPECT_FALSE(xml.contains(attribute));
        else
            EXPECT_EQ(p.Read(loaded), c.value) << xml.toStdString();

        // A script: one object set from an expression, one copied from the written object.
        if (!c.scriptValue.isEmpty()) {
            TKindsObject* assigned = make(QStringLiteral("Assigned"));
            TKindsObject* copied = make(QStringLiteral("Copied"));
            script::TktScript script;
            // The class is registered before the objects so that the script knows their
            // properties; each object is then reachable under its Latin-1 name.
            script::registerPublishedClass(script, info);
            for (TbwkComponent* o :
                 {static_cast<TbwkComponent*>(written), static_cast<TbwkComponent*>(assigned),
                  static_cast<TbwkComponent*>(copied), target()})
                script::registerObject(script, o->Name().toLatin1(), o);
            script.syntaxType = QStringLiteral("ZuruzaRozuzo");
            // For Count the text is begin Assigned.Count := -42; Copied.Count := Written.Count;
            // end., so both the literal and the property-to-property copy pass through the bridge.
            script.text = "begin Assigned." + QByteArray(c.property) + " := " + c.scriptValue +
                          "; Copied." + c.property + " := Written." + c.property + "; end.";
            ASSERT_TRUE(script.compileProgram()) << script.compileError().toString().toStdString();
            script.runProgram();
            EXPECT_EQ(p.Read(assigned), c.value);
            EXPECT_EQ(p.Read(copied), c.value);
            delete assigned;
            delete copied;
        }

        // The inspector: the row's text, and typing it (a set's elements one row each).
        if (c.inspectorText) {
            // One list is built over Written to check the shown text; a separate list over a fresh
            // Typed object checks that typing the same text stores the value.
            TbwkPropertyList shown(*form, *written);
            TbwkPropertyItem* item = row(shown, c.property);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->Editor->ValueText(), QString::fromUtf8(c.inspectorText));
            TKindsObject* typed = make(QStringLiteral("Typed"));
            TbwkPropertyList editing(*form, *typed);
            item = row(editing, c.property);
            // A set's row has one sub-row per element, and each is set True when its name occurs
            // in inspectorText: [ksBold,ksUnderline] sets those two and leaves ksItalic False,
            // which gives 5. The check is a substring test, which holds for these element names.
            if (item->SubList) {
                const QString names = QString::fromUtf8(c.inspectorText);
                for (TbwkPropertyItem& element : item->SubList->Items())
                    element.Editor->SetValueText(names.contains(element.Editor->DisplayName())
                                                     ? QStringLiteral("True")
                                                     : QStringLiteral("False"));
            } else {
                item->Editor->SetValueText(QString::fromUtf8(c.inspectorText));
            }
            EXPECT_EQ(p.Read(typed), c.value);
            delete typed;
        }
        // Loaded and Written are freed at the end of every case, including cases without script or
        // inspector checks.
        delete loaded;
        delete written;
    }
}

} // namespace
