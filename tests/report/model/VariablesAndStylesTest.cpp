// Variables with categories, keyed arrays, style sets and style sheets, and their files.
#include "ReportDocumentSupport.h"

#include "report/model/TbwkStyles.h"
#include "report/model/TbwkVariables.h"

#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <QBuffer>

using namespace bw::report;
using namespace bw::report::test;

namespace {

// Appends one variable per name. A name that begins with a space is stored as given, and the list
// treats it as a category heading.
void fill(TbwkVariables& vars, const QStringList& names) {
    for (const QString& name : names)
        vars.Add()->Name = name;
}

// Returns every item's name in order, category entries included with their leading space.
QStringList names(const TbwkVariables& vars) {
    QStringList list;
    for (int i = 0; i < vars.Count(); ++i)
        list << vars.Items(i)->Name;
    return list;
}

} // namespace

TEST(Variables, CategoriesGroupTheVariablesThatFollowThem) {
    TbwkVariables vars;
    fill(vars, {"Loose", " Totals", "Sum1", "Sum2", " Other", "X"});
    QStringList list{"keep"};
    // With false, the list keeps "keep" and the categories are appended to it; the default call
    // clears the list first. Categories are given without their leading space.
    vars.GetCategoriesList(list, false);
    EXPECT_EQ(list, QStringList({"keep", "Totals", "Other"}));
    vars.GetCategoriesList(list);
    EXPECT_EQ(list, QStringList({"Totals", "Other"}));

    struct Case {
        QString category;
        QStringList expected;
    };
    // Category lookup ignores case, so "other" finds Other. The empty category yields the
    // variables before the first heading, and an unknown category yields an empty list.
    for (const Case& c : {Case{"Totals", {"Sum1", "Sum2"}}, Case{"other", {"X"}},
                          Case{"", {"Loose"}}, Case{"None", {}}}) {
        vars.GetVariablesList(c.category, list);
        EXPECT_EQ(list, c.expected) << c.category.toStdString();
    }

    // Names compare ignoring case: "x" finds X under Other, so only X's value becomes 5 even
    // though Totals was named.
    vars.AddVariable("Totals", "Sum3", 3); // at the end of its category
    vars.AddVariable("Other", "Y", 4);     // the last block: appended
    vars.AddVariable("Totals", "x", 5);    // exists elsewhere: only the value
    vars.AddVariable("Missing", "Z", 6);   // no such category: nothing
    EXPECT_EQ(names(vars),
              QStringList({"Loose", " Totals", "Sum1", "Sum2", "Sum3", " Other", "X", "Y"}));
    EXPECT_EQ(vars.Variable("X").toInt(), 5);

    // Removing the category also removes Sum1 to Sum3 beneath it. DeleteVariable("x") then matches
    // X ignoring case.
    vars.DeleteCategory("Totals");
    EXPECT_EQ(names(vars), QStringList({"Loose", " Other", "X", "Y"}));
    vars.DeleteVariable("x");
    EXPECT_EQ(names(vars), QStringList({"Loose", " Other", "Y"}));
}

TEST(Variables, UnknownNamesReadNullAndWritesAppend) {
    TbwkVariables vars;
    EXPECT_FALSE(vars.Variable("Nope").isValid());
    EXPECT_EQ(vars.IndexOf("Nope"), -1);
    // The second write finds the same item ignoring case. It overwrites the value and keeps the
    // first spelling, so Count stays 1.
    vars.SetVariable("Nope", "v");
    vars.SetVariable("NOPE", "w");
    ASSERT_EQ(vars.Count(), 1);
    EXPECT_EQ(vars.Items(0)->Name, "Nope");
    EXPECT_EQ(vars.Variable("nope").toString(), "w");

    // The integer key 7 is found under the text "7" at index 0, and an unset key reads as an
    // invalid QVariant.
    TbwkArray array;
    array.SetItem(7, "seven");
    EXPECT_EQ(array.IndexOfKey("7"), 0);
    EXPECT_EQ(array.Item(7).toString(), "seven");
    EXPECT_FALSE(array.Item(8).isValid());

    // GlobalVariables is shared by every test, so it is cleared at the end and later tests start
    // empty.
    GlobalVariables().SetVariable("G", 1);
    EXPECT_EQ(GlobalVariables().Variable("g").toInt(), 1);
    GlobalVariables().Clear();
}

