// The report component tree: ownership and parents, names, geometry and restrictions, font
// inheritance, alignment of views, clearing and destruction.
#include "ReportTestClasses.h"

#include "core/Error.h"
#include "core/Numbers.h"
#include "report/model/TbwkDialogComponent.h"
#include "report/persist/Resources.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace bw::report;
using namespace bw::report::test;

namespace {

// Members initialise in declaration order, so the report exists before the page and band that are
// made under it; the page and band belong to the tree and are freed with the report.
struct Tree : ::testing::Test {
    void SetUp() override { registerTestClasses(); }
    std::unique_ptr<TestReport> report = std::make_unique<TestReport>();
    TestPage* page = new TestPage(report.get());
    TestBand* band = new TestBand(page);

    // The memo belongs to its parent, so tests never delete what this returns.
    TestMemo* memo(TbwkComponent* parent, const QString& name) {
        auto* m = new TestMemo(parent);
        m->SetName(name);
        return m;
    }
};

// Collects names in list order so that tree order can be compared as a QStringList.
QStringList names(const QList<TbwkComponent*>& list) {
    QStringList out;
    for (const TbwkComponent* c : list)
        out << c->Name();
    return out;
}

} // namespace

TEST_F(Tree, OwnerIsTheReportAndParentIsTheCreatingObject) {
    TestMemo* m = memo(band, "Memo1");
    EXPECT_EQ(m->Owner(), report.get());
    EXPECT_EQ(m->Parent(), band);
    EXPECT_EQ(band->Objects().last(), m);
    EXPECT_EQ(m->Report(), report.get());
    EXPECT_EQ(m->Page(), page);
    // The report sits above every page, so it has no page of its own.
    EXPECT_EQ(report->Page(), nullptr);

    // Without a report the tree has no owner; the parent still frees its children.
    auto loose = std::make_unique<TestBand>();
    auto* child = new TestMemo(loose.get());
    EXPECT_EQ(child->Owner(), nullptr);
    // A Ref turns false once its object is freed, which shows that the parent deleted the child.
    bw::Ref<TestMemo> watch = child;
    loose.reset();
    EXPECT_FALSE(watch);

    // A non-report owner owns without making a parent.
    bw::Component window;
    auto* owned = new TestMemo(&window);
    EXPECT_EQ(owned->Owner(), &window);
    EXPECT_EQ(owned->Parent(), nullptr);
}

TEST_F(Tree, NameStemsAndUniqueNamesRefillGaps) {
    EXPECT_EQ(TestMemo().NameStem(), "TestMemo");
    EXPECT_EQ(TestShape().NameStem(), "TestShape");
    // The page's stem differs from its class name.
    EXPECT_EQ(page->NameStem(), "Page");

    memo(band, "TestMemo1");
    // Names compare without letter case, so this takes number 2; 1, 2 and 4 are used, leaving 3 as
    // the first gap.
    memo(band, "testmemo2");
    memo(band, "TestMemo4");
    auto* fresh = new TestMemo(band);
    fresh->CreateUniqueName();
    EXPECT_EQ(fresh->Name(), "TestMemo3");
    auto* next = new TestMemo(band);
    next->CreateUniqueName();
    // 4 is taken, so the next free number is 5.
    EXPECT_EQ(next->Name(), "TestMemo5");
}

TEST_F(Tree, FindObjectAndRenamingRules) {
    page->SetName("Page1");
    TestMemo* m9 = memo(band, "Memo9");
    TestMemo* m1 = memo(band, "Memo1");
    EXPECT_EQ(report->FindObject("memo9"), m9);
    EXPECT_EQ(page->FindObject("Page1"), nullptr); // never the object itself
    EXPECT_EQ(report->FindObject("nothing"), nullptr);

    m1->SetName("MEMO1"); // a change of letter case alone is ignored
    EXPECT_EQ(m1->Name(), "Memo1");
    // The duplicate check ignores letter case, and a refused rename keeps the old name.
    try {
        m1->SetName("memo9");
        FAIL() << "duplicate accepted";
    } catch (const bw::Exception& e) {
        EXPECT_EQ(e.message(), Resources().Get("prDupl"));
    }
    EXPECT_EQ(m1->Name(), "Memo1");
    // A name beginning with a digit is refused.
    EXPECT_THROW(m1->SetName("9x"), bw::Exception);

    // An object marked csAncestor cannot be renamed.
    m9->SetState(bw::Component::csAncestor, true);
    try {
        m9->SetName("Other");
        FAIL() << "ancestor renamed";
    } catch (const bw::Exception& e) {
        EXPECT_EQ(e.message(), "Could not rename Memo9, it was introduced in the ancestor report");
    }
    // Names are unique in the report even between objects of different parents.
    auto* band2 = new TestBand(page);
    EXPECT_THROW(band2->SetName("Memo1"), bw::Exception);
}

