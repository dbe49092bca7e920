/*
 * Defines test-only component classes for a report: dataset, report, page, band, memo, shape, and
 * a picture held inside the memo. Each class describes its published properties in a ClassInfo
 * that its ClassBuilder builds once, on the first call to staticClassInfo, and every later call
 * returns that same object. Two rules live in code rather than in the descriptions: TestReport
 * reads and writes its lists through DefineProperties, and TestBand::SetChild refuses chains of
 * bands that loop. registerTestClasses passes five of these descriptions to RegisterReportClass.
 */
#include "ReportTestClasses.h"

#include "core/Error.h"
#include "report/persist/ReportClasses.h"

namespace bw::report::test {

// TestDataset is creatable through bw::Component and publishes no properties of its own.
const ClassInfo& TestDataset::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TestDataset>("TbwkTestDataset", &bw::Component::staticClassInfo())
            .creatable<bw::Component>()
            .build();
    return info;
}

TestReport::TestReport(bw::Component* owner) : TbwkComponent(owner) {}

// The class is flagged kClassReport, and Version, DotMatrixReport and ScriptText each use the same
// member as getter and setter.
const ClassInfo& TestReport::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TestReport>("TbwkTestReport", &TbwkComponent::staticClassInfo())
            .creatable<bw::Component>()
            .flags(kClassReport)
            .string("Version", &TestReport::Version, &TestReport::Version)
            .boolean("DotMatrixReport", &TestReport::DotMatrixReport, &TestReport::DotMatrixReport)
            .stringList("ScriptText", &TestReport::ScriptText, &TestReport::ScriptText)
            .build();
    return info;
}

// Datasets round-trips through its own list. Variables and Style skip any stored value on read and
// are always written from the static none, so they never carry data.
void TestReport::DefineProperties(PropDataFiler& filer) {
    // The report's three lists, always written: entries are attribute texts.
    auto list = [](QStringList* items) {
        // Each call returns a reader and writer pair that captures the list pointer, so the list
        // must outlive the filer's use of it: Datasets belongs to this object and none is static.
        return std::make_pair(
            [items](PropDataReader& r) {
                // The list is cleared first, so reading replaces the entries rather than
                // appending. A stored list of two entries read over three existing ones leaves
                // two.
                items->clear();
                r.readListBegin();
                while (!r.endOfList()) {
                    r.readListBegin();
                    // Texts go through Latin-1 both ways, so characters outside Latin-1 do not
                    // survive a round trip.
                    items->append(QString::fromLatin1(r.readString()));
                    r.readListEnd();
                }
            },
            [items](PropDataWriter& w) {
                w.writeListBegin();
                for (const QString& item : *items) {
                    w.writeListBegin();
                    w.writeLString(item.toLatin1());
                    w.writeListEnd();
                }
                w.writeListEnd();
            });
    };
    // none stays empty because only its writer is ever passed to the filer; its reader is never
    // used.
    static QStringList none;
    auto datasets = list(&Datasets);
    filer.defineProperty("Datasets", datasets.first, datasets.second, true);
    auto empty = list(&none);
    filer.defineProperty(
        "Variables", [](PropDataReader& r) { r.skipValue(); }, empty.second, true);
    filer.defineProperty(
        "Style", [](PropDataReader& r) { r.skipValue(); }, empty.second, true);
}

TestPage::TestPage(bw::Component* owner) : TbwkComponent(owner) {
    SetNameStem("Page");
}

const ClassInfo& TestPage::staticClassInfo() {
    // defaultValue calls follow Orientation (poPortrait, 0), Columns and PrintOnPreviousPage.
    // PaperWidth, PaperSize and the two string lists have none.
    static const ClassInfo info =
        ClassBuilder<TestPage>("TbwkTestPage", &TbwkComponent::staticClassInfo())
            .creatable<bw::Component>()
            .flags(kClassPage)
            .enumeration("Orientation", "TPrinterOrientation", {"poPortrait", "poLandscape"},
                         &TestPage::Orientation, &TestPage::Orientation)
            .defaultValue(0)
            .floating("PaperWidth", &TestPage::PaperWidth, &TestPage::PaperWidth)
            .integer("PaperSize", &TestPage::PaperSize, &TestPage::PaperSize)
            .integer("Columns", &TestPage::Columns, &TestPage::Columns)
            .defaultValue(0)
            .stringList("ColumnPositions", &TestPage::ColumnPositions, &TestPage::ColumnPositions)
            .boolean("PrintOnPreviousPage", &TestPage::PrintOnPreviousPage,
                     &TestPage::PrintOnPreviousPage)
            .defaultValue(0)
            .stringList("HGuides", &TestPage::HGuides, &TestPage::HGuides)
            .string("OnAfterPrint", &TestPage::OnAfterPrint, &TestPage::OnAfterPrint)
            .build();
    return info;
}

