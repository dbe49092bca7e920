// The table exports' shared rules (the grid of object edges, numbers and dates read back from
// their display format) and their saves: a full disk or a bad path leaves no partial file.
#include "core/Error.h"
#include "core/Numbers.h"
#include "core/TextCodec.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkReport.h"
#include "report/output/CSVExportFilter.h"
#include "report/output/ExportCellValue.h"
#include "report/output/ExportGrid.h"
#include "report/output/HTMLExportFilter.h"
#include "report/output/XLSXExportFilter.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/views/TbwkMemoFormats.h"
#include "report/views/TbwkMemoView.h"

#include "support/FailedSaves.h"
#include "support/TempDir.h"
#include "support/TemplateXml.h"

#include <QBuffer>
#include <QFileInfo>
#include <array>
#include <functional>
#include <gtest/gtest.h>

using namespace bw::report;

namespace {

// One placement case: the objects' rectangles, the cells expected after placement and the pairs
// expected in Joined. Objects are named by their index in rects.
struct GridCase {
    const char* what;
    std::vector<QRectF> rects;
    // Per placed object: object, column, row, column span, row span.
    std::vector<std::array<int, 5>> cells;
    // Each pair names the object whose cell was taken first, then the object joined to it. In the
    // fourth case below, object 1 joins object 0.
    std::vector<std::pair<int, int>> joined;
};

} // namespace