TEST_F(Tree, NamesFollowObjectsIntoAndOutOfTheReport) {
    // Named while outside any report (nothing owns them), then moved in with their parent.
    auto* looseBand = new TestBand();
    looseBand->SetName("Band7");
    auto* loose = new TestMemo(looseBand);
    loose->SetName("Memo5");
    auto* m1 = memo(band, "Memo1");
    // Moving the band into the page indexes the names of its whole subtree in the report.
    looseBand->SetParent(page);
    EXPECT_EQ(report->FindObject("memo5"), loose);
    EXPECT_THROW(m1->SetName("Memo5"), bw::Exception);
    EXPECT_THROW(m1->SetName("Band7"), bw::Exception);

    // Renaming frees the old name and indexes the new one.
    loose->SetName("Total");
    EXPECT_EQ(report->FindObject("memo5"), nullptr);
    EXPECT_EQ(report->FindObject("TOTAL"), loose);
    m1->SetName("Memo5");
    EXPECT_EQ(m1->Name(), "Memo5");

    // Two objects of one name (the second came in from outside): the first in tree order
    // answers, and the other is found once the first leaves.
    auto* twin = new TestMemo();
    twin->SetName("Total");
    twin->SetParent(band);
    EXPECT_EQ(report->FindObject("Total"), twin); // band comes before looseBand
    twin->SetParent(nullptr);
    EXPECT_EQ(report->FindObject("Total"), loose);
    delete twin;

    // Leaving the report (moved out, freed) frees the subtree's names.
    looseBand->SetParent(nullptr);
    EXPECT_EQ(report->FindObject("Total"), nullptr);
    // Band7 became free when looseBand left the report.
    m1->SetName("Band7");
    delete looseBand;
    auto* other = memo(band, "Other");
    // Freeing m1 releases Memo5 as well.
    delete m1;
    other->SetName("Band7");
    EXPECT_EQ(report->FindObject("band7"), other);
}

// Twelve memos take TestMemo1 to TestMemo12. Freeing the 12th and renaming the 3rd leaves gaps at
// 3 and 12, so the next names are 3, then 12, then 13. Freeing made[4] (TestMemo5) reopens 5.
TEST_F(Tree, UniqueNamesRefillNumbersFreedByRenamesAndRemovals) {
    std::vector<TestMemo*> made;
    for (int i = 0; i < 12; ++i) {
        made.push_back(new TestMemo(band));
        made.back()->CreateUniqueName();
    }
    EXPECT_EQ(made.back()->Name(), "TestMemo12");
    auto next = [&] {
        auto* m = new TestMemo(band);
        m->CreateUniqueName();
        return m->Name();
    };
    delete made[11]; // TestMemo12
    made[2]->SetName("Renamed");
    EXPECT_EQ(next(), "TestMemo3");
    EXPECT_EQ(next(), "TestMemo12");
    EXPECT_EQ(next(), "TestMemo13");
    delete made[4];
    EXPECT_EQ(next(), "TestMemo5");

    // The report's own name is taken too, yet stays free for its objects once it changes.
    report->SetName("TestMemo14");
    EXPECT_EQ(next(), "TestMemo15");
    report->SetName("Report");
    EXPECT_EQ(next(), "TestMemo14");

    // A named object may keep its own number.
    made[0]->CreateUniqueName();
    // Its current name already fits the pattern, so it keeps number 1 instead of taking a free
    // one.
    EXPECT_EQ(made[0]->Name(), "TestMemo1");
}

