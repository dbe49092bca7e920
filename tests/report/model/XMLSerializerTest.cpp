// The template serializer: the worked example of the template format, attribute rules in both
// directions, bad input of every kind, references, inherited objects and copies.
#include "../model/ReportTestClasses.h"

#include "core/TextCodec.h"
#include "report/model/TbwkDialogComponent.h"
#include "report/model/XMLSerializer.h"
#include "report/persist/ReportClasses.h"
#include "report/persist/Resources.h"
#include "report/persist/XMLDocument.h"

#include "support/StreamBytes.h"

#include <QBuffer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace bw::report;
using namespace bw::report::test;

namespace {

// The unit-name field name as code page 936 bytes. Plain string properties such as DataField are
// written in this form: Memo1's worked-example row expects it, and the encoding test expects it
// after a save. Memo text stays UTF-8.
const QByteArray kUnitName = bw::codec::encode936(QString::fromUtf8("单位名称"));

// Loads the bytes into the object through the stream helper and returns the error lines that load
// left behind. One call gives a test both the built tree and the messages.
QStringList load(TbwkComponent& object, const QByteArray& bytes) {
    bw::test::loadBytes(object, bytes);
    return object.LastLoadErrors();
}

// The template around some element lines (root: the test report).
QByteArray templateOf(const QByteArray& inner, const QByteArray& rootAttributes = "") {
    // Wraps element lines in a complete template: the UTF-8 header, a CRLF, then a root of the
    // test report class. A non-empty rootAttributes must begin with a blank, because it is glued
    // straight after the element name.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TbwkTestReport" + rootAttributes + ">" +
           inner + "</TbwkTestReport>";
}

// Depth-first search of the parsed tree for the first item whose Name property equals the given
// name. An item is checked before its children, and nullptr comes back when nothing matches.
const TbwkXMLItem* findElement(const TbwkXMLItem* item, const QByteArray& name) {
    if (item->Prop("Name") == name)
        return item;
    for (int i = 0; i < item->Count(); ++i)
        if (const TbwkXMLItem* found = findElement(item->Items(i), name))
            return found;
    return nullptr;
}

// Renders a component tree as one line per object: two blanks per level, then the class name, a
// blank and the object name. An unnamed root therefore yields a trailing blank, as in
// "TbwkTestReport ". Comparing these lists checks both nesting and the order of children.
QStringList treeOf(const TbwkComponent& root) {
    QStringList lines;
    std::function<void(const TbwkComponent*, int)> walk = [&](const TbwkComponent* c, int level) {
        lines << QString(level * 2, u' ') + c->classInfo()->Name + u' ' + c->Name();
        for (const TbwkComponent* child : c->Objects())
            walk(child, level + 1);
    };
    walk(&root, 0);
    return lines;
}

// A window owning the report and the data source, as in the voucher tool.
struct Serializer : ::testing::Test {
    // The test classes must be registered before any load, because the reader creates objects from
    // class names. The dataset belongs to the window, not to the report, so references to it can
    // only resolve through the report's owner.
    void SetUp() override {
        registerTestClasses();
        dataset = new TestDataset(&window);
        dataset->SetName("bwkDBDataset1");
        report = new TestReport(&window);
    }
    // The window owns both the dataset and the report and frees them with itself; the two raw
    // pointers below never own anything.
    bw::Component window;
    TestDataset* dataset = nullptr;
    TestReport* report = nullptr;

