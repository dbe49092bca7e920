// Report pages, bands and data-source bindings in templates: the attribute text of the voucher
// layout's page and band, and a save and reload that keeps everything.
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/persist/ReportClasses.h"
#include "report/views/TbwkSubreport.h"

#include "support/StreamBytes.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace bw::report;

namespace {

// The attribute text of the element that starts with `start`, up to its ">" or "/>".
QByteArray element(const QByteArray& xml, const QByteArray& start) {
    // Only the first match counts, so the start text must pick out a single element of the saved
    // document.
    const qsizetype at = xml.indexOf(start);
    // An absent element gives an empty result, which then fails any comparison with the expected
    // text.
    if (at < 0)
        return {};
    // The first '>' after the start closes the start tag, so this relies on no attribute value
    // holding a raw '>'.
    qsizetype end = xml.indexOf('>', at);
    // For a self-closing element, step back over the '/' so that "<X a=\"1\"/>" and "<X a=\"1\">"
    // give the same text.
    if (xml[end - 1] == '/')
        --end;
    // The result keeps the opening '<' and the element name but neither the closing '/' nor the
    // '>'.
    return xml.mid(at, end - at);
}

} // namespace

TEST(PageTemplate, VoucherLayoutRoundTrips) {
    // The source is not part of the report. After the reload the band is bound to this very object
    // again, as the check on band2's data set shows.
    TbwkUserDataSet source;
    source.SetName("bwkDBDataset1");

    TbwkReport report;
    auto* page = new TbwkReportPage(&report);
    page->SetName("Page1");
    page->SetPaperSize(1);
    page->LeftMargin = page->RightMargin = 10;
    page->TopMargin = page->BottomMargin = 5;
    page->SetOrientation(poLandscape); // margins turn to 5/5/10/10
    // With margins of 5 and 5 on the 279.4 landscape width, each of the three columns is (279.4 -
    // 10) / 3 = 89.8 wide, at positions 0, 89.8 and 179.6, as the expected text shows.
    page->SetColumns(3);
    page->PrintOnPreviousPage = true;
    page->OnAfterPrint = "Page1OnAfterPrint";
    auto* band = new TbwkMasterData(page);
    band->SetName("Band3");
    // SetBounds takes left, top, width and height in that order, as the written Left, Top, Width
    // and Height show.
    band->SetBounds(0, 18.89765, 339.401794, 364.72443142);
    band->Columns = 1;
    band->ColumnWidth = 370.393700787402;
    band->ColumnGap = 20;
    // One binding call produces both the DataSet and the DataSetName attribute.
    band->SetDataSet(&source);
    auto* header = new TbwkPageHeader(page);
    header->SetName("PageHeader1");
    header->SetHeight(30);
    header->PrintOnFirstPage = false;
    // With no child band, no Child attribute is written.
    band->SetChild(nullptr);

    const QByteArray xml = bw::test::savedBytes(report);
    // The text is compared exactly, so attribute order matters: Orientation comes before the paper
    // sizes, and the empty guide lists are still written.
    EXPECT_EQ(element(xml, "<TbwkReportPage"),
              "<TbwkReportPage Name=\"Page1\" Orientation=\"poLandscape\" PaperWidth=\"279.4\" "
              "PaperHeight=\"215.9\" PaperSize=\"1\" LeftMargin=\"5\" RightMargin=\"5\" "
              "TopMargin=\"10\" BottomMargin=\"10\" Columns=\"3\" ColumnWidth=\"89.8\" "
              "ColumnPositions.Text=\"0&#13;&#10;89.8&#13;&#10;179.6\" "
              "PrintOnPreviousPage=\"True\" HGuides.Text=\"\" VGuides.Text=\"\" "
              "OnAfterPrint=\"Page1OnAfterPrint\"");
    // RowCount is written as 0 although it was never set.
    EXPECT_EQ(element(xml, "<TbwkMasterData"),
              "<TbwkMasterData Name=\"Band3\" Height=\"364.72443142\" Left=\"0\" "
              "Top=\"18.89765\" Width=\"339.401794\" Columns=\"1\" "
              "ColumnWidth=\"370.393700787402\" ColumnGap=\"20\" DataSet=\"bwkDBDataset1\" "
              "DataSetName=\"bwkDBDataset1\" RowCount=\"0\"");

    // Reload into a new report: the binding comes back through the source's user name.
    TbwkReport copy;
    bw::test::loadBytes(copy, xml);
    EXPECT_TRUE(copy.Errors().isEmpty()) << copy.Errors().join('\n').toStdString();
    // dynamic_cast gives null for a missing or differently typed object, and the ASSERT below then
    // stops the test instead of dereferencing.
    auto* page2 = dynamic_cast<TbwkReportPage*>(copy.FindObject("Page1"));
    auto* band2 = dynamic_cast<TbwkMasterData*>(copy.FindObject("Band3"));
    auto* header2 = dynamic_cast<TbwkPageHeader*>(copy.FindObject("PageHeader1"));
    ASSERT_TRUE(page2 && band2 && header2);
    EXPECT_EQ(page2->Columns(), 3);
    EXPECT_EQ(page2->Orientation(), poLandscape);
    EXPECT_EQ(band2->DataSet(), &source);
    EXPECT_FALSE(header2->PrintOnFirstPage);
    // The loaded report gained its data page; from then on saving and loading change nothing.
    const QByteArray again = bw::test::savedBytes(copy);
    TbwkReport third;
    bw::test::loadBytes(third, again);
    // Comparing as std::string makes gtest print a readable difference if the third save drifts
    // from the second.
    EXPECT_EQ(bw::test::savedBytes(third).toStdString(), again.toStdString());
}

