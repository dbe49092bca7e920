// The designer workspace driven with real mouse and key events on real templates.
#include "../DesignerFixture.h"

#include "designer/workspace/WorkspaceHitTest.h"
#include "report/model/TbwkBand.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkShapeView.h"

#include <QTest>

using namespace bw;
using namespace bw::report;
using namespace bw::test;
using designer::TbwkWorkspaceMode;

namespace {

constexpr double kMm = 3.77953;

struct WorkspaceTest : DesignerFixture {
    void SetUp() override {
        DesignerFixture::SetUp();
        load(threeMemos());
    }
    QRectF rectOf(const QString& name) const {
        return designer::TbwkDesignerWorkspace::PageRect(object(name));
    }
};

TEST_F(WorkspaceTest, ClicksSelectShiftTogglesAndTheLastDeselectionSelectsThePage) {
    click(centre(object("Memo1")));
    EXPECT_EQ(workspace->Selection(), QList<TbwkComponent*>{object("Memo1")});
    click(centre(object("Memo2")), Qt::ShiftModifier);
    EXPECT_EQ(workspace->Selection().size(), 2);
    click(centre(object("Memo1")), Qt::ShiftModifier);
    click(centre(object("Memo2")), Qt::ShiftModifier);
    EXPECT_TRUE(workspace->PageSelected());
}

TEST_F(WorkspaceTest, RubberBandSelectsTouchedObjectsButNotBands) {
    // Inside a band a press takes the band; Ctrl starts a rubber band anywhere.
    const QPointF from = rectOf("Memo1").topLeft() - QPointF(10, 10);
    drag(from, rectOf("Memo3").topLeft() + QPointF(5, 5), Qt::ControlModifier);
    EXPECT_EQ(workspace->Selection(), (QList<TbwkComponent*>{object("Memo1"), object("Memo3")}));
    // A rubber band over nothing selects the page.
    drag(QPointF(600, 600), QPointF(650, 650));
    EXPECT_TRUE(workspace->PageSelected());
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(workspace->Selection().size(), 3);
}

TEST_F(WorkspaceTest, DragsMoveByWholeGridStepsAndCarryTheRemainder) {
    TbwkComponent* memo = object("Memo1");
    const double left = memo->Left();
    const QPointF start = centre(memo);
    press(start);
    dragTo(start + QPointF(3, 0)); // less than one 1 mm step: nothing yet
    EXPECT_DOUBLE_EQ(memo->Left(), left);
    dragTo(start + QPointF(4, 0)); // one step, 0.22 carried over
    EXPECT_NEAR(memo->Left(), left + kMm, 1e-9);
    dragTo(start + QPointF(7.6, 0)); // 7.6 - 3.78 = 3.82 ≥ one more step
    EXPECT_NEAR(memo->Left(), left + 2 * kMm, 1e-9);
    release(start + QPointF(7.6, 0));
    EXPECT_EQ(modifiedEvents, 1);
    // With Alt held while dragging the grid is off: exactly 3 pixels.
    const QPointF at = centre(memo);
    press(at);
    dragTo(at + QPointF(3, 0), Qt::AltModifier);
    release(at + QPointF(3, 0), Qt::AltModifier);
    EXPECT_NEAR(memo->Left(), left + 2 * kMm + 3, 1e-3);
}

TEST_F(WorkspaceTest, ResizingPastTheOppositeCornerFlipsAndContinuesWithTheOtherHandle) {
    TbwkComponent* memo = object("Memo1");
    click(centre(memo));
    const QRectF r = rectOf("Memo1");
    press(r.topLeft());
    ASSERT_EQ(workspace->Mode(), TbwkWorkspaceMode::Size);
    // Past the bottom-right corner by 2 mm on both axes.
    dragTo(r.bottomRight() + QPointF(2 * kMm + 0.5, 2 * kMm + 0.5));
    const QRectF flipped = rectOf("Memo1");
    EXPECT_NEAR(flipped.left(), r.right(), 1e-3);
    EXPECT_NEAR(flipped.top(), r.bottom(), 1e-3);
    EXPECT_NEAR(flipped.width(), 2 * kMm, 1e-3);
    // The bottom-right handle now follows the mouse.
    dragTo(r.bottomRight() + QPointF(4 * kMm + 0.5, 4 * kMm + 0.5));
    EXPECT_NEAR(rectOf("Memo1").width(), 4 * kMm, 1e-3);
    release(r.bottomRight() + QPointF(4 * kMm + 0.5, 4 * kMm + 0.5));
    EXPECT_NEAR(rectOf("Memo1").left(), r.right(), 1e-3);
}

TEST_F(WorkspaceTest, RestrictionsStopMovingSizingAndDeleting) {
    TbwkComponent* memo = object("Memo1");
    memo->SetRestrictions(rfDontMove | rfDontSize | rfDontDelete);
    const QRectF before = rectOf("Memo1");
    drag(centre(memo), centre(memo) + QPointF(20, 20));
    EXPECT_EQ(rectOf("Memo1"), before);
    key(Qt::Key_Right, Qt::ControlModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(rectOf("Memo1"), before);
    key(Qt::Key_Delete);
    EXPECT_EQ(object("Memo1"), memo);
}

TEST_F(WorkspaceTest, ArrowKeysSelectMoveAndResize) {
    TbwkComponent* memo = object("Memo1");
    click(centre(memo));
    key(Qt::Key_Right);
    EXPECT_EQ(workspace->Selection().first(), object("Memo2"));
    key(Qt::Key_Left);
    key(Qt::Key_Down);
    EXPECT_EQ(workspace->Selection().first(), object("Memo3"));
    key(Qt::Key_Up);
    ASSERT_EQ(workspace->Selection().first(), memo);
    const double left = memo->Left(), width = memo->Width();
    modifiedEvents = 0;
    key(Qt::Key_Right, Qt::ControlModifier); // one pixel
    EXPECT_NEAR(memo->Left(), left + 1, 1e-9);
    key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier); // one grid step
    EXPECT_NEAR(memo->Left(), left + 1 - kMm, 1e-6);
    key(Qt::Key_Right, Qt::ShiftModifier); // one grid step wider
    EXPECT_NEAR(memo->Width(), width + kMm, 1e-6);
    EXPECT_EQ(modifiedEvents, 3);
    // Alt moves until it touches the neighbour on the right.
    key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_NEAR(rectOf("Memo1").right(), rectOf("Memo2").left(), 1e-6);
    key(Qt::Key_Tab);
    EXPECT_EQ(workspace->Selection().first(), object("Memo2"));
}

TEST_F(WorkspaceTest, DrawsNewObjectsIntoTheBandUnderThem) {
    workspace->SetInsertion(&TbwkMemoView::staticClassInfo(), 0, 94.48825, 18.89765);
    const QPointF origin(60 * kMm, 20 * kMm);
    drag(origin, origin + QPointF(30 * kMm + 1, 10 * kMm + 1));
    TbwkComponent* memo = object("Memo4");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Parent(), object("Band1"));
    EXPECT_NEAR(memo->Width(), 30 * kMm, 1e-6);
    EXPECT_EQ(workspace->Selection(), QList<TbwkComponent*>{memo});
    // A click draws the default size; the palette stays on its class until it is reset.
    workspace->SetInsertion(&TbwkShapeView::staticClassInfo(), 0, 50, 40);
    click(QPointF(100 * kMm, 30 * kMm));
    TbwkComponent* shape = object("Shape1");
    ASSERT_NE(shape, nullptr);
    EXPECT_DOUBLE_EQ(shape->Width(), 50);
    EXPECT_EQ(workspace->Mode(), TbwkWorkspaceMode::InsertObject);
    workspace->SetInsertion(nullptr, 0, 0, 0);
    EXPECT_EQ(workspace->Mode(), TbwkWorkspaceMode::None);
}