    // The voucher template's objects, as far as the test classes reach.
    void buildVoucher() {
        // The entry is kept as raw attribute text; propDataOfVoucher expects exactly this string
        // inside its nested list.
        report->Datasets = {" DataSet=\"bwkDBDataset1\" DataSetName=\"bwkDBDataset1\""};
        auto* page = new TestPage(report);
        page->SetName("Page1");
        // Enumerations are written by name: the Page1 row expects Orientation="poLandscape" for
        // the value 1.
        page->Orientation = 1;
        page->PaperWidth = 279.4;
        page->PaperSize = 1;
        page->Columns = 3;
        // The list is saved as one ColumnPositions.Text attribute, with a CRLF entity pair between
        // the entries.
        page->ColumnPositions = {"0", "89.8", "179.6"};
        page->PrintOnPreviousPage = true;
        page->OnAfterPrint = "Page1OnAfterPrint";
        auto* band = new TestBand(page);
        band->SetName("Band3");
        // The Band3 row shows the order of the four values: Left 0, Top 0, Width 339.401794,
        // Height 120.
        band->SetBounds(0, 0, 339.401794, 120);
        band->Columns = 1;
        // Both the object reference and the name are saved; the reference is written as the
        // dataset's name, so the row has DataSet="bwkDBDataset1".
        band->DataSet = dataset;
        band->DataSetName = "bwkDBDataset1";
        auto* memo = new TestMemo(band);
        memo->SetName("Memo1");
        memo->SetBounds(2.56691693, 46.47248, 302.36220472, 15.11812);
        memo->DataField = QString::fromUtf8("单位名称");
        memo->DataSet = dataset;
        memo->DataSetName = "bwkDBDataset1";
        TbwkFont font;
        font.SetColor(int32_t(0xFF000008)); // the system's window-text colour
        font.SetHeight(-15);
        memo->SetFont(font);
        // The value 2 is written as "haCenter" for HAlign and "vaCenter" for VAlign.
        memo->HAlign = 2;
        memo->VAlign = 2;
        memo->Lines.SetText(QString::fromUtf8("[bwkDBDataset1.\"单位名称\"]"));
        // Memo2 only has the font set, so its row shows what is written even at defaults: the
        // bounds, ShowHint, the font attributes, ParentFont and an empty Text.
        auto* empty = new TestMemo(band);
        empty->SetName("Memo2");
        empty->SetFont(font);
        TbwkFont styled;
        // Copying the font first makes Memo3 differ from Memo2 only in style. Bold plus italic is
        // saved as Font.Style="3", and the two restriction flags are saved as Restrictions="12".
        styled.Assign(font);
        styled.SetStyle(TbwkFont::fsBold | TbwkFont::fsItalic);
        auto* bold = new TestMemo(band);
        bold->SetName("Memo3");
        bold->SetFont(styled);
        bold->SetRestrictions(rfDontMove | rfDontDelete);
        bold->Align = baWidth;
    }
};

// Builds the report's expected PropData: Datasets as a list holding one inner list with the entry
// string, followed by empty Variables and Style lists.
QByteArray propDataOfVoucher() {
    bw::PropDataWriter w;
    const QByteArray entry = " DataSet=\"bwkDBDataset1\" DataSetName=\"bwkDBDataset1\"";
    w.writePropName("Datasets");
    w.writeListBegin();
    w.writeListBegin();
    w.writeLString(entry);
    w.writeListEnd();
    w.writeListEnd();
    for (const char* list : {"Variables", "Style"}) {
        w.writePropName(list);
        w.writeListBegin();
        w.writeListEnd();
    }
    // toHex yields lowercase digits; upper-casing them matches the serializer's spelling, so the
    // rows can be compared as plain bytes.
    return w.data().toHex().toUpper();
}

// The worked example: one row per element, its complete attribute text. Later parts extend the
// rows as the real report, page, band and view classes arrive.
struct ExampleRow {
    QByteArray element; // the Name attribute; empty for the root
    QByteArray className;
    // The whole attribute text, including the blank before the first attribute.
    QByteArray attributes;
};

std::vector<ExampleRow> exampleRows() {
    // The font attributes every voucher memo shares. Font.Color is 0xFF000008 read as a signed
    // 32-bit integer: 0x100000000 - 0xFF000008 = 0x00FFFFF8 = 16777208, hence -16777208.
    const QByteArray font =
        R"( Font.Charset="1" Font.Color="-16777208" Font.Height="-15" Font.Name="Arial")";
    // The root row also expects Version, DotMatrixReport and a default ScriptText, which
    // buildVoucher never sets. In Memo1's row, DataField uses the code page 936 bytes, while Text
    // carries the same name as UTF-8 with its quotes as &#34;.
    return {
        {"", "TbwkTestReport",
         R"( Version="4.8.27" DotMatrixReport="False" ScriptText.Text="begin&#13;&#10;&#13;&#10;end." PropData=")" +
             propDataOfVoucher() + '"'},
        {"Page1", "TbwkTestPage",
         R"( Name="Page1" Orientation="poLandscape" PaperWidth="279.4" PaperSize="1" Columns="3" ColumnPositions.Text="0&#13;&#10;89.8&#13;&#10;179.6" PrintOnPreviousPage="True" HGuides.Text="" OnAfterPrint="Page1OnAfterPrint")"},
        {"Band3", "TbwkTestMasterData",
         R"( Name="Band3" Height="120" Left="0" Top="0" Width="339.401794" Columns="1" DataSet="bwkDBDataset1" DataSetName="bwkDBDataset1" RowCount="0")"},
        {"Memo1", "TbwkTestMemoView",
         R"( Name="Memo1" Left="2.56691693" Top="46.47248" Width="302.36220472" Height="15.11812" ShowHint="False" DataField=")" +
             kUnitName + R"(" DataSet="bwkDBDataset1" DataSetName="bwkDBDataset1")" + font +
             R"( Font.Style="0" HAlign="haCenter" ParentFont="False" VAlign="vaCenter" Text="[bwkDBDataset1.&#34;)" +
             QString::fromUtf8("单位名称").toUtf8() + R"(&#34;]")"},
        {"Memo2", "TbwkTestMemoView",
         R"( Name="Memo2" Left="0" Top="0" Width="0" Height="0" ShowHint="False")" + font +
             R"( Font.Style="0" ParentFont="False" Text="")"},
        {"Memo3", "TbwkTestMemoView",
         R"( Name="Memo3" Left="0" Top="0" Width="0" Height="0" Align="baWidth" ShowHint="False")" +
             font + R"( Font.Style="3" ParentFont="False" Restrictions="12" Text="")"},
    };
}

} // namespace