TEST(PageTemplate, AnAbsentDataSourceKeepsItsNameThroughAResave) {
    // A template whose band names a data source that exists nowhere in the program.
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TbwkReport>"
        "<TbwkReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\">"
        "<TbwkMasterData Name=\"Band1\" Height=\"20\" Left=\"0\" Top=\"0\" Width=\"700\" "
        "DataSet=\"NoSuchSource\" DataSetName=\"NoSuchSource\" RowCount=\"0\"/>"
        "</TbwkReportPage></TbwkReport>";
    TbwkReport report;
    QBuffer in;
    in.setData(xml);
    in.open(QIODevice::ReadOnly);
    // The template is loaded straight from a QIODevice rather than through the test helper.
    report.LoadFromStream(in);
    auto* band = dynamic_cast<TbwkMasterData*>(report.FindObject("Band1"));
    ASSERT_TRUE(band);
    // No object is bound, yet the name is kept and written back on the next save.
    EXPECT_EQ(band->DataSet(), nullptr);
    EXPECT_EQ(band->DataSetName(), "NoSuchSource");
    EXPECT_TRUE(bw::test::savedBytes(report).contains("DataSetName=\"NoSuchSource\""));
}

TEST(PageTemplate, FrameAndBackgroundPictureSurviveAResave) {
    TbwkReport report;
    auto* page = new TbwkReportPage(&report);
    page->SetName("Page1");
    // The two flags together are written as the single number 5.
    page->Frame().Typ = ftLeft | ftTop;
    // The width goes to every line: after reload the top line has width 2, while only the left
    // line was given a colour.
    page->Frame().SetWidth(2);
    page->Frame().LeftLine().Color = 255;
    // 0xFFFFFF is written in decimal, as 16777215.
    page->Color = 0xFFFFFF;
    // A 4 by 3 image encoded as PNG in memory, so the reload can be checked by its decoded size.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    // The picture data is a class-name tag plus the PNG bytes, and it is saved as
    // BackPicture.PropData.
    page->BackPicture().SetData({"TPNGObject", png.data()});

    const QByteArray xml = bw::test::savedBytes(report);
    const QByteArray attributes = element(xml, "<TbwkReportPage");
    EXPECT_TRUE(attributes.contains("BackPicture.PropData=\"")) << attributes.constData();
    EXPECT_TRUE(attributes.contains(" Color=\"16777215\""));
    EXPECT_TRUE(
        attributes.contains("Frame.Typ=\"5\" Frame.Width=\"2\" Frame.LeftLine.Color=\"255\""))
        << attributes.constData();

    TbwkReport copy;
    bw::test::loadBytes(copy, xml);
    EXPECT_TRUE(copy.Errors().isEmpty()) << copy.Errors().join('\n').toStdString();
    auto* page2 = dynamic_cast<TbwkReportPage*>(copy.FindObject("Page1"));
    ASSERT_TRUE(page2);
    EXPECT_EQ(page2->Frame().LeftLine().Color, 255);
    EXPECT_EQ(page2->Frame().TopLine().Color, 0);
    EXPECT_EQ(page2->Frame().TopLine().Width, 2);
    EXPECT_EQ(page2->BackPicture().Image().size(), QSize(4, 3));
    // The reloaded page writes exactly the same attribute text as the first save.
    EXPECT_EQ(element(bw::test::savedBytes(copy), "<TbwkReportPage"), attributes);
}