// Each case builds column and row edges from the rectangles' sides and then places the objects on
// them. In the fourth case the edges are 0, 50, 100, 150 across and 0, 20, 40, 60 down, so object
// 0 takes columns 0–1 and rows 0–1. Object 1 starts at column 1, row 1, which lies inside that
// span, so it gets no cell and is joined to object 0.
TEST(ExportGrid, EdgesMakeColumnsAndRowsAndSpansMakeMerges) {
    // In the second case 100 and 100.4, 0 and 0.2, 0 and 0.3, and 20 and 20.2 each merge into one
    // edge. The object at 0.2 therefore spans both columns.
    const GridCase cases[] = {
        {"two columns, a title over both",
         {QRectF(0, 0, 200, 20), QRectF(0, 20, 100, 20), QRectF(100, 20, 100, 20)},
         {{0, 0, 0, 2, 1}, {1, 0, 1, 1, 1}, {2, 1, 1, 1, 1}},
         {}},
        {"edges a hair apart are one edge",
         {QRectF(0, 0, 100, 20), QRectF(100.4, 0.3, 99.8, 19.9), QRectF(0.2, 20, 200, 20)},
         {{0, 0, 0, 1, 1}, {1, 1, 0, 1, 1}, {2, 0, 1, 2, 1}},
         {}},
        {"reading order is row, then column, whatever the tree order",
         {QRectF(100, 20, 100, 20), QRectF(0, 20, 100, 20), QRectF(0, 0, 100, 20)},
         {{2, 0, 0, 1, 1}, {1, 0, 1, 1, 1}, {0, 1, 1, 1, 1}},
         {}},
        {"an object starting in a cell another one took joins that one",
         {QRectF(0, 0, 100, 40), QRectF(50, 20, 100, 40)},
         {{0, 0, 0, 2, 2}},
         {{0, 1}}},
        {"objects in the same first cell join the first one's text",
         {QRectF(0, 0, 100, 20), QRectF(0, 0, 100, 20), QRectF(0, 0, 0.5, 20)},
         {{0, 0, 0, 1, 1}},
         {{0, 1}}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TbwkGridEdges columns = ColumnEdgesOf(c.rects);
        const TbwkGridEdges rows = RowEdgesOf(c.rects);
        const TbwkGridPlacement placement = PlaceOnGrid(c.rects, columns, rows);
        std::vector<std::array<int, 5>> cells;
        // The cells are flattened into the cases' five-number form, so a whole vector compares at
        // once and a mismatch prints every cell.
        for (const TbwkGridCell& cell : placement.Cells)
            cells.push_back({cell.Object, cell.Column, cell.Row, cell.ColumnSpan, cell.RowSpan});
        EXPECT_EQ(cells, c.cells);
        EXPECT_EQ(placement.Joined, c.joined);
    }
}

// Edges 0, 100, 200 across and 0, 20, 40 down put B at column 1, row 0, with row span 2; that also
// takes column 1 of row 1. A starts at column 0, row 1, which is a free cell, so A is placed and
// not joined. Its span stops at one column.
TEST(ExportGrid, AnObjectOverlappingAnotherOnesSpanKeepsOnlyItsFirstCell) {
    // B starts in a free cell but reaches into A's span.
    const std::vector<QRectF> rects{QRectF(0, 20, 200, 20), QRectF(100, 0, 100, 40)};
    const TbwkGridPlacement placement = PlaceOnGrid(rects, ColumnEdgesOf(rects), RowEdgesOf(rects));
    ASSERT_EQ(placement.Cells.size(), 2u);
    const TbwkGridCell& b = placement.Cells[0];
    EXPECT_EQ(b.Object, 1);
    EXPECT_EQ(b.RowSpan, 2); // placed first: rows come first
    const TbwkGridCell& a = placement.Cells[1];
    EXPECT_EQ(a.Object, 0);
    EXPECT_EQ(a.ColumnSpan, 1) << "the span would cover B's second cell";
    EXPECT_TRUE(placement.Joined.empty());
}

// Each case sets a display format, reads the shown text back through CellValueOf, and checks the
// kind, the number and the number format derived. Dates come out as day counts with the time as a
// day fraction: 2026-01-05 is 46027, and 12:30 adds 750/1440 ≈ 0.5208333. A text that does not
// parse in its format stays text.
TEST(ExportCellValue, NumbersAndDatesReadBackInTheirDisplayFormat) {
    struct Case {
        TbwkFormatKind kind;
        const char* format;
        const char* decimal;
        const char* thousands;
        const char* text;
        TbwkCellValue::Kind type;
        double number;
        const char* numberFormat;
    };
    // With ',' as the decimal separator and '.' as the thousands separator, '1.234,50' reads as
    // 1234.5. '%2.2f' maps to '0.00', '%d' to '0', and '%g' to no format. Date formats quote their
    // literal characters and turn 'nn' minutes into 'mm'.
    const Case cases[] = {
        {fkNumeric, "#,##0.00", "", "", "1,234.50", TbwkCellValue::Numeric, 1234.5, "#,##0.00"},
        {fkNumeric, "%2.2f", "", "", " -3.25", TbwkCellValue::Numeric, -3.25, "0.00"},
        {fkNumeric, "%d", "", "", "42", TbwkCellValue::Numeric, 42, "0"},
        {fkNumeric, "%g", "", "", "1e3", TbwkCellValue::Numeric, 1000, ""},
        {fkNumeric, "%2.2n", ",", ".", "1.234,50", TbwkCellValue::Numeric, 1234.5, "#,##0.00"},
        {fkNumeric, "%2.2f", "", "", "n/a", TbwkCellValue::Text, 0, ""},
        {fkNumeric, "%2.2f", "", "", "", TbwkCellValue::Text, 0, ""},
        {fkDateTime, "yyyy-mm-dd", "", "", "2026-01-05", TbwkCellValue::DateTime, 46027,
         "yyyy\"-\"mm\"-\"dd"},
        {fkDateTime, "yyyy/m/d hh:nn", "", "", "2026/1/5 12:30", TbwkCellValue::DateTime,
         46027.5208333333, "yyyy\"/\"m\"/\"d\" \"hh\":\"mm"},
        {fkDateTime, "hh:mm", "", "", "06:00", TbwkCellValue::DateTime, 0.25, "hh\":\"mm"},
        {fkDateTime, "dd mmm yyyy", "", "", "05 一月 2026", TbwkCellValue::Text, 0, ""},
        {fkDateTime, "yyyy-mm-dd", "", "", "2026-13-45", TbwkCellValue::Text, 0, ""},
        {fkText, "", "", "", "12", TbwkCellValue::Text, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.text);
        TbwkFormat format;
        format.Kind = c.kind;
        format.FormatStr = QString::fromUtf8(c.format);
        format.DecimalSeparator = QString::fromUtf8(c.decimal);
        format.ThousandSeparator = QString::fromUtf8(c.thousands);
        const TbwkCellValue value = CellValueOf(QString::fromUtf8(c.text), format);
        EXPECT_EQ(value.Type, c.type);
        if (c.type == TbwkCellValue::Text)
            continue;
        // The tolerance is there because times like 12:30 are day fractions with no exact decimal
        // form.
        EXPECT_NEAR(value.Number, c.number, 1e-6);
        EXPECT_EQ(value.NumberFormat, QString::fromUtf8(c.numberFormat));
    }
}

namespace {

// A prepared report of three framed rows with a number each.
class PreparedRows : public ::testing::Test {
protected:
    // Loads one master-data band of three rows, prepares it, and stops if either step leaves
    // errors. Row is framed. Amount shows the line number times 1000.5 as '#,##0.00'.
    void SetUp() override {
        RegisterReportEngine();
        QBuffer buffer;
        // The replace moves Amount's left edge from 0 to 300, so it sits beside Row rather than on
        // top of it.
        buffer.setData(bw::test::pageTemplate(
            bw::test::band("TbwkMasterData", "Master1", 10, 20, " RowCount=\"3\"",
                           bw::test::memo("Row", "第[<Line>]行", 20, " Frame.Typ=\"15\"") +
                               bw::test::memo("Amount", "[<Line> * 1000.5]", 20,
                                              " DisplayFormat.Kind=\"fkNumeric\" "
                                              "DisplayFormat.FormatStr=\"#,##0.00\"")
                                   .replace("Left=\"0\"", "Left=\"300\""))));
        buffer.open(QIODevice::ReadOnly);
        report.LoadFromStream(buffer);
        // LoadFromStream reports problems through Errors(), so the list is checked before
        // preparing.
        ASSERT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
        report.EngineOptions.NewSilentMode = simSilent;
        ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    }

    TbwkReport report;
    bw::test::TempDir dir;
};

} // namespace

// Each export first finds an older file at its path. The helper gets that path and a callable that
// runs the export, labelled by what.
TEST_F(PreparedRows, AFullDiskKeepsTheOldFileForEveryTableExport) {
    struct Export {
        const char* what;
        const char* name;
        std::function<void(const QString&)> run;
    };
    // The time is taken once, outside the lambdas, so both xlsx cases stamp the same time.
    const QDateTime created = QDateTime::currentDateTimeUtc();
    const Export exports[] = {
        {"csv", "old.csv",
         [&](const QString& path) {
             TbwkCSVExport csv(path);
             PreparedPages(report).Export(csv);
         }},
        {"xlsx", "old.xlsx",
         [&](const QString& path) {
             TbwkXLSXExport xlsx(path);
             xlsx.Created = created; // the same size on every try
             PreparedPages(report).Export(xlsx);
         }},
        {"xlsx, a sheet per page", "old-sheets.xlsx",
         [&](const QString& path) {
             TbwkXLSXExport xlsx(path);
             xlsx.Sheets = TbwkXLSXSheets::PerPage;
             xlsx.Created = created;
             PreparedPages(report).Export(xlsx);
         }},
        {"html", "old.html",
         [&](const QString& path) {
             TbwkHTMLExport html(path);
             PreparedPages(report).Export(html);
         }},
    };
    for (const Export& e : exports) {
        // The old file is rewritten before each case, so every export starts from the same old
        // contents whatever an earlier case left.
        dir.write(e.name, "the file that was there");
        const QString path = dir.file(e.name);
        bw::test::expectFailedSavesKeepTheOldFile(
            path, [&] { e.run(path); }, e.what);
    }
}

// The target's folders do not exist. Each export must throw bw::FileError with the path in its
// message. At the end the first missing folder must still be absent, so none of the exports made
// folders on the way.
TEST_F(PreparedRows, AnUnwritablePathIsAFileErrorAndLeavesNothing) {
    const QString missing = dir.file("no/such/folder/out");
    const std::function<void()> exports[] = {
        [&] {
            TbwkCSVExport csv(missing + ".csv");
            PreparedPages(report).Export(csv);
        },
        [&] {
            TbwkXLSXExport xlsx(missing + ".xlsx");
            PreparedPages(report).Export(xlsx);
        },
        [&] {
            TbwkHTMLExport html(missing + ".html");
            PreparedPages(report).Export(html);
        },
    };
    for (const auto& run : exports) {
        try {
            run();
            // This is reached only if the export returned normally. An exception of another type
            // escapes the catch and fails the test through gtest.
            ADD_FAILURE() << "the export reported success";
        } catch (const bw::FileError& e) {
            EXPECT_TRUE(e.message().contains("no/such/folder")) << e.message().toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file("no")));
}

// Amount is the line number times 1000.5, so row 2 gives 2001, shown as 2,001.00. The thousands
// comma stays unquoted because the separator is ';'. Rows end in CR LF.
TEST_F(PreparedRows, CsvQuotesAndEncodesAsAsked) {
    TbwkCSVExport csv(dir.file("rows.csv"));
    csv.Separator = QLatin1Char(';');
    csv.Encoding = bw::codec::FileEncoding::Gb18030;
    PreparedPages(report).Export(csv);
    EXPECT_EQ(dir.read("rows.csv"),
              bw::codec::encode936(u"第1行;1,000.50\r\n第2行;2,001.00\r\n第3行;3,001.50\r\n"));
    // QuotedField wraps a field in quotes when it holds the separator, a quote or a line break,
    // and it doubles inner quotes. A plain field comes back unchanged.
    EXPECT_EQ(TbwkCSVExport::QuotedField("a;b", u';'), "\"a;b\"");
    EXPECT_EQ(TbwkCSVExport::QuotedField("say \"hi\"", u','), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(TbwkCSVExport::QuotedField("two\nlines", u','), "\"two\nlines\"");
    EXPECT_EQ(TbwkCSVExport::QuotedField("plain", u','), "plain");
}

namespace {

// Keeps what the table exports see of each page: its texts where they lie on the paper.
class RecordedGridTexts : public TbwkExportFilter {
public:
    // This is called once per exported page, in order, so pages[i] holds page i + 1's texts with
    // their rectangles.
    void ExportPage(const TbwkExportedPage& page) override {
        pages.push_back(GridTextsOf(page, TbwkGridTexts::WithText));
    }
    std::vector<std::vector<TbwkGridText>> pages;
};

} // namespace

// The page count and the mirrored margins are known only when the pages go out: the table
// exports print them as the paper does.
TEST(TableExports, PageCountAndMirroredMarginsComeOutAsPrinted) {
    // Forty rows of height 40 run over at least two pages. The footer's text needs the total page
    // count, and with mirrored margins its left edge depends on whether the page is odd or even.
    RegisterReportEngine();
    QByteArray xml = bw::test::pageTemplate(
        bw::test::band("TbwkPageFooter", "Footer", 1000, 20, {},
                       bw::test::memo("PageNo", "第[Page#]页 共[TotalPages#]页")) +
            bw::test::band("TbwkMasterData", "Master1", 40, 40, " RowCount=\"40\"",
                           bw::test::memo("Row", "[Line]")),
        {}, " MirrorMargins=\"True\"");
    // Raising the left margin to 30 makes the left and right margins differ. With equal margins,
    // mirroring would not move the footer and the last check could not tell.
    xml.replace("LeftMargin=\"10\"", "LeftMargin=\"30\"");
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    TbwkReport report;
    report.LoadFromStream(buffer);
    ASSERT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
    report.EngineOptions.NewSilentMode = simSilent;
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();

    RecordedGridTexts recorded;
    PreparedPages(report).Export(recorded);
    // At least two pages are needed because the margin check compares page 1 with page 2.
    ASSERT_GE(recorded.pages.size(), 2u);
    const int total = int(recorded.pages.size());
    std::vector<double> footerLefts;
    for (int i = 0; i < total; ++i)
        for (const TbwkGridText& text : recorded.pages[i])
            if (text.Memo->Name() == "PageNo") {
                // The total is the number of pages that reached the filter. On page 1 of 3 the
                // text is 第1页 共3页.
                EXPECT_EQ(text.Text, QStringLiteral("第%1页 共%2页").arg(i + 1).arg(total));
                footerLefts.push_back(text.Rect.left());
            }
    // There must be one PageNo text per page, so footerLefts[0] and footerLefts[1] belong to pages
    // 1 and 2.
    ASSERT_EQ(footerLefts.size(), size_t(total));
    // 30 mm on the left of odd pages, 10 mm on the left of even ones.
    EXPECT_NEAR(footerLefts[0] - footerLefts[1], 20 * bw::numbers::bw01cm, 0.01);
}