// The two contains checks pin the indentation at two blanks per level: the page at depth one and
// Memo1 at depth three. The loop then parses the save and compares every element against its
// worked-example row.
TEST_F(Serializer, WorkedExampleAttributesElementByElement) {
    buildVoucher();
    const QByteArray xml = bw::test::savedBytes(*report);
    ASSERT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << xml.constData();
    EXPECT_TRUE(xml.contains("\n  <TbwkTestPage Name=\"Page1\""));
    EXPECT_TRUE(xml.contains("\n      <TbwkTestMemoView Name=\"Memo1\""));

    TbwkXMLDocument doc;
    bw::test::loadBytes(doc, xml);
    for (const ExampleRow& row : exampleRows()) {
        const TbwkXMLItem* item =
            row.element.isEmpty() ? doc.Root() : findElement(doc.Root(), row.element);
        ASSERT_NE(item, nullptr) << row.element.constData();
        EXPECT_EQ(item->Name, row.className) << row.element.constData();
        // The reader keeps the text after the blank that follows the element name.
        EXPECT_EQ((" " + item->Text).toStdString(), row.attributes.toStdString());
    }
}

// Loads the save into a second report under the same window, then compares the trees and a second
// save byte for byte. The typed checks follow: the reference, the font colour, the list and the
// owner.
TEST_F(Serializer, SavingAndReloadingGivesTheSameTree) {
    buildVoucher();
    const QByteArray first = bw::test::savedBytes(*report);
    TestReport copy(&window);
    // The message reloads only when the expectation fails, just to print the error lines.
    EXPECT_TRUE(load(copy, first).isEmpty()) << load(copy, first).join('\n').toStdString();
    EXPECT_EQ(treeOf(copy), treeOf(*report));
    EXPECT_EQ(bw::test::savedBytes(copy), first);

    auto* memo = static_cast<TestMemo*>(copy.FindObject("Memo1"));
    EXPECT_EQ(memo->DataField, QString::fromUtf8("单位名称"));
    // The reference resolves to the window's dataset, which can only be reached through copy's
    // owner.
    EXPECT_EQ(memo->DataSet.get(), dataset);
    EXPECT_EQ(memo->Font()->Color(), int32_t(0xFF000008));
    EXPECT_EQ(memo->Lines.Count(), 1);
    EXPECT_EQ(static_cast<TestPage*>(copy.FindObject("Page1"))->ColumnPositions,
              QStringList({"0", "89.8", "179.6"}));
    EXPECT_EQ(copy.Datasets, report->Datasets);
    // Loaded objects are owned by the report being loaded, not by the band they sit in.
    EXPECT_EQ(memo->Owner(), &copy);
    // The loaded hook runs exactly once per object, and the loading flag is cleared once the whole
    // load has finished.
    EXPECT_EQ(memo->loadedCalls, 1);
    EXPECT_FALSE(memo->BeingLoaded);
}

// Assign copies one memo onto another. The target keeps its own name, but its children are freed,
// and the reference and font arrive as a reload would give them.
TEST_F(Serializer, AssignCopiesWhatASaveAndReloadCarries) {
    buildVoucher();
    auto* source = static_cast<TestMemo*>(report->FindObject("Memo1"));
    auto* target = new TestMemo(report->FindObject("Band3"));
    target->SetName("Memo9");
    auto* inner = new TestMemo(target);
    // watchInner turns false once inner is freed, which lets the test observe the deletion without
    // touching a dangling pointer.
    bw::Ref<TestMemo> watchInner = inner;
    target->Assign(source);
    EXPECT_FALSE(watchInner); // a load clears the children
    EXPECT_EQ(target->Name(), "Memo9");
    EXPECT_EQ(target->Left(), source->Left());
    EXPECT_EQ(target->DataField, source->DataField);
    EXPECT_EQ(target->DataSet.get(), dataset);
    EXPECT_EQ(target->Lines.Text(), source->Lines.Text());
    EXPECT_EQ(*target->Font(), *source->Font());
    EXPECT_FALSE(target->ParentFont());
    EXPECT_TRUE(target->LastLoadErrors().isEmpty());

    TestBand copy;
    // AssignAll copies the children too. Memo9, created under Band3 above, is one of the four
    // memos counted.
    copy.AssignAll(static_cast<TbwkComponent*>(report->FindObject("Band3")));
    QStringList tree = treeOf(copy);
    EXPECT_EQ(tree.size(), 5); // the band and its four memos
}

// ---- reading attributes ----------------------------------------------------------------------

namespace {
// One attribute-reading case: the attribute text, a predicate on the memo after reading, and a
// fragment of the single expected error line.
struct ReadCase {
    const char* attributes;
    std::function<bool(const TestMemo&)> holds;
    const char* error; // part of the one expected error line, or none
};
} // namespace