TEST(Variables, FilesRoundTripAndOtherRootsGiveNothing) {
    bw::test::TempDir dir;
    TbwkVariables vars;
    fill(vars, {" 分类", "名称"});
    // The value mixes brackets, an ampersand, quotes, CR LF and a non-ASCII name, all of which
    // must survive the XML file unchanged.
    vars.SetVariable("名称", "[a] & \"b\"\r\nline 2");
    vars.SaveToFile(dir.file("v.xml"));
    EXPECT_TRUE(dir.read("v.xml").contains("<variables>"));

    TbwkVariables back;
    back.LoadFromFile(dir.file("v.xml"));
    EXPECT_EQ(names(back), names(vars));
    EXPECT_EQ(back.Variable("名称").toString(), "[a] & \"b\"\r\nline 2");

    // A document whose root is not variables loads as an empty list without an error.
    bw::test::loadBytes(back,
                        "<?xml version=\"1.0\"?><style><item Name=\"A\" Value=\"1\"/></style>");
    EXPECT_EQ(back.Count(), 0);
    // Element names compare ignoring case; other children are skipped.
    bw::test::loadBytes(back, "<?xml version=\"1.0\"?><Variables><ITEM Name=\"A\" Value=\"1\"/>"
                              "<other Name=\"B\"/></Variables>");
    EXPECT_EQ(names(back), QStringList({"A"}));
    // Malformed XML throws and leaves the list empty, even though "A" was loaded before. A missing
    // file throws the narrower FileError.
    EXPECT_THROW(bw::test::loadBytes(back, "not xml"), bw::Exception);
    EXPECT_EQ(back.Count(), 0);
    EXPECT_THROW(back.LoadFromFile(dir.file("missing.xml")), bw::FileError);
}

// Style names must be unique within their set, ignoring case.
TEST(Styles, NamesAreUniqueInTheirSet) {
    TbwkStyles set;
    TbwkStyleItem* a = set.Add();
    a->SetName("Title");
    TbwkStyleItem* b = set.Add();
    try {
        b->SetName("TITLE");
        FAIL() << "duplicate accepted";
    } catch (const bw::Exception& e) {
        EXPECT_EQ(e.message(), "Duplicate name");
    }
    // Renaming an item to its own name in another case is allowed, because only the other items
    // are compared.
    a->SetName("title"); // itself: fine
    // The generated names here are Style1 for b and then Style2 for the third item.
    b->CreateUniqueName();
    EXPECT_EQ(b->Name(), "Style1");
    set.Add()->CreateUniqueName();
    EXPECT_EQ(set.Items(2)->Name(), "Style2");
    // Find ignores case and returns nullptr when nothing matches.
    EXPECT_EQ(set.Find("STYLE2"), set.Items(2));
    EXPECT_EQ(set.Find("none"), nullptr);
    QStringList list;
    set.GetList(list);
    EXPECT_EQ(list, QStringList({"title", "Style1", "Style2"}));
}

TEST(Styles, FilesRoundTripAndOtherRootsLeaveThemEmpty) {
    bw::test::TempDir dir;
    TbwkStyleSheet sheet;
    TbwkStyles* first = sheet.Add();
    first->Name = "蓝色";
    TbwkStyleItem* s = first->Add();
    s->SetName("标题");
    s->Color = 0xFF0000;
    s->Font()->SetName("Times New Roman");
    // Bold together with Italic reads back as 3 through Style() after loading.
    s->Font()->SetStyle(TbwkFont::fsBold | TbwkFont::fsItalic);
    sheet.Add()->Name = "Empty";
    // The sheet writes all of its sets to one file, while a single set is saved on its own as a
    // .bws file.
    sheet.SaveToFile(dir.file("sheet.xml"));
    first->SaveToFile(dir.file("blue.bws"));

    TbwkStyles set;
    set.LoadFromFile(dir.file("blue.bws"));
    EXPECT_EQ(set.Name, "蓝色");
    ASSERT_EQ(set.Count(), 1);
    EXPECT_EQ(set.Items(0)->Name(), "标题");
    EXPECT_EQ(set.Items(0)->Color, 0xFF0000);
    EXPECT_EQ(set.Items(0)->Font()->Name(), "Times New Roman");
    EXPECT_EQ(set.Items(0)->Font()->Style(), 3);

    TbwkStyleSheet back;
    back.LoadFromFile(dir.file("sheet.xml"));
    QStringList list;
    back.GetList(list);
    EXPECT_EQ(list, QStringList({"蓝色", "Empty"}));
    EXPECT_EQ(back.Find("empty"), back.Items(1));
    EXPECT_EQ(back.Items(0)->Find("标题")->Font()->Name(), "Times New Roman");
    // Delete(0) removes the first set and leaves the Empty one.
    back.Delete(0);
    EXPECT_EQ(back.Count(), 1);

    // A style file read as a sheet, and a sheet read as a style set: both empty, no error.
    back.LoadFromFile(dir.file("blue.bws"));
    EXPECT_EQ(back.Count(), 0);
    set.LoadFromFile(dir.file("sheet.xml"));
    EXPECT_EQ(set.Count(), 0);
}