TEST_F(WorkspaceTest, TypingInPlaceChangesTheMemoTextEscKeepsIt) {
    auto* memo = static_cast<TbwkCustomMemoView*>(object("Memo1"));
    hover(centre(memo), Qt::AltModifier);
    ASSERT_EQ(workspace->Mode(), TbwkWorkspaceMode::InplaceEditPending);
    click(centre(memo), Qt::AltModifier);
    ASSERT_NE(workspace->InplaceEditor(), nullptr);
    QTest::keyClicks(workspace->InplaceEditor(), "new");
    QTest::keyClick(workspace->InplaceEditor(), Qt::Key_Return);
    QTest::keyClicks(workspace->InplaceEditor(), "text");
    click(QPointF(600, 600)); // a press elsewhere applies
    EXPECT_EQ(memo->ObjectText(), "new\r\ntext\r\n");
    EXPECT_EQ(workspace->InplaceEditor(), nullptr);

    workspace->StartInplaceEdit(memo);
    QTest::keyClicks(workspace->InplaceEditor(), "gone");
    QTest::keyClick(workspace->InplaceEditor(), Qt::Key_Escape);
    EXPECT_EQ(memo->ObjectText(), "new\r\ntext\r\n");
}

TEST_F(WorkspaceTest, DeletingTheLastObjectLeavesThePageSelected) {
    click(centre(object("Memo1")));
    key(Qt::Key_Delete);
    EXPECT_EQ(object("Memo1"), nullptr);
    EXPECT_TRUE(workspace->PageSelected());
    EXPECT_FALSE(workspace->Objects().contains(nullptr));
    // A band takes its objects with it.
    workspace->Select({object("Band1")});
    key(Qt::Key_Delete);
    EXPECT_EQ(object("Memo2"), nullptr);
    EXPECT_TRUE(workspace->Objects().isEmpty());
    EXPECT_TRUE(workspace->PageSelected());
}