class ReadAttributes : public Serializer, public ::testing::WithParamInterface<ReadCase> {};

// The memo sits under a band, a page and the report, so names resolve, and starts at bounds
// 1,1,1,1. A rejected value must leave the old one in place (Left stays 1), while the Top="9"
// appended after it still applies.
TEST_P(ReadAttributes, AppliesValuesAndReportsBadOnes) {
    auto* memo = new TestMemo(new TestBand(new TestPage(report)));
    memo->SetName("Memo1");
    memo->SetBounds(1, 1, 1, 1);
    TbwkXMLSerializer serializer;
    // With Owner set, component names and references are looked up in the report.
    serializer.Owner = report;
    serializer.XMLToObj(QByteArray(GetParam().attributes) + " Top=\"9\"", memo);
    EXPECT_TRUE(GetParam().holds(*memo)) << GetParam().attributes;
    EXPECT_EQ(memo->Top(), 9) << "the attributes after a bad one still apply";
    if (GetParam().error) {
        ASSERT_EQ(serializer.Errors().size(), 1) << GetParam().attributes;
        EXPECT_TRUE(serializer.Errors().first().contains(QString::fromUtf8(GetParam().error)))
            << serializer.Errors().first().toStdString();
    } else {
        EXPECT_TRUE(serializer.Errors().isEmpty()) << serializer.Errors().join('\n').toStdString();
    }
}

// Accepted: enumerations as numbers or as names in any letter case, a comma as the decimal sign,
// "True" or "1" for booleans, and the short names l, w, h, u and x. Unknown names are skipped
// silently, including Memo.Text. Rejected with one line each and no change: out-of-range
// enumerations, overflowing or non-finite numbers, a non-numeric Font.Height (the default -13
// stays), undefined restriction bits, and hexadecimal character references.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAttributes,
    ::testing::Values(
        ReadCase{R"(Font.Style="3")",
                 [](const TestMemo& m) {
                     // Style 3 gives exactly the bold and italic bits, the same value the save
                     // writes for Memo3.
                     return m.Font()->Style() == (TbwkFont::fsBold | TbwkFont::fsItalic);
                 },
                 nullptr},
        ReadCase{R"(HAlign="2")", [](const TestMemo& m) { return m.HAlign == 2; }, nullptr},
        ReadCase{R"(HAlign="hacenter")", [](const TestMemo& m) { return m.HAlign == 2; }, nullptr},
        ReadCase{R"(Left="4,5")", [](const TestMemo& m) { return m.Left() == 4.5; }, nullptr},
        ReadCase{R"(Left="4.5")", [](const TestMemo& m) { return m.Left() == 4.5; }, nullptr},
        ReadCase{R"(ShowHint="True" ParentFont="1")",
                 [](const TestMemo& m) { return m.ShowHint && m.ParentFont(); }, nullptr},
        ReadCase{
            R"(l="7" w="8" h="9.5")",
            [](const TestMemo& m) { return m.Left() == 7 && m.Width() == 8 && m.Height() == 9.5; },
            nullptr},
        ReadCase{"u=\"\xE5\x8D\x95&#13;&#10;x\"",
                 [](const TestMemo& m) {
                     // The CRLF entity pair inside the value splits it into two lines.
                     return m.Lines.Lines() == QStringList({QString::fromUtf8("单"), "x"});
                 },
                 nullptr},
        ReadCase{"x=\"\xB5\xA5\"",
                 [](const TestMemo& m) { return m.Lines.Text() == QString::fromUtf8("单\r\n"); },
                 nullptr},
        ReadCase{R"(Text="a&#13;&#10;b")", [](const TestMemo& m) { return m.Lines.Count() == 2; },
                 nullptr},
        ReadCase{R"(NoSuchProperty="1" Font.NoSuch="2" Name="Other" Memo.Text="x")",
                 [](const TestMemo& m) { return m.Name() == "Other" && m.Lines.Count() == 0; },
                 nullptr},
        ReadCase{R"(HAlign="7")", [](const TestMemo& m) { return m.HAlign == 0; },
                 "Invalid property value \"7\""},
        ReadCase{R"(HAlign="-1")", [](const TestMemo& m) { return m.HAlign == 0; },
                 "Invalid property value"},
        ReadCase{R"(VAlign="vaMiddle")", [](const TestMemo& m) { return m.VAlign == 0; },
                 "Invalid property value"},
        ReadCase{R"(Left="1e999")", [](const TestMemo& m) { return m.Left() == 1; },
                 "not a valid floating point value"},
        ReadCase{R"(Left="nan")", [](const TestMemo& m) { return m.Left() == 1; },
                 "not a valid floating point value"},
        ReadCase{R"(l="inf")", [](const TestMemo& m) { return m.Left() == 1; },
                 "not a valid floating point value"},
        ReadCase{R"(Font.Height="big")",
                 [](const TestMemo& m) { return m.Font()->Height() == -13; },
                 "not a valid integer value"},
        ReadCase{R"(Restrictions="64")", [](const TestMemo& m) { return m.Restrictions() == 0; },
                 "Invalid property value"},
        ReadCase{R"(Text="&#x41;")", [](const TestMemo& m) { return m.Lines.Count() == 0; },
                 "'x41' is not a valid integer value"}));

