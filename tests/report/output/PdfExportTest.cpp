// The PDF export of prepared pages: the outline as bookmarks, the views' addresses, page
// numbers and anchors as links, the report's author; checked with poppler's tools.
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkReport.h"
#include "report/output/PdfExportFilter.h"
#include "report/pages/TbwkPreviewPages.h"

#include "support/TempDir.h"
#include "support/TemplateXml.h"
#include "support/ToolRun.h"

#include <QBuffer>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace bw::report;
using bw::test::band;
using bw::test::memo;
using bw::test::pageTemplate;

namespace {

// Three pages, one row each; every row is a bookmark and an anchor "RowN", and links to an
// address, to the third row's anchor, to page 2 and to an anchor that does not exist.
QByteArray linkedReport() {
    const QString links =
        memo("Web", "web", 20, " URL=\"http://example.com/?q=[Line]\"") +
        memo("ToAnchor", "anchor", 20, " URL=\"#row3\"").replace("Top=\"0\"", "Top=\"30\"") +
        memo("ToPage", "page", 20, " URL=\"@2\"").replace("Top=\"0\"", "Top=\"60\"") +
        memo("Lost", "lost", 20, " URL=\"#nowhere\"").replace("Top=\"0\"", "Top=\"90\"");
    return pageTemplate(
        band("TbwkMasterData", "Master1", 10, 900,
             " RowCount=\"3\" OutlineText=\"'Row' + IntToStr(&lt;Line&gt;)\" "
             "OnAfterPrint=\"Master1OnAfterPrint\"",
             links),
        " ReportOptions.Author=\"王五\" ReportOptions.Name=\"Linked\""
        " ScriptText.Text=\"var n: Integer;&#13;&#10;"
        "procedure Master1OnAfterPrint(Sender: TbwkComponent);&#13;&#10;begin&#13;&#10;"
        "  n := n + 1;&#13;&#10;  Engine.AddAnchor('Row' + IntToStr(n));&#13;&#10;end;&#13;&#10;"
        "begin&#13;&#10;end.\"");
}

} // namespace

TEST(PdfExport, OutlineBecomesBookmarksAndViewAddressesBecomeLinks) {
    RegisterReportEngine();
    bw::test::TempDir dir;
    TbwkReport report;
    QBuffer buffer;
    buffer.setData(linkedReport());
    buffer.open(QIODevice::ReadOnly);
    report.LoadFromStream(buffer);
    ASSERT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
    report.EngineOptions.NewSilentMode = simSilent;
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    ASSERT_EQ(PreparedPages(report).Count(), 3);

    TbwkPdfExportFilter pdf(dir.file("linked.pdf"));
    pdf.Title = report.ReportOptions.Name;
    pdf.Author = report.ReportOptions.Author;
    PreparedPages(report).Export(pdf);

    const auto info = bw::test::runTool("pdfinfo", {dir.file("linked.pdf")});
    EXPECT_TRUE(info.out.contains(QStringLiteral("Author:          王五")))
        << info.out.toStdString();
    const auto xml =
        bw::test::runTool("pdftohtml", {"-xml", "-i", "-stdout", "-q", dir.file("linked.pdf")});
    ASSERT_EQ(xml.exitCode, 0) << xml.err.toStdString();
    QString outline = xml.out.mid(xml.out.indexOf("<outline>"));
    outline.remove(QRegularExpression("\\s"));
    EXPECT_TRUE(outline.startsWith(QStringLiteral("<outline><itempage=\"1\">Row1</item><itempage="
                                                  "\"2\">Row2</item><itempage=\"3\">Row3</item>")))
        << outline.toStdString();
    // Per page: the address with its expression filled in, the anchor and the page number;
    // the unknown anchor is no link.
    EXPECT_EQ(xml.out.count(QStringLiteral("<a href")), 9) << xml.out.toStdString();
    EXPECT_TRUE(xml.out.contains(QStringLiteral("href=\"http://example.com/?q=2\"")));

    // Exporting only page 2 keeps links into it and drops those to pages left out.
    TbwkPdfExportFilter single(dir.file("single.pdf"));
    single.PageNumbers = QStringLiteral("2");
    PreparedPages(report).Export(single);
    const auto one =
        bw::test::runTool("pdftohtml", {"-xml", "-i", "-stdout", "-q", dir.file("single.pdf")});
    EXPECT_EQ(one.out.count(QStringLiteral("<a href")), 2) << one.out.toStdString(); // web, @2
    EXPECT_TRUE(one.out.contains(QStringLiteral("Row2")));
    EXPECT_FALSE(one.out.contains(QStringLiteral(">Row1<")));
}