TEST(Styles, FramesOfStyleFilesSurviveALoadAndASave) {
    TbwkStyles set;
    // Frame properties travel as dotted attributes and are written back together in the order Typ,
    // then Width.
    bw::test::loadBytes(
        set, "<?xml version=\"1.0\"?><style Name=\"S\"><item Name=\"Boxed\" Color=\"255\" "
             "Frame.Typ=\"15\" Frame.Width=\"2\" Font.Size=\"12\"/></style>");
    ASSERT_EQ(set.Count(), 1);
    EXPECT_EQ(set.Items(0)->Frame().Typ, 15);
    EXPECT_EQ(set.Items(0)->Frame().Width(), 2);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    set.SaveToStream(buffer);
    EXPECT_TRUE(buffer.data().contains(R"(Frame.Typ="15" Frame.Width="2")"))
        << buffer.data().constData();

    // Inside a template too.
    TbwkReport report;
    // The set is copied into the report's styles, and the template round trip must keep the frame
    // and the font size.
    report.Styles().Assign(set);
    QBuffer templ;
    templ.open(QIODevice::ReadWrite);
    report.SaveToStream(templ);
    templ.seek(0);
    TbwkReport back;
    back.EngineOptions.NewSilentMode = simSilent;
    back.LoadFromStream(templ);
    ASSERT_EQ(back.Styles().Count(), 1);
    EXPECT_EQ(back.Styles().Items(0)->Frame().Typ, 15);
    EXPECT_EQ(back.Styles().Items(0)->Frame().Width(), 2);
    EXPECT_EQ(back.Styles().Items(0)->Font()->Size(), 12);
}

// Loading a set into the report's styles reapplies each memo's style by name, ignoring case,
// giving it the colour, font size and frame. A memo whose style is not in the set has its Style
// cleared.
TEST_F(ReportDocumentTest, LoadingAStyleSetReappliesOrClearsTextObjectStyles) {
    TbwkReport report;
    auto* page = new TestPage(&report);
    auto* styled = new TestStyledMemo(page);
    styled->Style = "Title";
    auto* orphan = new TestStyledMemo(page);
    orphan->Style = "Gone";

    TbwkStyles source;
    source.Name = "Set";
    TbwkStyleItem* title = source.Add();
    title->SetName("title");
    title->Color = 0x00FF00;
    title->Font()->SetSize(20);
    title->Frame().Typ = ftLeft | ftBottom;
    title->Frame().SetWidth(3);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    source.SaveToStream(buffer);
    buffer.seek(0);
    report.Styles().LoadFromStream(buffer);

    EXPECT_EQ(styled->Style, "Title");
    EXPECT_EQ(styled->Color, 0x00FF00);
    EXPECT_EQ(styled->Font()->Size(), 20);
    EXPECT_EQ(styled->Frame.Typ, ftLeft | ftBottom); // a style gives its frame too
    EXPECT_EQ(styled->Frame.Width(), 3);
    EXPECT_TRUE(orphan->Style.isEmpty());

    styled->Color = 0;
    // SetStyles copies the given set and reapplies it, so the colour reset to 0 comes back. A
    // nullptr empties the report's styles.
    report.SetStyles(&source);
    EXPECT_EQ(styled->Color, 0x00FF00);
    report.SetStyles(nullptr);
    EXPECT_EQ(report.Styles().Count(), 0);
}