// ---- PropData --------------------------------------------------------------------------------

TEST_F(Serializer, PicturesTravelInPrefixedPropDataAndDamagedDataIsReported) {
    auto* memo = new TestMemo(new TestBand(new TestPage(report)));
    memo->SetName("Memo1");
    memo->Picture.Data = QByteArray("\x00\x01\xFF", 3);
    TbwkXMLSerializer writer;
    // The picture is not written as plain text; it goes out as a Picture.PropData attribute
    // holding its encoded bytes as uppercase hexadecimal.
    const QByteArray text = writer.ObjToXML(memo);
    EXPECT_TRUE(text.contains(" Picture.PropData=\"0444617461"
                              "0A03000000"
                              "0001FF\""))
        << text.constData();

    // Each case gives the hex to read, the picture data expected afterwards, and a fragment of the
    // one error line, or none.
    struct Case {
        QByteArray propData;
        QByteArray expected;
        const char* error;
    } cases[] = {
        {"0444617461"
         "0A03000000"
         "0001FF",
         QByteArray("\x00\x01\xFF", 3), nullptr},
        // The length runs past the data: an error line, the picture stays as it was.
        {"0444617461"
         "0AFF000000"
         "0001FF",
         "old", "PropData runs past the end of its data"},
        // Truncated hexadecimal: reported; the whole bytes before it are still read.
        {"0444617461"
         "0A01000000"
         "41F",
         "A", "invalid hexadecimal data"},
        // An unknown encoded name ends the data: what follows it would be lost by a save.
        {"03466F6F"
         "0A01000000"
         "41",
         "old", "Memo1.Picture.PropData: unknown property \"Foo\""},
        // A value of another type than the property's.
        {"0444617461"
         "0641",
         "old", "Memo1.Picture.PropData: Invalid PropData value"},
    };
    // Every case starts from "old" and appends Left="3". A damaged PropData must cost only its own
    // attribute and never the ones after it.
    for (const Case& c : cases) {
        memo->Picture.Data = "old";
        // A fresh reader per case, so Errors holds only that case's lines.
        TbwkXMLSerializer reader;
        reader.XMLToObj("Picture.PropData=\"" + c.propData + "\" Left=\"3\"", memo);
        EXPECT_EQ(memo->Picture.Data, c.expected) << c.propData.constData();
        EXPECT_EQ(memo->Left(), 3);
        if (c.error) {
            ASSERT_EQ(reader.Errors().size(), 1) << c.propData.constData();
            EXPECT_TRUE(reader.Errors().first().contains(c.error))
                << reader.Errors().first().toStdString();
        } else {
            EXPECT_TRUE(reader.Errors().isEmpty()) << reader.Errors().join('\n').toStdString();
        }
    }
}

TEST_F(Serializer, DialogComponentsKeepTheirPositionAsEncodedIntegers) {
    // A dialog component keeps its position in PropData rather than as the Left and Top attributes
    // a memo uses.
    TbwkDialogComponent dc;
    dc.SetBounds(60.4, 300.5, 28, 28);
    TbwkXMLSerializer writer;
    const QByteArray text = writer.ObjToXML(&dc);
    // pLeft as an 8-bit value 60, pTop as a 16-bit value 300 (halves round to even).
    EXPECT_TRUE(text.endsWith(" PropData=\"05704C656674023C"
                              "0470546F70032C01\""))
        << text.constData();
    TbwkDialogComponent back;
    TbwkXMLSerializer reader;
    // Reading the text back restores Left 60 and Top 300 from the encoded integers; the fraction
    // dropped on saving is gone for good.
    reader.XMLToObj(text, &back);
    EXPECT_EQ(back.Left(), 60);
    EXPECT_EQ(back.Top(), 300);
}

// ---- whole templates with bad content ----------------------------------------------------------