// Restrictions are checked only while InDesigner is set; outside the designer SetBounds always
// applies.
TEST_F(Tree, RestrictionsLimitTheDesignerOnly) {
    TestMemo* m = memo(band, "Memo1");
    m->SetBounds(10, 20, 30, 40);
    m->SetRestrictions(rfDontMove | rfDontSize);
    m->SetBounds(1, 2, 3, 4); // the engine may move it
    EXPECT_EQ(m->Left(), 1);
    EXPECT_EQ(m->Height(), 4);
    m->InDesigner = true;
    m->SetBounds(50, 60, 70, 80);
    EXPECT_EQ(m->Left(), 1);
    EXPECT_EQ(m->Top(), 2);
    EXPECT_EQ(m->Width(), 3);
    // With only rfDontSize set, the position moves to 50 while the width stays 3.
    m->SetRestrictions(rfDontSize);
    m->SetBounds(50, 60, 70, 80);
    EXPECT_EQ(m->Left(), 50);
    EXPECT_EQ(m->Width(), 3);
}

TEST_F(Tree, ChildrenFollowTheParentFontUntilTheyGetTheirOwn) {
    TestMemo* m = memo(band, "Memo1");
    TestMemo* inner = memo(m, "Memo2");
    // A new child follows its parent's font; the defaults are Arial, size 10, charset 1.
    EXPECT_TRUE(m->ParentFont());
    EXPECT_EQ(m->Font()->Name(), "Arial");
    EXPECT_EQ(m->Font()->Size(), 10);
    EXPECT_EQ(m->Font()->Charset(), 1);

    band->Font()->SetName("Tahoma");
    band->Font()->SetStyle(TbwkFont::fsBold);
    EXPECT_EQ(inner->Font()->Name(), "Tahoma"); // two levels down
    EXPECT_EQ(inner->Font()->Style(), TbwkFont::fsBold);
    // Changing an object's font in place clears its ParentFont flag.
    EXPECT_FALSE(band->ParentFont()); // its own font changed

    TbwkFont own;
    own.SetName("Courier New");
    // SetFont gives m its own font, and inner, which still follows its parent, inherits it from m.
    m->SetFont(own);
    EXPECT_FALSE(m->ParentFont());
    band->Font()->SetName("Arial");
    EXPECT_EQ(m->Font()->Name(), "Courier New");
    EXPECT_EQ(inner->Font()->Name(), "Courier New");
    // Turning ParentFont back on takes the band's current font, now Arial again.
    m->SetParentFont(true);
    EXPECT_EQ(m->Font()->Name(), "Arial");
    EXPECT_TRUE(m->ParentFont());
}

TEST_F(Tree, SetParentMovesAndRefusesCycles) {
    TestMemo* a = memo(band, "A");
    TestMemo* b = memo(a, "B");
    TestMemo* c = memo(band, "C");
    // Making an object its own parent, or the child of its own descendant, throws and leaves the
    // parent as it was.
    EXPECT_THROW(a->SetParent(a), bw::Exception);
    EXPECT_THROW(a->SetParent(b), bw::Exception);
    EXPECT_EQ(a->Parent(), band);
    c->SetParent(b);
    EXPECT_EQ(names(band->AllObjects()), QStringList({"A", "B", "C"}));
    // The report lists the page and band first, then depth-first order: A, its child B, then C
    // under B.
    EXPECT_EQ(names(report->AllObjects()).mid(2), QStringList({"A", "B", "C"}));
    b->SetParent(nullptr);
    EXPECT_EQ(names(band->AllObjects()), QStringList({"A"}));
    // Deleting b also frees c, which is b's child.
    delete b; // a detached subtree is freed from its top
}

TEST_F(Tree, AbsolutePositionsAndRealBounds) {
    band->SetBounds(5, 100, 300, 50);
    TestMemo* m = memo(band, "M");
    m->SetBounds(10, 7, 20, 30);
    // Absolute positions add the parents' offsets: left 5 + 10 = 15 and top 100 + 7 = 107.
    EXPECT_DOUBLE_EQ(m->AbsLeft(), 15);
    EXPECT_DOUBLE_EQ(m->AbsTop(), 107);
    EXPECT_EQ(m->GetRealBounds(), QRectF(15, 107, 20, 30));
    // AfterPrint restores the bounds saved by BeforePrint, undoing the change made while printing.
    m->BeforePrint();
    m->SetBounds(0, 0, 1, 1);
    m->AfterPrint();
    EXPECT_EQ(m->Left(), 10);
    EXPECT_EQ(m->Height(), 30);
}

