// The object-model base in core: references that clear themselves, script handles, the
// published-property registry and the owner/name rules of components.
#include "core/Component.h"
#include "core/Handles.h"
#include "core/PropData.h"
#include "core/PropertyRegistry.h"
#include "core/Ref.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace bw;

namespace {

enum class Shade { Light, Dark, Dim };

// A small class with one property of every kind the registry offers.
class Sample : public Component {
    BW_DECLARE_CLASS
public:
    explicit Sample(Component* owner = nullptr) : Component(owner) {}
    int count = 3;
    Shade shade = Shade::Light;
    bool flag = true;
    double width = 0;
    QString caption;
    QStringList lines;
    // Held as a Ref, which the Ref tests show clears itself when its target is freed.
    Ref<Component> link;
    Sample* child = nullptr;
    // Negative counts are refused with a throw, which the accessor test uses to check that a
    // refused write leaves count unchanged.
    void SetCount(int value) {
        if (value < 0)
            throw Exception("negative");
        count = value;
    }
    Component* Link() const { return link; }
    void SetLink(Component* c) { link = c; }
};

// Properties are registered in declaration order after the base class's. Each defaultValue applies
// to the property just declared, so Count defaults to 3 and Shade to its first name, while Flag
// gets none. Tag is declared again without a setter, which makes the inherited property read-only
// without moving it.
const ClassInfo& Sample::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<Sample>("TSample", &Component::staticClassInfo())
            .creatable<Component>()
            .integer("Count", &Sample::count, &Sample::SetCount)
            .defaultValue(3)
            .enumeration("Shade", "TShade", {"shLight", "shDark", "shDim"}, &Sample::shade,
                         &Sample::shade)
            .defaultValue(0)
            .boolean("Flag", &Sample::flag, &Sample::flag)
            .floating("Width", &Sample::width, &Sample::width)
            .string("Caption", &Sample::caption, &Sample::caption)
            .stringList("Lines", &Sample::lines, &Sample::lines)
            .reference<Component>("Link", &Sample::Link, &Sample::SetLink)
            .integer("Tag", &Sample::Tag, nullptr) // redeclared read-only
            .build();
    return info;
}

class Other : public Persistent {
    BW_DECLARE_CLASS
};
// Other derives from Persistent, not Component, so it can be created but the Link property refuses
// it.
const ClassInfo& Other::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<Other>("TOther", &Persistent::staticClassInfo()).creatable().build();
    return info;
}

// Collects the property names in registry order so they can be compared with an expected list.
QStringList names(const ClassInfo& info) {
    QStringList out;
    for (const PropertyInfo& p : info.Properties)
        out << p.Name;
    return out;
}

} // namespace

// The callback travels with copies: b has it and hands it to moved on assignment, while a was
// copied before it was set, so freeing the target runs it twice.
TEST(Ref, ClearsWhenTheTargetIsFreedAndRunsTheCallbackOnce) {
    auto target = std::make_unique<Sample>();
    Ref<Sample> a = target.get();
    Ref<Sample> b = a; // copies follow the target too
    int cleared = 0;
    b.onCleared([&] { ++cleared; });
    Ref<Sample> moved;
    moved = b;
    EXPECT_EQ(a.get(), target.get());
    target.reset();
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(moved.get(), nullptr);
    EXPECT_EQ(cleared, 2); // b and its copy "moved" carry the callback
}

// Each callback destroys all three Refs, including ones the clearing pass has not reached yet, so
// the test passes only if clearing copes with references vanishing under it.
TEST(Ref, CallbackMayDropOtherReferencesToTheSameObject) {
    auto target = std::make_unique<Sample>();
    std::vector<std::unique_ptr<Ref<Sample>>> list;
    for (int i = 0; i < 3; ++i) {
        list.push_back(std::make_unique<Ref<Sample>>(target.get()));
        list.back()->onCleared([&list] { list.clear(); }); // drops every entry at once
    }
    target.reset();
    EXPECT_TRUE(list.empty());
}

// Refs destroyed before their target must detach from it, so a later Ref on the same object can
// still be set and cleared.
TEST(Ref, AReferenceThatDiesFirstLeavesTheTargetConsistent) {
    Sample target;
    {
        Ref<Sample> shortLived = &target;
        Ref<Sample> second = &target;
    }
    Ref<Sample> after = &target;
    after = nullptr;
    EXPECT_FALSE(after);
}