TEST_F(Serializer, UnknownAndMisplacedClassesSkipTheirSubtreeOnly) {
    // Four subtrees are misplaced or unknown: the unknown band X1 with its memo, a page inside a
    // band, a report inside a page, and a memo straight on the report along with its child. Each
    // is skipped whole, while Band1, Memo1 and Page2 still load.
    const QByteArray xml = templateOf(
        R"(<TbwkTestPage Name="Page1">)"
        R"(<TbwkNoSuchBand Name="X1"><TbwkTestMemoView Name="Lost1"/></TbwkNoSuchBand>)"
        R"(<TbwkTestMasterData Name="Band1"><TbwkTestMemoView Name="Memo1"/>)"
        R"(<TbwkTestPage Name="Inner"/></TbwkTestMasterData>)"
        R"(<TbwkTestReport Name="Nested"/></TbwkTestPage>)"
        R"(<TbwkTestMemoView Name="OnReport"><TbwkTestMemoView Name="Lost2"/></TbwkTestMemoView>)"
        R"(<TbwkTestPage Name="Page2"/>)");
    const QStringList errors = load(*report, xml);
    EXPECT_EQ(
        treeOf(*report),
        QStringList({"TbwkTestReport ", "  TbwkTestPage Page1", "    TbwkTestMasterData Band1",
                     "      TbwkTestMemoView Memo1", "  TbwkTestPage Page2"}));
    // One line per skipped subtree; the checks below spell out two of them.
    ASSERT_EQ(errors.size(), 4) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.contains(Resources().Get("xrCantFindClass") + " TbwkNoSuchBand"));
    EXPECT_TRUE(errors.contains("TbwkTestPage Inner cannot stand under TbwkTestMasterData; it was "
                                "skipped with its contents"));
    // The same list is also kept on the report for callers that never see the load's return value.
    EXPECT_EQ(report->Errors, errors); // handed to the report too
}

// Names clash regardless of letter case: MEMO1 collides with Memo1. The second object is still
// created, under a generated name, and the first keeps its Left of 1. The unnamed band also
// receives a generated name.
TEST_F(Serializer, DuplicateNamesInOneFileMakeASecondObject) {
    const QByteArray xml = templateOf(R"(<TbwkTestPage Name="Page1"><TbwkTestMasterData>)"
                                      R"(<TbwkTestMemoView Name="Memo1" Left="1"/>)"
                                      R"(<TbwkTestMemoView Name="MEMO1" Left="2"/>)"
                                      R"(</TbwkTestMasterData></TbwkTestPage>)");
    const QStringList errors = load(*report, xml);
    EXPECT_EQ(errors, QStringList({"A component named MEMO1 already exists"}));
    // mid(2) drops the root and page lines, leaving the band and its memos.
    EXPECT_EQ(treeOf(*report).mid(2),
              QStringList({"    TbwkTestMasterData TestMasterData1", "      TbwkTestMemoView Memo1",
                           "      TbwkTestMemoView TestMemo1"}));
    EXPECT_EQ(report->FindObject("Memo1")->Left(), 1);
    EXPECT_EQ(report->FindObject("TestMemo1")->Left(), 2);

    // The same without a report, where nothing owns the objects.
    TestBand band;
    // Without a report, the clash is still found between siblings, and "m" is renamed the same
    // way.
    const QStringList looseErrors =
        load(band, "<?xml version=\"1.0\"?><TbwkTestMasterData><TbwkTestMemoView Name=\"M\"/>"
                   "<TbwkTestMemoView Name=\"m\"/></TbwkTestMasterData>");
    EXPECT_EQ(looseErrors, QStringList({"A component named m already exists"}));
    EXPECT_EQ(treeOf(band).mid(1),
              QStringList({"  TbwkTestMemoView M", "  TbwkTestMemoView TestMemo1"}));
}

TEST_F(Serializer, ReferencesResolveAfterTheWholeTreeAndFailuresAreReported) {
    // References resolve only after the whole tree is built, so Band1 can name Band2, which comes
    // later. Band2's Child back to Band1 would close a cycle and is refused. Band3's "Nowhere" and
    // "nil" leave both references empty without a message, so the remaining "Invalid property
    // value" comes from Band4 naming a page as its child.
    const QByteArray xml =
        templateOf(R"(<TbwkTestPage Name="Page1">)"
                   R"(<TbwkTestMasterData Name="Band1" Child="Band2" DataSet="bwkDBDataset1"/>)"
                   R"(<TbwkTestMasterData Name="Band2" Child="Band1"/>)"
                   R"(<TbwkTestMasterData Name="Band3" Child="Nowhere" DataSet="nil"/>)"
                   R"(<TbwkTestMasterData Name="Band4" Child="Page1"/></TbwkTestPage>)");
    const QStringList errors = load(*report, xml);
    auto* band1 = static_cast<TestBand*>(report->FindObject("Band1"));
    auto* band2 = static_cast<TestBand*>(report->FindObject("Band2"));
    EXPECT_EQ(band1->Child.get(), band2);     // a reference forward in the file
    EXPECT_EQ(band1->DataSet.get(), dataset); // through the report's owner
    EXPECT_EQ(band2->Child.get(), nullptr);   // would close a cycle
    // A name that resolves to nothing leaves the reference unset without a message.
    EXPECT_EQ(errors,
              QStringList({"Circular child reference is not allowed", "Invalid property value"}));
}

