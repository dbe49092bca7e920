// The geometry of laid-out pages: rows, centring, finding the page at a point, default bounds.
#include "preview/TbwkPageList.h"

#include <gtest/gtest.h>

using bw::preview::TbwkPageList;

TEST(PageList, PagesShareARowWhenTheyFitAndEveryRowIsCentred) {
    TbwkPageList list;
    for (int i = 0; i < 3; ++i)
        list.AddPage(100, 200, 1);
    // 100 + 10 + 100 = 210 fits in 215; the third page starts a new row.
    list.CalcBounds(215);
    ASSERT_EQ(list.Count(), 3);
    // Row of two: x ends at 220, shift (215 - 220 + 10) div 2 = 2, plus 10.
    EXPECT_EQ(list.Item(0).OffsetX, 12);
    EXPECT_EQ(list.Item(1).OffsetX, 122);
    EXPECT_EQ(list.Item(0).OffsetY, 10);
    EXPECT_EQ(list.Item(1).OffsetY, 10);
    // Row of one: shift (215 - 110 + 10) div 2 = 57, plus 10.
    EXPECT_EQ(list.Item(2).OffsetX, 67);
    EXPECT_EQ(list.Item(2).OffsetY, 220);
    EXPECT_EQ(list.MaxWidth(), 220);
    EXPECT_EQ(list.GetMaxBounds(), QSize(220, 420));

    // Too narrow for any page: each row still takes one and starts 10 from the left.
    list.CalcBounds(50);
    EXPECT_EQ(list.Item(1).OffsetX, 10);
    EXPECT_EQ(list.Item(1).OffsetY, 220);
}

TEST(PageList, SizesAreScaledAndRoundedHalvesToEven) {
    TbwkPageList list;
    list.AddPage(794, 1123, 0.5); // 397, 561.5 -> 562
    list.AddPage(5, 7, 0.5);      // 2.5 -> 2, 3.5 -> 4
    EXPECT_EQ(list.Item(0).Width, 397);
    EXPECT_EQ(list.Item(0).Height, 562);
    EXPECT_EQ(list.Item(1).Width, 2);
    EXPECT_EQ(list.Item(1).Height, 4);
}

TEST(PageList, APageBecomesCurrentOnceItsTopIsWithinAFifthOfItsHeight) {
    TbwkPageList list;
    for (int i = 0; i < 4; ++i)
        list.AddPage(500, 1000, 1);
    list.CalcBounds(600); // tops 10, 1020, 2030, 3040
    struct Case {
        int y, x, page;
    } cases[] = {
        {0, 0, 0},    {-300, 0, -1}, {819, 0, 0},   {820, 0, 1}, // 1020 - 200
        {3040, 0, 3}, {99999, 0, 3}, {1019, 60, 0}, {1020, 60, 1}, {1500, 60, 1}, {5, 60, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.FindPage(c.y, c.x), c.page) << c.y << "," << c.x;
}

TEST(PageList, WithSeveralPagesInARowThePointChoosesThePage) {
    TbwkPageList list;
    for (int i = 0; i < 6; ++i)
        list.AddPage(80, 100, 1);
    list.CalcBounds(300); // three per row
    const QRect second = list.GetPageBounds(1, 300, false, 1);
    EXPECT_EQ(list.FindPage(second.top() + 5, second.left() + 5), 1);
    EXPECT_EQ(list.FindPage(second.top() + 5, second.right() + 1), 2);
    // A point between pages of a row: the binary search's page stands.
    EXPECT_EQ(list.FindPage(second.top() + 5, second.left() - 5), 2);
}

TEST(PageList, BoundsMirrorForRightToLeftAndDefaultToA4) {
    TbwkPageList list;
    list.AddPage(100, 50, 1);
    list.CalcBounds(400);
    const QRect plain = list.GetPageBounds(0, 400, false, 1);
    EXPECT_EQ(plain, QRect(160, 10, 100, 50));
    EXPECT_EQ(list.GetPageBounds(0, 400, true, 1), QRect(400 - 100 - 160, 10, 100, 50));
    // Out of range: an A4 page at the zoom, centred when it fits.
    EXPECT_EQ(list.GetPageBounds(5, 1000, false, 1), QRect(103, 10, 794, 1123));
    EXPECT_EQ(list.GetPageBounds(-1, 300, false, 0.5), QRect(10, 5, 397, 562));
    EXPECT_EQ(TbwkPageList().GetMaxBounds(), QSize(0, 0));
}