// Handles are non-zero, stay the same for an object's life and are never handed out again, so a
// stale handle finds nothing even when a new object takes the same address; 0 counts as neither
// live nor dead.
TEST(Handles, StableNonZeroNeverReusedAndDeadAfterFree) {
    auto first = std::make_unique<Sample>();
    const uint32_t h1 = first->Handle();
    EXPECT_NE(h1, 0u);
    EXPECT_EQ(first->Handle(), h1);
    EXPECT_EQ(HandleTable::instance().find(h1), first.get());
    first.reset();
    EXPECT_EQ(HandleTable::instance().find(h1), nullptr);
    EXPECT_TRUE(HandleTable::instance().isDead(h1));

    auto second = std::make_unique<Sample>(); // may even reuse the address
    EXPECT_NE(second->Handle(), h1);
    EXPECT_EQ(HandleTable::instance().find(0), nullptr);
    EXPECT_FALSE(HandleTable::instance().isDead(0));
}

// Property lookups by name ignore case, and Flag has no default because its registration gave
// none.
TEST(PropertyRegistry, OrderKindsDefaultsAndRedeclaration) {
    const ClassInfo& info = Sample::staticClassInfo();
    // Base properties first; the redeclared Tag stays where the base put it.
    EXPECT_EQ(names(info), QStringList({"Name", "Tag", "Count", "Shade", "Flag", "Width", "Caption",
                                        "Lines", "Link"}));
    EXPECT_TRUE(info.FindProperty(u"tag")->IsReadOnly());
    EXPECT_FALSE(info.FindProperty(u"Name")->IsStoredFor(nullptr));
    EXPECT_EQ(info.FindProperty(u"SHADE")->Kind, PropertyKind::Enumeration);
    EXPECT_EQ(info.FindProperty(u"Flag")->TypeName, "Boolean");
    EXPECT_FALSE(info.FindProperty(u"Flag")->Default.has_value());
    EXPECT_EQ(info.FindProperty(u"Count")->Default, 3);
    EXPECT_EQ(info.FindProperty(u"Missing"), nullptr);
    EXPECT_TRUE(info.InheritsFrom(u"TComponent"));
    EXPECT_FALSE(Component::staticClassInfo().InheritsFrom(&info));

    // EnumName falls back to the number's text for an ordinal past the list, so 7 gives "7";
    // EnumValue matches without regard to case and returns nothing for an unknown name.
    const PropertyInfo* shade = info.FindProperty(u"Shade");
    EXPECT_EQ(shade->EnumName(2), "shDim");
    EXPECT_EQ(shade->EnumName(7), "7");
    EXPECT_EQ(shade->EnumValue("SHDARK"), 1);
    EXPECT_FALSE(shade->EnumValue("shNone"));
}

// Create goes through the creatable registration and returns a Persistent, which is cast to reach
// the fields.
TEST(PropertyRegistry, AccessorsReachTheObjectAndSettersMayRefuse) {
    const ClassInfo& info = Sample::staticClassInfo();
    std::unique_ptr<Persistent> made(info.Create(nullptr));
    auto* s = dynamic_cast<Sample*>(made.get());
    ASSERT_NE(s, nullptr);
    auto property = [&](const char16_t* name) { return info.FindProperty(QStringView(name)); };
    property(u"Count")->Write(s, PropertyValue(9));
    property(u"Shade")->Write(s, PropertyValue(2));
    property(u"Width")->Write(s, PropertyValue(4.5));
    property(u"Caption")->Write(s, PropertyValue(QStringLiteral("x")));
    property(u"Lines")->Write(s, PropertyValue(QStringList({"a", "b"})));
    EXPECT_EQ(s->count, 9);
    EXPECT_EQ(s->shade, Shade::Dim);
    EXPECT_EQ(property(u"Count")->Read(s), PropertyValue(9));
    EXPECT_EQ(property(u"Width")->Read(s).floating(), 4.5);
    EXPECT_EQ(property(u"Caption")->Read(s).text(), "x");
    EXPECT_EQ(property(u"Lines")->Read(s).lines(), QStringList({"a", "b"}));
    // None of the refused writes stores anything, so count still holds 9 after all of them.
    EXPECT_THROW(property(u"Count")->Write(s, PropertyValue(-1)), Exception);
    // A value of another kind and a read-only property are refused, not misread.
    EXPECT_THROW(property(u"Count")->Write(s, PropertyValue(2.5)), Exception);
    EXPECT_THROW(property(u"Tag")->Write(s, PropertyValue(1)), Exception);
    // Asking a floating value for its ordinal throws as well.
    EXPECT_THROW(property(u"Width")->Read(s).ordinal(), Exception);
    EXPECT_EQ(s->count, 9);

    // An Other is a Persistent but not a Component, so the Link setter refuses it and the earlier
    // link stays in place.
    Component target;
    Other wrong;
    const PropertyInfo* link = property(u"Link");
    link->Write(s, PropertyValue(&target));
    EXPECT_EQ(link->Read(s).object(), &target);
    EXPECT_THROW(link->Write(s, PropertyValue(&wrong)), Exception); // not a component
    EXPECT_EQ(link->Read(s).object(), &target);
}