TEST_F(Tree, ClearKeepsAncestorChildrenAndRefsOfFreedObjectsClear) {
    TestMemo* kept = memo(band, "Kept");
    TestMemo* keptChild = memo(kept, "KeptChild");
    TestMemo* gone = memo(band, "Gone");
    kept->SetState(bw::Component::csAncestor, true);
    bw::Ref<TestMemo> watchGone = gone, watchChild = keptChild;
    // Clear frees non-ancestor children; an ancestor child stays but loses its own children.
    band->Clear();
    EXPECT_FALSE(watchGone);
    EXPECT_FALSE(watchChild); // the ancestor object stays, cleared of its own children
    EXPECT_EQ(names(band->Objects()), QStringList({"Kept"}));
    // Three components remain: page, band and kept.
    EXPECT_EQ(report->ComponentCount(), 3); // page, band, kept

    bw::Ref<TestMemo> watchKept = kept;
    report.reset(); // everything goes, ancestor objects too
    EXPECT_FALSE(watchKept);
}

TEST_F(Tree, DialogComponentsKeepTheirSizeAndStayOutOfPreviews) {
    TbwkDialogComponent* dc = new TbwkDialogComponent(page);
    dc->SetBounds(1, 2, 100, 100);
    // A dialog component keeps a fixed 28 by 28 size, whatever SetBounds asks for.
    EXPECT_EQ(dc->Width(), 28);
    EXPECT_EQ(dc->Height(), 28);
    EXPECT_FALSE(dc->BehaviourFlags() & csoPreviewVisible);
    EXPECT_TRUE(band->BehaviourFlags() & csoPreviewVisible);
    auto wrapped = std::make_unique<bw::Component>();
    bw::Ref<bw::Component> watch = wrapped.get();
    // The dialog component takes ownership of the wrapped component and frees it when deleted.
    dc->SetWrappedComponent(std::move(wrapped));
    delete dc;
    EXPECT_FALSE(watch);
}

// DesignCreate sets InDesigner on the new object and places it under the given parent.
TEST_F(Tree, DesignCreateMarksTheObjectBeforeItsSetUp) {
    TbwkComponent* made = TbwkComponent::DesignCreate(TestMemo::staticClassInfo(), band, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->InDesigner);
    EXPECT_EQ(made->Parent(), band);
}

// ---- AlignChildren ---------------------------------------------------------------------------

namespace {
// One align scenario: a label for failure messages, the children's inputs, and the bounds expected
// after aligning.
struct AlignCase {
    const char* what;
    // left, top, width, height, align of each child in Objects order
    std::vector<std::array<double, 5>> children;
    std::vector<std::array<double, 4>> expected; // left, top, width, height
};
} // namespace

class AlignChildrenTest : public ::testing::TestWithParam<AlignCase> {};

// Each case builds a 400 by 100 band, adds memos in the given order, runs AlignChildren, and
// checks every child's bounds by index.
TEST_P(AlignChildrenTest, PlacesViews) {
    registerTestClasses();
    TestBand band;
    band.SetBounds(0, 0, 400, 100);
    for (const auto& c : GetParam().children) {
        auto* m = new TestMemo(&band);
        m->SetBounds(c[0], c[1], c[2], c[3]);
        m->Align = int(c[4]);
    }
    band.AlignChildren();
    ASSERT_EQ(band.Objects().size(), qsizetype(GetParam().expected.size()));
    for (size_t i = 0; i < GetParam().expected.size(); ++i) {
        const auto& e = GetParam().expected[i];
        const TbwkComponent* m = band.Objects().at(qsizetype(i));
        EXPECT_DOUBLE_EQ(m->Left(), e[0]) << GetParam().what << " child " << i;
        EXPECT_DOUBLE_EQ(m->Top(), e[1]) << GetParam().what << " child " << i;
        EXPECT_DOUBLE_EQ(m->Width(), e[2]) << GetParam().what << " child " << i;
        EXPECT_DOUBLE_EQ(m->Height(), e[3]) << GetParam().what << " child " << i;
    }
}

