// The report designer's workspace: its tools, guides, drop-down field list, pasted objects
// following the mouse and fields dropped from the data tree; the rulers and selectors.
#include "DesignerFixture.h"

#include "designer/TbwkClipboard.h"
#include "designer/TbwkRuler.h"
#include "designer/TbwkScrollBox.h"
#include "designer/TbwkSelectors.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "platform/SqlDataset.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDBDataset.h"
#include "report/views/TbwkMemoView.h"

#include "support/RecordingUiServices.h"
#include "support/TempDir.h"

#include <QMimeData>
#include <QTest>

using namespace bw;
using namespace bw::report;
using namespace bw::test;
using namespace bw::designer;

namespace {

// Pixels per millimetre at zoom 1 (the ruler test below takes a centimetre as 37.8 pixels);
// positions in these tests are millimetres times this.
constexpr double kMm = 3.77953;

// Fixture whose workspace is the report designer's TDesignerWorkspace, loaded with the three-memo
// template; tools keeps the derived pointer so designer-only calls need no cast.
struct ToolsTest : DesignerFixture {
    TDesignerWorkspace* tools = nullptr;
    // The swap comes before DesignerFixture::SetUp, so the base set-up already finds tools in
    // workspace rather than the deleted one.
    void SetUp() override {
        // The report designer's workspace replaces the general one of the fixture.
        delete workspace;
        tools = new TDesignerWorkspace(host.get());
        // From here workspace and tools name the same object.
        workspace = tools;
        DesignerFixture::SetUp();
        load(threeMemos());
    }
    // Looks the object up by name and casts it to a memo view unchecked, so only names of memos
    // may be passed.
    auto* memo(const QString& name) const { return static_cast<TbwkCustomMemoView*>(object(name)); }
};

// Each left click with the zoom tool raises the zoom one step, 1 to 2 to 3, as reported through
// OnZoomChanged. Right presses lower it: from 0.5 the first gives 0.25 and the second reports
// nothing more.
TEST_F(ToolsTest, ZoomToolClicksStepTheZoomInAndOut) {
    tools->SetTool(TbwkDesignerTool::Zoom);
    QList<double> seen;
    // Collects every zoom the workspace reports, in order.
    tools->OnZoomChanged = [&](double zoom) { seen << zoom; };
    click(QPointF(50, 50));
    click(QPointF(50, 50));
    EXPECT_EQ(seen, QList<double>({2, 3}));
    // The zoom is set directly; seen is cleared after it so only the two right presses are
    // counted.
    tools->SetScale(0.5);
    seen.clear();
    for (int i = 0; i < 2; ++i)
        press(QPointF(50, 50), {}, Qt::RightButton);
    EXPECT_EQ(seen, QList<double>({0.25})); // 0.25 is not above 0.4: it stays
    EXPECT_EQ(tools->Zoom(), 0.25);
}

// With the text tool, a click on empty space adds nothing and opens no editor, a click on a memo
// selects it and opens the in-place editor, and a drag draws a new memo.
TEST_F(ToolsTest, TextToolEditsAMemoOrDrawsOneAndNothingOnEmptySpace) {
    tools->SetTool(TbwkDesignerTool::Text);
    const int before = int(tools->Objects().size());
    click(QPointF(600, 600));
    EXPECT_EQ(tools->Objects().size(), before);
    EXPECT_EQ(tools->InplaceEditor(), nullptr);
    click(centre(object("Memo2")));
    ASSERT_NE(tools->InplaceEditor(), nullptr);
    EXPECT_EQ(tools->Selection().first(), object("Memo2"));
    // A band of at least 5 × 5 pixels makes a memo there, snapped down to the grid.
    drag(QPointF(60 * kMm + 1, 15 * kMm + 1), QPointF(90 * kMm + 2, 20 * kMm + 2));
    // Memo4 is the next free memo name after the three loaded ones. Its width is exactly 30 mm,
    // not 30 mm plus a pixel, because both corners lose their extra pixels to the snap.
    TbwkComponent* made = object("Memo4");
    ASSERT_NE(made, nullptr);
    EXPECT_NEAR(made->Width(), 30 * kMm, 1e-3);
    EXPECT_NE(tools->InplaceEditor(), nullptr);
}

// Memo1 gets a font height, colour, alignment and frame type; the format painter copies all four
// onto a clicked memo, but not onto Memo3, which carries rfDontModify.
TEST_F(ToolsTest, FormatPainterCopiesTheSelectedMemosFormatUnlessRestricted) {
    memo("Memo1")->Font()->SetHeight(-20);
    memo("Memo1")->Color = 0x0000FF;
    memo("Memo1")->HAlign = haCenter;
    memo("Memo1")->Frame().Typ = 15;
    // Memo1 is selected with the pointer tool before the format painter is chosen; it is the memo
    // whose format is copied.
    click(centre(object("Memo1")));
    tools->SetTool(TbwkDesignerTool::FormatPainter);
    memo("Memo3")->SetRestrictions(rfDontModify);
    click(centre(object("Memo3")));
    // Only the colour is checked on the restricted memo, since it is the value that would show a
    // copy.
    EXPECT_NE(memo("Memo3")->Color, 0x0000FF);
    click(centre(object("Memo2")));
    EXPECT_EQ(memo("Memo2")->Font()->Height(), -20);
    EXPECT_EQ(memo("Memo2")->Color, 0x0000FF);
    EXPECT_EQ(memo("Memo2")->HAlign, haCenter);
    EXPECT_EQ(memo("Memo2")->Frame().Typ, 15);
}

// A vertical guide at 100 pulls a dragged memo's left edge onto it; a guide dragged to the page's
// left edge is removed; a guide dropped from the ruler is added at the drop's x.
TEST_F(ToolsTest, EdgesSnapToGuidesAndGuidesDroppedAtTheEdgeGo) {
    firstPage()->VGuides = QStringList{"100"};
    tools->SetShowGuides(true);
    TbwkComponent* m = object("Memo1"); // left 37.8
    const QPointF at = centre(m);
    press(at);
    dragTo(at + QPointF(16 * kMm + 1, 0)); // left would be 98.3: within 6 of the guide
    // The left edge is checked during the drag, before the release: it sits exactly on the guide
    // rather than where the mouse offset alone would put it.
    EXPECT_NEAR(m->Left(), 100, 1e-6);
    release(at + QPointF(16 * kMm + 1, 0));
    // Grab the guide away from the memos and drop it on the page's left edge.
    const QPointF grip(100, 400);
    // Hovering over the guide line, at a height clear of the memos, already switches the mode to
    // MoveGuide; the press that follows grabs the guide.
    hover(grip);
    ASSERT_EQ(tools->Mode(), TbwkWorkspaceMode::MoveGuide);
    press(grip);
    // x 1 lies on the page's left edge, and releasing there empties VGuides.
    dragTo(QPointF(1, 400));
    release(QPointF(1, 400));
    EXPECT_TRUE(firstPage()->VGuides.isEmpty());
    // A guide dragged from the vertical ruler and dropped on the page.
    QMimeData data;
    // The payload "v" is what makes this drop add to VGuides.
    data.setData(kGuideMime, "v");
    QDropEvent drop(QPointF(50 * kMm, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
    // The application routes drops only inside a platform drag session; the widget takes it.
    static_cast<QObject*>(tools)->event(&drop);
    // Guides are kept as text, so the value is parsed back to a number: the drop at 50 mm gives a
    // guide at 50 mm.
    ASSERT_EQ(firstPage()->VGuides.size(), 1);
    EXPECT_NEAR(firstPage()->VGuides.first().toDouble(), 50 * kMm, 1e-6);
}

// Memo2 is dragged by the difference of the two left edges and 20 mm down, so its left edge lines
// up with Memo1's; virtual guides show during the drag and are gone after the release.
TEST_F(ToolsTest, AlignedEdgesShowVirtualGuides) {
    tools->SetShowGuides(true);
    TbwkComponent* m = object("Memo2");
    const QPointF at = centre(m);
    press(at);
    // Memo2 moved down-left under Memo1: left edges line up.
    dragTo(at + QPointF(object("Memo1")->Left() - m->Left(), 20 * kMm));
    EXPECT_FALSE(tools->VirtualGuides().isEmpty());
    // The release is given at the start point; the check only needs the button up.
    release(at);
    EXPECT_TRUE(tools->VirtualGuides().isEmpty());
}

// After a paste, StartPasteMove makes the pasted objects follow the mouse until a click places
// them; Esc during the move removes them from the report.
TEST_F(ToolsTest, PastedObjectsFollowTheMouseUntilAClickAndEscDeletesThem) {
    TbwkClipboard clipboard;
    clipboard.Copy(*firstPage(), {object("Memo1")});
    TbwkClipboard::Pasted pasted = clipboard.Paste(*firstPage());
    // The pasted objects are fitted to the bands by position before they are selected and the move
    // starts.
    tools->AdjustBands(TbwkReparent::ByPosition);
    tools->Select(pasted.onPage);
    tools->StartPasteMove();
    TbwkComponent* copy = pasted.objects.first();
    const double left = copy->Left();
    // The first hover only sets the reference point. The second moves 10 mm plus a pixel, and the
    // copy moves by 10 mm to within 1e-3, so the extra pixel does not reach its Left.
    hover(QPointF(300, 300));
    hover(QPointF(300 + 10 * kMm + 1, 300));
    EXPECT_NEAR(copy->Left(), left + 10 * kMm, 1e-3);
    click(QPointF(300 + 10 * kMm + 1, 300));
    EXPECT_FALSE(tools->PasteMoving());

    // A second paste from the same clipboard starts a new move for the Esc check.
    pasted = clipboard.Paste(*firstPage());
    tools->AdjustBands(TbwkReparent::ByPosition);
    tools->Select(pasted.onPage);
    tools->StartPasteMove();
    // The name is taken now because after Esc the object itself no longer exists.
    const QString name = pasted.objects.first()->Name();
    key(Qt::Key_Escape);
    EXPECT_EQ(object(name), nullptr);
}

// Adds a one-row goods table in a temporary database file, opened and wrapped as the report source
// Goods and bound to Band1, so the designer has fields to list and drop.
struct FieldSourceTest : ToolsTest {
    TempDir dir;
    std::unique_ptr<platform::SqlDataset> table;
    std::unique_ptr<TbwkDBDataset> source;
    void SetUp() override {
        ToolsTest::SetUp();
        platform::SqlConnection c;
        c.database = dir.file("data.db");
        c.createFile = true;
        table = std::make_unique<platform::SqlDataset>(c, "select * from goods");
        // One column has a non-Latin quoted name; the drop test uses it to check the name a memo
        // gets from such a field.
        table->execute(QString::fromUtf8(
            "create table goods (name varchar(20), \"单位名称\" varchar(50), price real)"));
        table->execute("insert into goods values ('tea', 'x', 1.5)");
        table->open(); // the designer lists the fields of open sources
        source = std::make_unique<TbwkDBDataset>();
        source->SetName("Goods");
        source->SetUserName("Goods");
        source->SetDataSet(table.get());
        // Band1 is cast to a data band unchecked; binding it is what puts Goods in front of the
        // field list.
        static_cast<TbwkDataBand*>(object("Band1"))->SetDataSet(source.get());
    }
    // The report is torn down first and only then the source, while the table it points to still
    // lives; table goes with the fixture afterwards.
    void TearDown() override {
        ToolsTest::TearDown();
        source.reset();
    }
};

// Dropping a field with a caption gives two memos, caption first: the field memo is named after
// the column and bound to Goods and "name", the caption holds the column name with CRLF and its
// bottom meets the field's top, and both become the selection.
TEST_F(FieldSourceTest, DroppedFieldsMakeBoundMemosWithCaptionsAndFittingNames) {
    const QList<TbwkComponent*> made =
        tools->DropDataField("Goods.\"name\"", QPointF(60 * kMm, 30 * kMm),
                             TbwkFieldDropOption::InsertField | TbwkFieldDropOption::InsertCaption);
    ASSERT_EQ(made.size(), 2);
    auto* field = static_cast<TbwkCustomMemoView*>(made[1]);
    EXPECT_EQ(field->Name(), "name");
    EXPECT_EQ(field->DataSet(), source.get());
    EXPECT_EQ(field->DataField, "name");
    EXPECT_EQ(made[0]->ObjectText(), "name\r\n");
    EXPECT_NEAR(made[0]->Top() + made[0]->Height(), field->Top(), 1e-6);
    EXPECT_EQ(tools->Selection(), made);
    // A name with too little of the field left, and an item that is no field.
    const auto chinese =
        tools->DropDataField(QString::fromUtf8("Goods.\"单位名称\""), QPointF(60 * kMm, 60 * kMm),
                             TbwkFieldDropOption::InsertField);
    // The non-Latin column leaves the memo with a default Memo name.
    EXPECT_TRUE(chinese.first()->Name().startsWith("Memo"));
    // An item in angle brackets is no field of a source: the memo gets it as an expression in
    // square brackets.
    const auto expression = tools->DropDataField("<Date>", QPointF(60 * kMm, 70 * kMm),
                                                 TbwkFieldDropOption::InsertField);
    EXPECT_EQ(expression.first()->ObjectText(), "[Date]\r\n");
}

// Hovering a memo makes it HoverMemo; a click 4 pixels inside its top-right corner opens the field
// list of Goods, and clicking an item binds the memo to that field and its source.
TEST_F(FieldSourceTest, TheDropDownListBindsTheMemoToTheChosenField) {
    TbwkCustomMemoView* m = memo("Memo1");
    hover(centre(m));
    ASSERT_EQ(tools->HoverMemo(), m);
    // The rectangle where the memo is drawn, in the coordinates click takes.
    const QRectF r = TbwkDesignerWorkspace::PageRect(m);
    click(QPointF(r.right() - 4, r.top() + 4));
    ASSERT_NE(tools->FieldList(), nullptr);
    // Three items, the table's three columns in order, so item 2 is price.
    ASSERT_EQ(tools->FieldList()->count(), 3);
    QListWidgetItem* price = tools->FieldList()->item(2);
    QTest::mouseClick(tools->FieldList()->viewport(), Qt::LeftButton, {},
                      tools->FieldList()->visualItemRect(price).center());
    EXPECT_EQ(m->DataField, "price");
    EXPECT_EQ(m->DataSet(), source.get());
}

// At zoom 2 a millimetre is 7.56 pixels: 21 mm is about 158.7 pixels, within 160, and 22 mm about
// 166.3 is not, so marks run from 0 to 21 mm, 22 in all. At 37.8 pixels a centimetre the
// millimetre ticks are dropped, at 18.9 the half ticks too.
TEST(Ruler, LabelsTicksAndThinningByScale) {
    // Centimetres at zoom 2: a label every centimetre, a 4-pixel tick at half, 2 elsewhere.
    const QList<TbwkRulerMark> cm = RulerMarks(TbwkRulerUnits::ruCM, Qt::Horizontal, 2, 160, 6);
    ASSERT_EQ(cm.size(), 22);
    EXPECT_EQ(cm[0], (TbwkRulerMark{0, 0, 0}));
    EXPECT_EQ(cm[1].tick, 2);
    EXPECT_EQ(cm[5].tick, 4);
    EXPECT_EQ(cm[10].label, 1);
    // At zoom 1 a centimetre is 37.8 pixels: the millimetre ticks go, the half ticks stay.
    for (const TbwkRulerMark& mark : RulerMarks(TbwkRulerUnits::ruCM, Qt::Horizontal, 1, 400, 6))
        EXPECT_NE(mark.tick, 2);
    // At zoom 0.5 (18.9 pixels) the half ticks go too.
    for (const TbwkRulerMark& mark : RulerMarks(TbwkRulerUnits::ruCM, Qt::Horizontal, 0.5, 400, 6))
        EXPECT_EQ(mark.tick, 0);
    // Pixels: labels every 100, thinned to every 200 when the label is wider than 70 % of it.
    const auto px = RulerMarks(TbwkRulerUnits::ruPixels, Qt::Horizontal, 1, 450, 80);
    // Marks without a label carry a negative label. With an 80-pixel label, wider than 70 of every
    // 100, labels come only every 200: 0, 200 and 400 within 450.
    QList<int> labels;
    for (const TbwkRulerMark& mark : px)
        if (mark.label >= 0)
            labels << mark.label;
    EXPECT_EQ(labels, QList<int>({0, 200, 400}));
}

// Custom colours go to slots 40 to 47 of the shared table: eight fill them in order, a ninth
// shifts them down one, dropping 0x010101 from 40 and placing the new one at 47. The table is
// global, so it is saved and restored.
TEST(ColorSelector, CustomColoursFillFreeSlotsThenDropTheOldest) {
    auto& table = SelectorColors();
    const auto saved = table;
    for (uint32_t i = 0; i < 8; ++i)
        AddCustomColor(0x010101 * (i + 1));
    EXPECT_EQ(table[40], 0x010101u);
    EXPECT_EQ(table[47], 0x080808u);
    AddCustomColor(0x090909);
    EXPECT_EQ(table[40], 0x020202u);
    EXPECT_EQ(table[47], 0x090909u);
    AddCustomColor(0x0000FF); // already in the table
    EXPECT_EQ(table[47], 0x090909u);
    table = saved;
}

// A recording UI stands in for the colour dialog and is swapped back at the end. Cells are 18
// pixels from an 8-pixel margin, so the first click, 5 pixels into column 3 of row 1, picks
// 0x000000FF. The dialog's answer "#102030" arrives with red in the low byte as 0x00302010 and
// also takes custom slot 40; the second dialog click has no queued answer and notifies nothing.
TEST(ColorSelector, PickingACellOrTheDialogNotifiesWithTheColour) {
    auto recording = std::make_unique<platform::RecordingUiServices>();
    platform::RecordingUiServices& ui = *recording;
    auto previous = platform::setUi(std::move(recording));
    const auto saved = SelectorColors();
    TbwkColorSelector selector(0);
    std::vector<uint32_t> picked;
    selector.OnSelected = [&](TbwkCustomSelector& s) {
        picked.push_back(static_cast<TbwkColorSelector&>(s).Color());
    };
    QTest::mouseClick(&selector, Qt::LeftButton, {}, QPoint(8 + 18 * 3 + 5, 8 + 18 * 1 + 5));
    ui.queueText("#102030");
    QTest::mouseClick(&selector, Qt::LeftButton, {}, QPoint(70, 125)); // "Other..."
    QTest::mouseClick(&selector, Qt::LeftButton, {}, QPoint(70, 125)); // cancelled
    EXPECT_EQ(picked, (std::vector<uint32_t>{0x000000FF, 0x00302010}));
    EXPECT_EQ(SelectorColors()[40], 0x00302010u);
    SelectorColors() = saved;
    platform::setUi(std::move(previous));
}

// Rows are 16 pixels from y 12, so y 12 + 16 × 3 lies in row 3 and picks style 3; y 200 lies past
// the rows and RowAt gives 5.
TEST(LineSelector, ARowPicksItsFrameStyle) {
    TbwkLineSelector selector(0);
    int style = -1;
    selector.OnSelected = [&](TbwkCustomSelector& s) {
        style = static_cast<TbwkLineSelector&>(s).Style();
    };
    QTest::mouseClick(&selector, Qt::LeftButton, {}, QPoint(40, 12 + 16 * 3));
    EXPECT_EQ(style, 3);
    EXPECT_EQ(TbwkLineSelector::RowAt(200), 5);
}

// A second workspace sits inside a scroll box on the same first page with Memo1 selected;
// Ctrl+Right sent to the box reaches that workspace and moves Memo1 one pixel right.
TEST_F(ToolsTest, TheScrollBoxPassesKeysOnToTheWorkspace) {
    TbwkScrollBox box;
    auto* content = new QWidget;
    TDesignerWorkspace* inBox = new TDesignerWorkspace(content);
    box.setWidget(content);
    box.show();
    // Page dimensions are given before the page is set on the new workspace.
    inBox->SetPageDimensions(800, 600, QMarginsF(10, 10, 10, 10));
    inBox->SetPage(firstPage());
    inBox->Select({object("Memo1")});
    const double left = object("Memo1")->Left();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
    QApplication::sendEvent(&box, &right);
    EXPECT_NEAR(object("Memo1")->Left(), left + 1, 1e-9);
}

} // namespace