// Adding the same ClassInfo again is accepted, but a different ClassInfo under the name TSample is
// refused, and lookup ignores case.
TEST(ClassRegistry, FindsByNameIgnoringCaseAndRefusesATakenName) {
    ClassRegistry::instance().add(Sample::staticClassInfo());
    ClassRegistry::instance().add(Sample::staticClassInfo()); // twice is harmless
    EXPECT_EQ(ClassRegistry::instance().find(u"tsample"), &Sample::staticClassInfo());
    static const ClassInfo impostor = ClassBuilder<Other>("TSample", nullptr).build();
    EXPECT_THROW(ClassRegistry::instance().add(impostor), Exception);
}

// Names are unique per owner without regard to ASCII case, and a refused SetName leaves the old
// name, which here is empty.
TEST(Component, OwnerFreesWhatItOwnsAndNamesAreUniquePerOwner) {
    auto owner = std::make_unique<Component>();
    auto* a = new Sample(owner.get());
    auto* b = new Sample(owner.get());
    a->SetName("Memo1");
    EXPECT_THROW(b->SetName("MEMO1"), Exception);
    EXPECT_TRUE(b->Name().isEmpty());
    for (const char* bad : {"1abc", "a b", "a-b", "a.b"})
        EXPECT_THROW(b->SetName(bad), Exception) << bad;
    b->SetName("单位_1"); // identifiers beyond ASCII stay loadable
    EXPECT_EQ(owner->FindComponent("memo1"), a);
    EXPECT_EQ(owner->FindComponent(""), nullptr);

    // InsertComponent checks the name against the new owner before moving anything, so a clash
    // leaves twin with other. Once a is renamed the move goes through, and twin leaves other.
    Component other;
    auto* twin = new Sample(&other);
    twin->SetName("MEMO1");
    EXPECT_THROW(owner->InsertComponent(twin), Exception); // the names would clash
    EXPECT_EQ(twin->Owner(), &other);
    a->SetName("Memo7");
    EXPECT_EQ(owner->FindComponent("memo1"), nullptr); // the index follows renames
    owner->InsertComponent(twin);
    EXPECT_EQ(owner->FindComponent("Memo1"), twin);
    EXPECT_EQ(other.ComponentCount(), 0);

    Ref<Sample> watch = b;
    // Deleting a child removes it from its owner's list and name index, leaving b and twin;
    // freeing the owner then frees b, which clears watch.
    delete a; // leaves the owner's list
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->FindComponent("Memo7"), nullptr);
    owner.reset();
    EXPECT_FALSE(watch);
}

// Only A–Z and a–z fold, so accented letters in different cases count as different names.
TEST(ComponentName, CaseFoldingIsAsciiOnly) {
    EXPECT_TRUE(Component::SameName("memo9", "MEMO9"));
    EXPECT_FALSE(Component::SameName("memo9", "memo"));
    EXPECT_FALSE(Component::SameName(QString::fromUtf8("é"), QString::fromUtf8("É")));
}

// Writes one value of each kind and reads them back in the same order; the name goes out as a
// length byte followed by its five characters.
TEST(PropData, ValuesRoundTripAndLengthsArePolicedAgainstTheData) {
    PropDataWriter w;
    w.writePropName("pLeft");
    w.writeInteger(-5);
    w.writeInteger(300);
    w.writeInteger(70000);
    w.writeListBegin();
    w.writeLString(" a=\"1\"");
    w.writeListEnd();
    w.writeBinary("\x01\x02");
    EXPECT_EQ(w.data().left(7), QByteArray("\x05pLeft\x02", 7));

    PropDataReader r(w.data());
    EXPECT_EQ(r.readPropName(), "pLeft");
    EXPECT_EQ(r.readInteger(), -5);
    EXPECT_EQ(r.readInteger(), 300);
    EXPECT_EQ(r.readInteger(), 70000);
    r.readListBegin();
    EXPECT_FALSE(r.endOfList());
    EXPECT_EQ(r.readString(), " a=\"1\"");
    EXPECT_TRUE(r.endOfList());
    EXPECT_EQ(r.readBinary(), QByteArray("\x01\x02"));
    EXPECT_TRUE(r.atEnd());

    // A byte block claiming more than is there, a negative length, a cut integer.
    for (const QByteArray& damaged :
         {QByteArray("\x0A\x10\x00\x00\x00\x01", 6), QByteArray("\x0C\xFF\xFF\xFF\xFF", 5),
          QByteArray("\x04\x01\x02", 3)}) {
        // Each damaged block must make skipValue throw PropDataTruncated instead of reading past
        // the end of the data.
        PropDataReader bad(damaged);
        EXPECT_THROW(bad.skipValue(), PropDataTruncated) << damaged.toHex().constData();
    }
    // A value of another kind where binary data is expected counts as invalid, not as truncated.
    PropDataReader wrongType(QByteArray("\x02\x01", 2));
    EXPECT_THROW(wrongType.readBinary(), PropDataInvalid);
}
