/*
 * Checks the report page's paper model and its bands directly, without saving. A new page starts
 * with size code 9 at 210 by 297 and no margins, and gets margins only from SetDefaults.
 * Orientation swaps the paper and turns the margins, size codes fill in the paper, and a free
 * width switches the code. Columns divide the width inside the margins, and AlignChildren
 * stretches bands to one column or to the page. The band tests cover each class's band number,
 * refused child loops, column stepping on a data band and the declared order of the data band's
 * published properties.
 */
#include "core/Error.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkPage.h"
#include "report/persist/ReportClasses.h"

#include <gtest/gtest.h>

using namespace bw::report;

TEST(ReportPage, NewPageIsA4PortraitWithoutMargins) {
    TbwkReportPage page;
    EXPECT_EQ(page.PaperSize(), 9);
    EXPECT_EQ(page.PaperWidth(), 210);
    EXPECT_EQ(page.PaperHeight(), 297);
    // 794 and 1123 are 210 and 297 times 3.77953, rounded to whole units; the same factor appears
    // in the band widths further down.
    EXPECT_EQ(page.Width(), 794);
    EXPECT_EQ(page.Height(), 1123);
    EXPECT_EQ(page.LeftMargin + page.RightMargin + page.TopMargin + page.BottomMargin, 0);
    SetPaperDefaultsSource({}); // without printing registered
    // With an empty defaults source, SetDefaults gives margins of 10 and keeps size code 9.
    page.SetDefaults();
    EXPECT_EQ(page.LeftMargin, 10);
    EXPECT_EQ(page.PaperSize(), 9);
}

TEST(ReportPage, PaperOrientationAndMargins) {
    TbwkReportPage page;
    page.SetPaperSize(1);
    page.LeftMargin = 5;
    page.RightMargin = 5;
    page.TopMargin = 10;
    page.BottomMargin = 10;
    // Landscape swaps 215.9 by 279.4 and turns the margins: left and right take the old top and
    // bottom (10), and top and bottom take the old left and right (5).
    page.SetOrientation(poLandscape);
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 279.4);
    EXPECT_DOUBLE_EQ(page.PaperHeight(), 215.9);
    EXPECT_EQ(page.LeftMargin, 10);
    EXPECT_EQ(page.RightMargin, 10);
    EXPECT_EQ(page.TopMargin, 5);
    EXPECT_EQ(page.BottomMargin, 5);
    page.SetOrientation(poPortrait); // and back
    EXPECT_EQ(page.LeftMargin, 5);
    EXPECT_EQ(page.TopMargin, 10);
    page.SetOrientation(poLandscape);

    page.SetPaperSize(9);
    page.SetPaperSize(1); // a table code on a landscape page: swapped
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 279.4);
    EXPECT_DOUBLE_EQ(page.PaperHeight(), 215.9);
    page.SetPaperSize(300); // unknown: sizes stay
    EXPECT_EQ(page.PaperSize(), 300);
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 279.4);
    // A width of its own sets the code to 256 and is rounded to eight decimals, so 100.123456789
    // becomes 100.12345679.
    page.SetPaperWidth(100.123456789);
    EXPECT_EQ(page.PaperSize(), 256);
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 100.12345679);

    // Sizes of nothing are refused and the page keeps its paper.
    for (double bad : {0.0, -5.0})
        EXPECT_THROW(page.SetPaperHeight(bad), bw::Exception) << bad;
    // The refused heights leave the width as it was.
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 100.12345679);

    // A count of 0 is ignored, so the count stays 3.
    page.SetPageCount(3);
    page.SetPageCount(0);
    EXPECT_EQ(page.PageCount(), 3);
}