TEST_F(Serializer, BrokenDocumentsBecomeOneErrorLine) {
    // Each input yields exactly the single line "Invalid file format": text that is not XML, an
    // unclosed element, a few binary bytes, and empty input. Each one goes into a fresh report.
    for (const QByteArray& bytes :
         {QByteArray("not xml at all"), templateOf("<TbwkTestPage Name=\"P\">"),
          QByteArray("\x1F\x8B\x08\x00", 4), QByteArray()}) {
        TestReport target(&window);
        const QStringList errors = load(target, bytes);
        EXPECT_EQ(errors, QStringList({"Invalid file format"})) << bytes.constData();
    }
}

TEST_F(Serializer, StringsFollowTheHeaderEncodingAndTextIsAlwaysUtf8) {
    const QByteArray utf8 = QString::fromUtf8("单位名称").toUtf8();
    const QByteArray body = R"(<TbwkTestPage Name="Page1"><TbwkTestMasterData Name="Band1">)"
                            R"(<TbwkTestMemoView Name="Memo1" DataField=")" +
                            utf8 + R"(" Text=")" + utf8 +
                            R"("/></TbwkTestMasterData></TbwkTestPage></TbwkTestReport>)";
    // With a UTF-8 header, both the string property and the text are read as UTF-8.
    const QByteArray modern =
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><TbwkTestReport>" + body;
    EXPECT_TRUE(load(*report, modern).isEmpty());
    auto* memo = static_cast<TestMemo*>(report->FindObject("Memo1"));
    EXPECT_EQ(memo->DataField, QString::fromUtf8("单位名称"));
    EXPECT_EQ(memo->Lines.Strings(0), QString::fromUtf8("单位名称"));

    // Saved again, the string is code page 936 and the text stays UTF-8.
    const QByteArray saved = bw::test::savedBytes(*report);
    // Saving writes the string property in code page 936 whatever the input was, and the text as
    // UTF-8.
    EXPECT_TRUE(saved.contains("DataField=\"" + kUnitName + '"'));
    EXPECT_TRUE(saved.contains("Text=\"" + utf8 + '"'));
}

// ---- inherited templates ---------------------------------------------------------------------