// Left packing works in order of left position: the child at 10 moves to 0; the child at 30 stays
// at 30, the right edge of its left neighbour; the child at 50 moves to 30 + 40 = 70. Right
// packing works from the right edge: 400 - 30 = 370, then 370 - 20 = 350. Centre gives (400 - 100)
// / 2 = 150, bottom gives 100 - 30 = 70, and client fills the band. With negative positions, the
// baLeft child moves to the right edge of the child at -5, which is 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignChildrenTest,
    ::testing::Values(
        AlignCase{"left packs in position order",
                  {{50, 0, 20, 10, baLeft}, {10, 0, 30, 10, baLeft}, {30, 5, 40, 10, baLeft}},
                  {{70, 0, 20, 10}, {0, 0, 30, 10}, {30, 5, 40, 10}}},
        AlignCase{"left ignores views that do not overlap vertically",
                  {{5, 0, 20, 10, baNone}, {50, 10, 30, 10, baLeft}},
                  {{5, 0, 20, 10}, {0, 10, 30, 10}}},
        AlignCase{"negative positions order numerically",
                  {{-5, 0, 10, 10, baNone}, {-20, 0, 10, 10, baNone}, {30, 0, 10, 10, baLeft}},
                  {{-5, 0, 10, 10}, {-20, 0, 10, 10}, {5, 0, 10, 10}}},
        AlignCase{"width stretches to the right edge without neighbour",
                  {{100, 0, 20, 10, baWidth}},
                  {{0, 0, 400, 10}}},
        AlignCase{"width stops at its right neighbour",
                  {{100, 0, 20, 10, baWidth}, {300, 0, 50, 10, baNone}},
                  {{0, 0, 300, 10}, {300, 0, 50, 10}}},
        AlignCase{"right packs against the edge and each other",
                  {{10, 0, 20, 10, baRight}, {50, 0, 30, 10, baRight}},
                  {{350, 0, 20, 10}, {370, 0, 30, 10}}},
        AlignCase{"centre, bottom and client",
                  {{0, 0, 100, 10, baCenter}, {0, 0, 10, 30, baBottom}, {5, 5, 1, 1, baClient}},
                  {{150, 0, 100, 10}, {0, 70, 10, 30}, {0, 0, 400, 100}}}));

TEST(AlignChildren, OnlyViewsTakePart) {
    registerTestClasses();
    TestPage page;
    page.SetBounds(0, 0, 400, 100);
    // The band overlaps the view vertically, yet the view still packs to 0.
    auto* band = new TestBand(&page); // not a view: neither placed nor a neighbour
    band->SetBounds(0, 0, 50, 10);
    auto* view = new TestShape(&page);
    view->SetBounds(100, 0, 10, 10);
    view->Align = baLeft;
    page.AlignChildren();
    EXPECT_EQ(band->Left(), 0);
    EXPECT_EQ(view->Left(), 0);
}

// ---- GetDiff ---------------------------------------------------------------------------------

TEST_F(Tree, GetDiffListsWhatDiffersFromTheTemplateObject) {
    // GetDiff lists, as XML-style attributes, the properties in which the object differs from the
    // object passed in.
    TestMemo* original = memo(band, "Memo1");
    original->SetBounds(10, 20, 30, 40);
    original->Font()->SetName("Arial");
    auto* copy = new TestMemo(band);
    // A left that differs by 0.00005 is not listed; only the changed top is.
    copy->SetBounds(10.00005, 25, 30, 40);
    EXPECT_EQ(copy->GetDiff(original), " t=\"25\"");
    // With AutoWidth on, a changed width is not listed.
    copy->AutoWidth = true;
    copy->SetWidth(99);
    EXPECT_EQ(copy->GetDiff(original), " t=\"25\"");

    TbwkFont font;
    font.SetName("Tahoma");
    font.SetStyle(TbwkFont::fsBold | TbwkFont::fsItalic);
    copy->SetFont(font);
    copy->SetVisible(false);
    copy->SetTag(7);
    // Attributes appear in a fixed order: position, Visible, font name and style, ParentFont, Tag;
    // the style is the flags' sum, bold 1 plus italic 2.
    EXPECT_EQ(copy->GetDiff(original), " t=\"25\" Visible=\"0\" Font.Name=\"Tahoma\" "
                                       "Font.Style=\"3\" ParentFont=\"0\" Tag=\"7\"");

    // Bands always carry their top.
    auto* otherBand = new TestBand(page);
    EXPECT_EQ(otherBand->GetDiff(band), " t=\"0\"");
}