TEST(ReportPage, ColumnsAndAlignment) {
    TbwkReportPage page;
    page.SetPaperSize(1);
    page.SetOrientation(poLandscape);
    page.LeftMargin = page.RightMargin = 5;
    page.TopMargin = page.BottomMargin = 10;
    // The usable width is 279.4 - 5 - 5 = 269.4, which gives three columns of 89.8.
    page.SetColumns(3);
    EXPECT_DOUBLE_EQ(page.ColumnWidth, 89.8);
    EXPECT_EQ(page.ColumnPositions, QStringList({"0", "89.8", "179.6"}));

    auto* data = new TbwkMasterData(&page);
    auto* header = new TbwkPageHeader(&page);
    auto* vertical = new TbwkMasterData(&page);
    vertical->Vertical = true;
    vertical->SetTop(20);
    // The data band takes one column's width, 89.8 times 3.77953 = 339.401794. The page header
    // spans the width inside the margins. The vertical band spans the height inside the margins,
    // (215.9 - 20) times the factor, less its own top of 20.
    page.AlignChildren();
    EXPECT_NEAR(data->Width(), 339.401794, 1e-9);
    EXPECT_NEAR(header->Width(), (279.4 - 10) * 3.77953, 1e-9);
    EXPECT_NEAR(vertical->Height(), (215.9 - 20) * 3.77953 - 20, 1e-9);
    EXPECT_EQ(page.Width(), 1056); // the whole paper again
    // FindBand matches subclasses as well, and of the two master data bands it returns the one
    // added first.
    EXPECT_EQ(page.FindBand(TbwkDataBand::staticClassInfo()), data);

    page.SetColumns(1000000); // a damaged file cannot make a million columns
    EXPECT_EQ(page.Columns(), TbwkReportPage::kMaxColumns);
}

TEST(Bands, NumbersChildrenAndColumns) {
    TbwkReportPage page;
    struct Case {
        TbwkBand* band;
        int number;
    } cases[] = {
        {new TbwkReportTitle(&page), 0},   {new TbwkReportSummary(&page), 1},
        {new TbwkPageHeader(&page), 2},    {new TbwkPageFooter(&page), 3},
        {new TbwkHeader(&page), 4},        {new TbwkFooter(&page), 5},
        {new TbwkMasterData(&page), 6},    {new TbwkDetailData(&page), 7},
        {new TbwkSubdetailData(&page), 8}, {new TbwkDataBand6(&page), 11},
        {new TbwkGroupHeader(&page), 12},  {new TbwkGroupFooter(&page), 13},
        {new TbwkChild(&page), 14},        {new TbwkColumnHeader(&page), 15},
        {new TbwkColumnFooter(&page), 16}, {new TbwkOverlay(&page), 17},
        {new TbwkNullBand(&page), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.band->BandNumber(), c.number) << c.band->classInfo()->Name.toStdString();

    auto* a = new TbwkChild(&page);
    auto* b = new TbwkChild(&page);
    // b's child is a, so making b the child of a would close a loop: the call throws and a keeps
    // no child.
    b->SetChild(a);
    try {
        a->SetChild(b);
        FAIL();
    } catch (const bw::Exception& e) {
        EXPECT_EQ(e.message(), "Circular child reference is not allowed");
    }
    EXPECT_EQ(a->Child(), nullptr);
    delete a; // a freed child band is forgotten
    EXPECT_EQ(b->Child(), nullptr);

    auto* data = new TbwkMasterData(&page);
    data->Columns = 3;
    data->ColumnWidth = 100;
    data->ColumnGap = 20;
    // Column 3 of 3 starts at (3 - 1) * (100 + 20) = 240.
    data->SetCurColumn(3);
    EXPECT_EQ(data->Left(), 240);
    data->SetCurColumn(4); // past the last column: back to the first
    EXPECT_EQ(data->CurColumn(), 1);
    EXPECT_EQ(data->Left(), 0);
    // The row count sets the record count of the band's own virtual data set.
    data->SetRowCount(2);
    EXPECT_EQ(data->VirtualDataSet()->RecordCount(), 2);
}

TEST(Bands, DataBandPropertiesComeInTheirPublishedOrder) {
    // The order templates write them in: KeepChild after FooterAfterEach, not after Child.
    const QStringList published = {"AllowSplit",
                                   "Child",
                                   "Columns",
                                   "ColumnWidth",
                                   "ColumnGap",
                                   "DataSet",
                                   "DataSetName",
                                   "FooterAfterEach",
                                   "KeepChild",
                                   "KeepFooter",
                                   "KeepHeader",
                                   "KeepTogether",
                                   "OutlineText",
                                   "PrintChildIfInvisible",
                                   "PrintIfDetailEmpty",
                                   "RowCount",
                                   "StartNewPage",
                                   "Stretched",
                                   "OnMasterDetail"};
    QStringList order; // the data band's properties in the class's order, inherited ones left out
    // The properties are walked in the class's declaration order. Filtering by the published list
    // keeps only these names, so any reordering of the declarations shows up here.
    for (const bw::PropertyInfo& p : TbwkDataBand::staticClassInfo().Properties)
        if (published.contains(p.Name))
            order << p.Name;
    EXPECT_EQ(order.join(' ').toStdString(), published.join(' ').toStdString());
}
