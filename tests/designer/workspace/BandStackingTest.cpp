// How the workspace stacks a page's bands.
#include "../DesignerFixture.h"

#include "designer/workspace/BandStacking.h"
#include "designer/workspace/DesignerGrid.h"
#include "report/model/TbwkBand.h"

using namespace bw;
using namespace bw::report;
using namespace bw::test;
using namespace bw::designer;

namespace {

struct BandStackingTest : DesignerFixture {
    QStringList order() const {
        QStringList names;
        for (const TbwkComponent* c : workspace->Objects())
            if (dynamic_cast<const TbwkBand*>(c))
                names << c->Name();
        return names;
    }
};

TEST_F(BandStackingTest, SectionsComeInOrderChildrenFollowTheirBandEqualTopsKeepTheirOrder) {
    load(pageTemplate(
        band("TbwkPageFooter", "Footer", 10, 20) + band("TbwkMasterData", "MasterB", 300, 30) +
        band("TbwkMasterData", "MasterA", 300, 30, " Child=\"Child1\"") +
        band("TbwkChild", "Child1", 5, 10) + band("TbwkPageHeader", "Header", 500, 20) +
        band("TbwkReportTitle", "Title", 400, 20)));
    EXPECT_EQ(order(), QStringList({"Title", "Header", "MasterB", "MasterA", "Child1", "Footer"}));
    // Each band below the previous one and the caption, rounded to the grid; the middle and
    // bottom sections one section gap further.
    const double caption = BandCaptionHeight(TbwkGridType::Centimetres, TbwkBandCaptions::Shown);
    const double grid = workspace->GridY();
    const auto top = [&](const char* name) { return object(name)->Top(); };
    EXPECT_DOUBLE_EQ(top("Title"), caption);
    const auto next = [&](const char* above, double gap) {
        return std::round((top(above) + object(above)->Height() + caption) / grid) * grid + gap;
    };
    EXPECT_NEAR(top("Header"), next("Title", 0), 1e-7);
    EXPECT_NEAR(top("MasterB"), next("Header", SectionGap(TbwkGridType::Centimetres)), 1e-7);
    EXPECT_NEAR(top("Child1"), next("MasterA", 0), 1e-7);
    EXPECT_NEAR(top("Footer"), next("Child1", SectionGap(TbwkGridType::Centimetres)), 1e-7);
}

TEST_F(BandStackingTest, ViewsJoinTheBandTheirTopLiesIn) {
    load(threeMemos());
    TbwkComponent* memo = object("Memo3");
    // Dragged below the band onto the empty page, it leaves the band; back, it rejoins it.
    const QPointF at = centre(memo);
    drag(at, at + QPointF(0, 300));
    EXPECT_EQ(memo->Parent(), firstPage());
    drag(centre(memo), centre(memo) - QPointF(0, 300));
    EXPECT_EQ(memo->Parent(), object("Band1"));
}

TEST_F(BandStackingTest, AltDragsABandWithoutItsObjects) {
    load(threeMemos());
    workspace->SetFreeBandPlacement(true);
    TbwkComponent* band = object("Band1");
    const QRectF memoBefore = TbwkDesignerWorkspace::PageRect(object("Memo1"));
    const QPointF inCaption(300, band->Top() - 5);
    drag(inCaption, inCaption + QPointF(0, 100), Qt::AltModifier);
    // The memos stayed where they were on the page, which now holds them.
    EXPECT_NEAR(band->Top(), 18.89765 + 100, 1e-3); // event positions carry float precision
    EXPECT_EQ(TbwkDesignerWorkspace::PageRect(object("Memo1")), memoBefore);
    EXPECT_EQ(object("Memo1")->Parent(), firstPage());
}

} // namespace