TEST(PageTemplate, SubreportsLinkTheirPageBothWays) {
    TbwkReport report;
    auto* page1 = new TbwkReportPage(&report);
    page1->SetName("Page1");
    auto* band = new TbwkMasterData(page1);
    band->SetName("Band1");
    auto* page2 = new TbwkReportPage(&report);
    page2->SetName("Page2");
    auto* sub = new TbwkSubreport(band);
    sub->SetName("Subreport1");
    sub->SetBounds(10, 5, 200, 40);
    // Linking from the subreport side also sets the page's Subreport.
    sub->SetPage(page2);
    EXPECT_EQ(page2->Subreport(), sub);
    // A new subreport lacks the csoPreviewVisible flag.
    EXPECT_FALSE(sub->BehaviourFlags() & csoPreviewVisible);

    const QByteArray xml = bw::test::savedBytes(report);
    // The page is written by its name, and ShowHint is written as False.
    EXPECT_EQ(element(xml, "<TbwkSubreport"),
              "<TbwkSubreport Name=\"Subreport1\" Left=\"10\" Top=\"5\" Width=\"200\" "
              "Height=\"40\" ShowHint=\"False\" Page=\"Page2\"");
    TbwkReport copy;
    bw::test::loadBytes(copy, xml);
    EXPECT_TRUE(copy.Errors().isEmpty()) << copy.Errors().join('\n').toStdString();
    auto* sub2 = dynamic_cast<TbwkSubreport*>(copy.FindObject("Subreport1"));
    auto* page2copy = dynamic_cast<TbwkReportPage*>(copy.FindObject("Page2"));
    ASSERT_TRUE(sub2 && page2copy);
    // After reload, both directions of the link point into the copy, not to objects of the first
    // report.
    EXPECT_EQ(sub2->Page(), page2copy);
    EXPECT_EQ(page2copy->Subreport(), sub2);

    delete page2copy; // freeing the page clears the subreport's link
    EXPECT_EQ(sub2->Page(), nullptr);
    delete sub; // and freeing the subreport clears the page's
    EXPECT_EQ(page2->Subreport(), nullptr);
}

TEST(PageTemplate, AStringListTextEndingInALineBreakMakesNoEmptyLastLine) {
    // Lines are joined with CR LF and one final CR LF is dropped when written; read back, a
    // final break is no empty line, so the text comes back as a template writes it.
    struct Case {
        QByteArray attribute;
        QStringList lines;
        QByteArray written;
    };
    // First case: the final break makes no empty line and is written without it. Second: two
    // breaks after "x" give one empty last line, written back as a single break. Third: a lone LF
    // and a lone CR each end a line, and both are written back as CR LF.
    const Case cases[] = {
        {R"(ScriptText.Text="begin&#13;&#10;end.&#13;&#10;")",
         {"begin", "end."},
         R"(ScriptText.Text="begin&#13;&#10;end.")"},
        {R"(ReportOptions.Description.Text="x&#13;&#10;&#13;&#10;")",
         {"x", ""},
         R"(ReportOptions.Description.Text="x&#13;&#10;")"},
        {R"(ScriptText.Text="a&#10;b&#13;c")",
         {"a", "b", "c"},
         R"(ScriptText.Text="a&#13;&#10;b&#13;&#10;c")"},
    };
    for (const Case& c : cases) {
        TbwkReport report;
        // Silent mode, so any load error goes into Errors() and not into a message box.
        report.EngineOptions.NewSilentMode = simSilent;
        bw::test::loadBytes(report, "<?xml version=\"1.0\"?><TbwkReport " + c.attribute + "/>");
        // The attribute name decides which string list is checked.
        const QStringList lines =
            c.attribute.startsWith("Script") ? report.ScriptText : report.ReportOptions.Description;
        EXPECT_EQ(lines, c.lines) << c.attribute.constData();
        EXPECT_TRUE(bw::test::savedBytes(report).contains(c.written)) << c.attribute.constData();
    }

    // Column positions are a string list too: the trailing break is dropped, and "89.80" stays as
    // the written text instead of being reformatted.
    TbwkReport report;
    bw::test::loadBytes(report,
                        "<?xml version=\"1.0\"?><TbwkReport><TbwkReportPage Name=\"P\" "
                        "ColumnPositions.Text=\"0&#13;&#10;89.80&#13;&#10;\"/></TbwkReport>");
    auto* page = dynamic_cast<TbwkReportPage*>(report.FindObject("P"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ColumnPositions, QStringList({"0", "89.80"}));
}