TEST_F(WorkspaceTest, AnInheritedObjectStopsTheDeletionWithTheMessage) {
    object("Memo2")->Ancestor = true;
    workspace->Select({object("Memo1"), object("Memo2")});
    key(Qt::Key_Delete);
    EXPECT_EQ(object("Memo1"), nullptr);
    EXPECT_NE(object("Memo2"), nullptr);
    ASSERT_EQ(ui->texts().size(), 1);
    EXPECT_EQ(ui->texts().first(),
              "Could not delete Memo2, it was introduced in the ancestor report");
}

TEST_F(WorkspaceTest, GroupedObjectsAreSelectedTogether) {
    workspace->Select({object("Memo1"), object("Memo3")});
    workspace->GroupSelection();
    EXPECT_EQ(object("Memo1")->GroupIndex(), 1);
    click(QPointF(600, 600));
    click(centre(object("Memo3")));
    EXPECT_EQ(workspace->Selection().size(), 2);
    workspace->UngroupSelection();
    click(centre(object("Memo3")));
    click(centre(object("Memo3")));
    EXPECT_EQ(object("Memo1")->GroupIndex(), 0);
}

TEST_F(WorkspaceTest, SizingABandKeepsItsObjectsAndRestacksTheBandsBelow) {
    TbwkComponent* band = object("Band1");
    const double bottom = band->Top() + band->Height();
    hover(QPointF(300, bottom));
    ASSERT_EQ(workspace->Mode(), TbwkWorkspaceMode::SizeBand);
    drag(QPointF(300, bottom), QPointF(300, bottom - 20 * kMm - 1));
    // It cannot shrink above its lowest object.
    const TbwkComponent* memo3 = object("Memo3");
    EXPECT_NEAR(band->Height(), memo3->Top() + memo3->Height(), 1e-6);
}

TEST_F(WorkspaceTest, PaintsBandCaptionsAndSelectionMarks) {
    click(centre(object("Memo1")));
    workspace->repaint();
    const QImage image = workspace->grab().toImage();
    const TbwkComponent* band = object("Band1");
    // The data band's caption strip above the band in its colour (0x30A7E0 as stored).
    const QPoint inStrip(int(band->Width() / 2), int(band->Top() - 2));
    EXPECT_EQ(image.pixelColor(inStrip), QColor(0xE0, 0xA7, 0x30));
    // The selection mark at the memo's top-left corner inverts what is under it.
    const QPoint corner = rectOf("Memo1").topLeft().toPoint();
    EXPECT_NE(image.pixelColor(corner + QPoint(1, 1)), QColor(Qt::white));
}

} // namespace

namespace {

using VoucherWorkspaceTest = DesignerFixture;

// The voucher's outline rectangle has no fill: a click inside it takes the text there, and
// only its outline takes the rectangle. A filled shape covers what lies under it.
TEST_F(VoucherWorkspaceTest, AnUnfilledShapeIsHitOnItsOutlineOnly) {
    load(voucherTemplate());
    auto* shape = dynamic_cast<TbwkShapeView*>(object("Shape1"));
    ASSERT_NE(shape, nullptr);
    TbwkComponent* memo = object("Memo2");
    const QRectF frame = designer::TbwkDesignerWorkspace::PageRect(shape);
    ASSERT_TRUE(frame.contains(centre(memo)));

    click(centre(memo));
    EXPECT_EQ(workspace->Selection(), QList<TbwkComponent*>{memo});
    // A drag from inside moves the text, not the frame.
    const double frameLeft = shape->Left(), memoLeft = memo->Left();
    drag(centre(memo), centre(memo) + QPointF(2 * kMm, 0));
    EXPECT_NEAR(memo->Left(), memoLeft + 2 * kMm, 1e-6);
    EXPECT_DOUBLE_EQ(shape->Left(), frameLeft);

    for (const QPointF& onOutline : {QPointF(frame.left() + 1, frame.center().y()),
                                     QPointF(frame.center().x(), frame.bottom() - 2)}) {
        click(onOutline);
        EXPECT_EQ(workspace->Selection(), QList<TbwkComponent*>{shape});
    }
    shape->Color = 0xFFFFFF;
    click(centre(memo));
    EXPECT_EQ(workspace->Selection(), QList<TbwkComponent*>{shape});
}

} // namespace