TEST_F(Serializer, InheritedElementsMatchAncestorObjectsByName) {
    auto* page = new TestPage(report);
    page->SetName("Page1");
    auto* band = new TestBand(page);
    band->SetName("Band1");
    auto* kept = new TestMemo(band);
    kept->SetName("Memo1");
    kept->SetLeft(10);
    // Marking the objects as coming from an ancestor makes the default save write them as
    // "inherited" elements, without class names.
    for (TbwkComponent* c : QList<TbwkComponent*>{page, band, kept})
        c->SetState(bw::Component::csAncestor, true);

    // Saved with ancestor objects as "inherited" (unless class names are asked for).
    const QByteArray xml = bw::test::savedBytes(*report);
    EXPECT_TRUE(xml.contains("<inherited Name=\"Memo1\""));
    QBuffer named;
    named.open(QIODevice::WriteOnly);
    // The ClassNames option makes ancestor objects appear under their real class names.
    report->SaveToStream(named, TbwkSaveOption::Children | TbwkSaveOption::ClassNames);
    EXPECT_TRUE(named.data().contains("<TbwkTestMemoView Name=\"Memo1\""));

    // Inherited elements are matched by name against the existing objects. "Gone" matches nothing
    // and is dropped without an error line, and Memo2 is a new object created under Band1.
    const QStringList errors =
        load(*report,
             templateOf(R"(<inherited Name="Page1"><inherited Name="Band1">)"
                        R"(<inherited Name="Memo1" Left="25"/><inherited Name="Gone"/>)"
                        R"(<TbwkTestMemoView Name="Memo2" Left="3"/></inherited></inherited>)"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString(); // "Gone" is skipped
    // The existing memo is updated in place, not recreated, so the pointer is unchanged.
    EXPECT_EQ(report->FindObject("Memo1"), kept);
    EXPECT_EQ(kept->Left(), 25);
    EXPECT_EQ(report->FindObject("Memo2")->Parent(), band);
}

TEST_F(Serializer, WithAnAncestorOnlyDifferencesAreWritten) {
    TestReport ancestorReport;
    auto* ancestorPage = new TestPage(&ancestorReport);
    ancestorPage->SetName("Page1");
    auto* ancestorBand = new TestBand(ancestorPage);
    ancestorBand->SetName("Band1");
    ancestorBand->SetBounds(0, 10, 300, 40);
    ancestorBand->DataSet = dataset;
    ancestorBand->Columns = 2;

    auto* page = new TestPage(report);
    page->SetName("Page1");
    auto* band = new TestBand(page);
    band->SetName("Band1");
    // Top differs from the ancestor by only 1e-7, and no Top is written, so nearly equal numbers
    // count as equal. Height (50 against 40), the cleared DataSet (written as "nil") and the new
    // DataSetName are written, while the equal Left, Width and Columns are left out.
    band->SetBounds(0, 10.0000001, 300, 50);
    band->Columns = 2;
    band->DataSetName = "x";

    TbwkXMLSerializer serializer;
    serializer.Owner = report;
    // The lookup maps a name to the object of the same name in the ancestor report.
    serializer.AncestorLookup = [&](const QString& name) {
        return ancestorReport.FindObject(name);
    };
    EXPECT_EQ(serializer.ObjToXML(band, {}, ancestorBand),
              R"( Height="50" DataSet="nil" DataSetName="x")");
}

// ---- single objects --------------------------------------------------------------------------

TEST_F(Serializer, SingleObjectStringsRoundTrip) {
    auto* band = new TestBand(new TestPage(report));
    band->SetName("Band1");
    auto* memo = new TestMemo(band);
    memo->SetName("Memo1");
    memo->SetBounds(1, 2, 3, 4);
    memo->DataSet = dataset;
    memo->Lines.SetText("a\r\nb");

    TbwkXMLSerializer writer;
    // The single-object form is the class name followed by the attribute text, without element
    // markup.
    const QByteArray text = writer.WriteComponentStr(memo);
    EXPECT_TRUE(text.startsWith("TbwkTestMemoView Left=\"1\" Top=\"2\""));

    TbwkXMLSerializer reader;
    reader.Owner = report;
    // Blanks around the string are tolerated. The new object is created under band, its reference
    // resolves through the report's owner, and its loaded hook runs once.
    TbwkComponent* made = reader.ReadComponentStr(band, "  " + text + " ");
    ASSERT_NE(made, nullptr);
    auto* copy = static_cast<TestMemo*>(made);
    EXPECT_EQ(copy->Parent(), band);
    EXPECT_EQ(copy->Height(), 4);
    EXPECT_EQ(copy->DataSet.get(), dataset);
    // Reading the text back ends each line with a CRLF, the last one included.
    EXPECT_EQ(copy->Lines.Text(), "a\r\nb\r\n");
    EXPECT_EQ(copy->loadedCalls, 1);

    // An all-blank string yields no object and no error line. An unknown class yields no object
    // plus one line, which is the only line the reader holds.
    EXPECT_EQ(reader.ReadComponentStr(band, "   "), nullptr);
    EXPECT_EQ(reader.ReadComponentStr(band, "TbwkNoSuch Left=\"1\""), nullptr);
    EXPECT_EQ(reader.Errors(), QStringList({Resources().Get("xrCantFindClass") + " TbwkNoSuch"}));
}

TEST_F(Serializer, VariantsAndPendingReferencesOfNonComponents) {
    TestShape shape;
    shape.Value = 4.5;
    TbwkXMLSerializer writer;
    // Variant properties are written even when empty, unlike the defaulted attributes other
    // classes skip.
    EXPECT_TRUE(writer.ObjToXML(&shape).endsWith(" Value=\"4.5\""));
    shape.Value = QVariant();
    EXPECT_TRUE(writer.ObjToXML(&shape).endsWith(" Value=\"\"")); // variants always

    auto* band = new TestBand(new TestPage(report));
    TbwkXMLSerializer reader;
    reader.Owner = report;
    // XMLToObj on its own only queues the DataSet reference by name, and CopyFixups hands over a
    // copy of that queue.
    reader.XMLToObj("DataSet=\"bwkDBDataset1\"", band);
    QList<TbwkXMLSerializer::PendingRef> copied;
    reader.CopyFixups(copied);
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied.first().Name, "bwkDBDataset1");
    // ReadPersistentStr resolves everything pending together with its own batch, so the earlier
    // DataSet is set now as well.
    reader.ReadPersistentStr(report, band, "Columns=\"4\"");
    EXPECT_EQ(band->DataSet.get(), dataset); // resolved with the next batch
    EXPECT_EQ(band->Columns, 4);
}

TEST_F(Serializer, PendingReferencesOfFreedObjectsAreDropped) {
    auto* band = new TestBand(new TestPage(report));
    TbwkXMLSerializer reader;
    reader.Owner = report;
    // The band is freed while its reference is still pending.
    reader.XMLToObj("DataSet=\"bwkDBDataset1\"", band);
    delete band;
    reader.ReadPersistentStr(report, report, ""); // resolves: nothing to touch any more
    EXPECT_TRUE(reader.Errors().isEmpty());
}

TEST(SerializerNames, ABadNameCostsOneLineNotTheTemplate) {
    registerTestClasses();
    // A report of its own, outside the fixture, so no window and no dataset take part.
    auto report = std::make_unique<TestReport>();
    // The rejected name "P&#x41;" costs one error line. The page's band and the following page
    // still load, and the loading flag is cleared afterwards.
    const QStringList errors =
        load(*report, templateOf(R"(<TbwkTestPage Name="P&#x41;"><TbwkTestMasterData Name="B1"/>)"
                                 R"(</TbwkTestPage><TbwkTestPage Name="Page2"/>)"));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(report->FindObject("B1"));
    EXPECT_TRUE(report->FindObject("Page2"));
    EXPECT_FALSE(report->BeingLoaded);
}