const ClassInfo& TestBand::staticClassInfo() {
    // Geometry goes through the Set* methods, and Child goes through SetChild, so a loaded child
    // chain that loops throws instead of being stored.
    static const ClassInfo info =
        ClassBuilder<TestBand>("TbwkTestMasterData", &TbwkReportComponent::staticClassInfo())
            .creatable<bw::Component>()
            .flags(kClassBand)
            .floating("Height", &TestBand::Height, &TestBand::SetHeight)
            .floating("Left", &TestBand::Left, &TestBand::SetLeft)
            .floating("Top", &TestBand::Top, &TestBand::SetTop)
            .floating("Width", &TestBand::Width, &TestBand::SetWidth)
            .reference<TestBand>("Child", &TestBand::ChildValue, &TestBand::SetChild,
                                 "TbwkTestMasterData")
            .integer("Columns", &TestBand::Columns, &TestBand::Columns)
            .defaultValue(0)
            .reference<bw::Component>("DataSet", &TestBand::DataSetValue, &TestBand::SetDataSet)
            .string("DataSetName", &TestBand::DataSetName, &TestBand::DataSetName)
            .integer("RowCount", &TestBand::RowCount, &TestBand::RowCount)
            .build();
    return info;
}

// The chain is walked from the new child, and reaching this object means the link would close a
// loop. For example, with A.Child = B, calling B.SetChild(A) visits A and then B, which is this,
// so it throws. Passing this directly also throws, and a null band clears Child.
void TestBand::SetChild(TestBand* band) {
    for (TestBand* at = band; at; at = at->Child)
        if (at == this)
            throw bw::Exception("Circular child reference is not allowed");
    Child = band;
}

// TestPicture derives from Persistent rather than from a component class, and the memo publishes
// it as its Picture sub-object.
const ClassInfo& TestPicture::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TestPicture>("TbwkTestPicture", &Persistent::staticClassInfo())
            .creatable()
            .build();
    return info;
}

void TestPicture::DefineProperties(PropDataFiler& filer) {
    // Data is written only when it is non-empty, and reading stores the bytes as given.
    filer.defineBinaryProperty(
        "Data", [this](const QByteArray& bytes) { Data = bytes; }, [this] { return Data; },
        !Data.isEmpty());
}

const ClassInfo& TestMemo::staticClassInfo() {
    // The builder is kept in a lambda because PublishFont takes it in the middle of the property
    // list, which splits the chain in two.
    static ClassInfo info = [] {
        ClassBuilder<TestMemo> b("TbwkTestMemoView", &TbwkReportComponent::staticClassInfo());
        b.creatable<bw::Component>()
            .flags(kClassView | kClassTextObject)
            .floating("Left", &TestMemo::Left, &TestMemo::SetLeft)
            .floating("Top", &TestMemo::Top, &TestMemo::SetTop)
            .floating("Width", &TestMemo::Width, &TestMemo::SetWidth)
            .floating("Height", &TestMemo::Height, &TestMemo::SetHeight)
            .enumeration(
                "Align", "TbwkAlign",
                {"baNone", "baLeft", "baRight", "baCenter", "baWidth", "baBottom", "baClient"},
                &TestMemo::Align, &TestMemo::Align)
            .defaultValue(baNone)
            .boolean("ShowHint", &TestMemo::ShowHint, &TestMemo::ShowHint)
            .string("DataField", &TestMemo::DataField, &TestMemo::DataField)
            .reference<bw::Component>("DataSet", &TestMemo::DataSetValue, &TestMemo::SetDataSet)
            .string("DataSetName", &TestMemo::DataSetName, &TestMemo::DataSetName);
        TbwkComponent::PublishFont(b);
        b.enumeration("HAlign", "TbwkHAlign", {"haLeft", "haRight", "haCenter", "haBlock"},
                      &TestMemo::HAlign, &TestMemo::HAlign)
            .defaultValue(0)
            .boolean("ParentFont", &TestMemo::ParentFont, &TestMemo::SetParentFont)
            .set("Restrictions", "TbwkRestrictions",
                 {"rfDontModify", "rfDontSize", "rfDontMove", "rfDontDelete", "rfDontEdit"},
                 &TestMemo::Restrictions, &TestMemo::SetRestrictions)
            .defaultValue(0)
            .enumeration("VAlign", "TbwkVAlign", {"vaTop", "vaBottom", "vaCenter"},
                         &TestMemo::VAlign, &TestMemo::VAlign)
            .defaultValue(0)
            .subObject("Picture", &TestMemo::Picture, &TestPicture::staticClassInfo())
            .stringList(
                "Memo", [](const TestMemo& m) { return m.Lines.Lines(); }, nullptr, true);
        return b.build();
    }();
    return info;
}

const ClassInfo& TestShape::staticClassInfo() {
    // Value is a variant, so the shape can hold a value of any type.
    static const ClassInfo info =
        ClassBuilder<TestShape>("TbwkTestShapeView", &TbwkReportComponent::staticClassInfo())
            .creatable<bw::Component>()
            .flags(kClassView)
            .floating("Left", &TestShape::Left, &TestShape::SetLeft)
            .floating("Top", &TestShape::Top, &TestShape::SetTop)
            .floating("Width", &TestShape::Width, &TestShape::SetWidth)
            .floating("Height", &TestShape::Height, &TestShape::SetHeight)
            .variant("Value", &TestShape::Value, &TestShape::Value)
            .build();
    return info;
}

// Only these five are registered; TestDataset and TestPicture are left out of the loop.
void registerTestClasses() {
    for (const ClassInfo* info : {&TestReport::staticClassInfo(), &TestPage::staticClassInfo(),
                                  &TestBand::staticClassInfo(), &TestMemo::staticClassInfo(),
                                  &TestShape::staticClassInfo()})
        RegisterReportClass(*info);
}

} // namespace bw::report::test
