// bwreport render to a spreadsheet, CSV and a web page, read back by other programs: openpyxl
// reads the workbook, Python's csv module the CSV, and a headless Chromium shows the web page
// with the texts where the PNG export has them and the rest drawn as that export draws it.

#include "core/Numbers.h"
#include "platform/SqlDataset.h"
#include "support/TempDir.h"
#include "support/TemplateXml.h"
#include "support/ToolRun.h"
#include "support/VoucherTable.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using bw::test::bwreportPath;
using bw::test::ToolRun;

namespace {

// The system's Python, which has the Debian modules (openpyxl).
const QString kPython = QStringLiteral("/usr/bin/python3");

// Each test renders into its own TempDir, which also holds data.db, the outputs, the Chromium
// profile and its screenshot.
class BwreportExport : public ::testing::Test {
protected:
    void SetUp() override {
        if (bwreportPath().isEmpty())
            GTEST_SKIP() << "bwreport is not built in this build folder";
        // The voucher helper writes the danwei table that renderVouchers queries; the voucher
        // workbook test expects two pages and the numbers A0000 and A1 to A7 from it.
        bw::test::writeVoucherTable(dir.file("data.db"), 7, bw::test::VoucherSample::Included);
        bw::platform::SqlConnection c;
        c.database = dir.file("data.db");
        bw::platform::SqlDataset sales(c, "select * from sales");
        sales.execute("create table sales (\"区域\" text, \"商品\" text, \"数量\" integer, "
                      "\"金额\" real, \"日期\" text)");
        // The first goods name holds a comma and double quotes, so the CSV must quote it and the
        // workbook must keep it as text; 1234.5 and 88 in 华北 sum to the 1322.5 total looked for
        // later.
        sales.execute(QString::fromUtf8(
            "insert into sales values ('华北', '苹果, \"红富士\"', 3, 1234.5, '2026-01-05'), "
            "('华北', '梨', 10, 88, '2026-01-06'), ('华南', '香蕉', 7, 21.25, '2026-02-01')"));
    }

    // The voucher template is read from the source tree; the caller's output options are appended
    // last.
    ToolRun renderVouchers(const QStringList& output) {
        return bw::test::runTool(bwreportPath(),
                                 QStringList{"render", source("data/voucher/A416.bwt"), "--db",
                                             dir.file("data.db"), "--dataset",
                                             "bwkDBDataset1=select * from danwei"} +
                                     output);
    }

    // Ordering by the first column, 区域, puts the 华北 rows before 华南, the order in which the CSV
    // test lists the groups.
    ToolRun renderSales(const QStringList& output) {
        return bw::test::runTool(bwreportPath(),
                                 QStringList{"render", source("tests/report/output/grouped.bwt"),
                                             "--db", dir.file("data.db"), "--dataset",
                                             "bwkDBDataset1=select * from sales order by 1"} +
                                     output);
    }

    static QString source(const QString& path) {
        // With BW_SOURCE_DIR unset the result is a path from the root folder.
        return qEnvironmentVariable("BW_SOURCE_DIR") + QLatin1Char('/') + path;
    }

    // Runs a Python script on the file and reads the JSON it prints.
    QJsonValue python(const QString& script, const QString& file) {
        const ToolRun r = bw::test::runTool(kPython, {"-c", script, file});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // A failing script fails the test through EXPECT_EQ and prints no JSON, so the returned
        // value is undefined and its object or array is empty, which the callers assert against.
        return QJsonDocument::fromJson(r.out.toUtf8()).object().value("result");
    }

    // An empty path here makes both web page tests skip.
    static QString chromium() { return QStandardPaths::findExecutable("chromium"); }

    // The first page of a web page as headless Chromium shows it at one pixel per CSS pixel in
    // a window of the paper's size (the page sits at the window's corner).
    QImage shownByChromium(const QString& html, QSize paper) {
        // Device scale 1 and a window of the paper's pixel size put the screenshot on the same
        // pixel grid as the PNG export; the profile folder stays inside the temp folder.
        const ToolRun shot = bw::test::runTool(
            chromium(),
            {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
             "--force-device-scale-factor=1",
             QString("--window-size=%1,%2").arg(paper.width()).arg(paper.height()),
             "--user-data-dir=" + dir.file("profile"), "--screenshot=" + dir.file("shot.png"),
             QUrl::fromLocalFile(html).toString()},
            120000);
        const QImage shown(dir.file("shot.png"));
        // A null image means Chromium wrote no screenshot, and its standard error is shown.
        EXPECT_FALSE(shown.isNull()) << shot.err.toStdString();
        return shown;
    }

    bw::test::TempDir dir;
};

const char* const kNoChromium =
    "chromium is not installed (Debian package chromium): the web page cannot be shown";

// Every cell with a value: coordinate, value, type, number format, font, borders, fill; and
// the merged ranges.
const char* const kReadWorkbook = R"PY(
import json, sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "cells": {}, "merged": []}
for ws in wb.worksheets:
    out["merged"] += [str(r) for r in ws.merged_cells.ranges]
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            v = c.value.isoformat() if isinstance(c.value, datetime.datetime) else c.value
            out["cells"][ws.title + "!" + c.coordinate] = {
                "value": v, "type": c.data_type, "format": c.number_format,
                "font": c.font.name, "size": c.font.sz, "bold": bool(c.font.b),
                "italic": bool(c.font.i), "align": c.alignment.horizontal,
                "left": c.border.left.style, "top": c.border.top.style,
                "fill": c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None}
print(json.dumps({"result": out}))
)PY";

// Opening with an empty newline leaves line endings to the csv module, so quoted fields and row
// ends read back as the file holds them.
const char* const kReadCsv = R"PY(
import csv, json, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    print(json.dumps({"result": list(csv.reader(f))}))
)PY";

} // namespace

TEST_F(BwreportExport, TheGroupedReportAsAWorkbookKeepsValuesTypesMergesFontsAndBorders) {
    const ToolRun r = renderSales({"--xlsx", dir.file("sales.xlsx")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Cells are keyed by sheet name, '!' and coordinate; cells without a value are not listed.
    const QJsonObject book = python(kReadWorkbook, dir.file("sales.xlsx")).toObject();
    ASSERT_FALSE(book.isEmpty());
    const QJsonObject cells = book["cells"].toObject();
    // Find a cell by its value: the layout's columns decide where it stands.
    const auto cellOf = [&](const QJsonValue& value) {
        // Iterates in key order and returns the first cell whose value equals the one asked for,
        // or an empty name when none does, which the ASSERTs below test.
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it->toObject()["value"] == value)
                return std::make_pair(it.key(), it->toObject());
        return std::make_pair(QString(), QJsonObject());
    };
    const auto [titleAt, title] = cellOf(QString::fromUtf8("销售汇总"));
    ASSERT_FALSE(titleAt.isEmpty()) << QJsonDocument(cells).toJson().toStdString();
    EXPECT_TRUE(title["bold"].toBool());
    EXPECT_EQ(title["size"].toDouble(), 16);
    EXPECT_EQ(title["font"].toString(), "Arial");
    EXPECT_EQ(title["align"].toString(), "center");

    const auto [regionAt, region] = cellOf(QString::fromUtf8("区域: 华北"));
    EXPECT_TRUE(region["italic"].toBool());
    // openpyxl reports the fill colour as ARGB text, so the leading FF is its alpha.
    EXPECT_EQ(region["fill"].toString(), "FFF0F0F0");

    // Numbers and dates are typed values with the display format's number format.
    const auto [amountAt, amount] = cellOf(1234.5);
    ASSERT_FALSE(amountAt.isEmpty()) << QJsonDocument(cells).toJson().toStdString();
    // Type n with format #,##0.00 means the amount is stored as the number 1234.5, while the CSV
    // writes the displayed 1,234.50.
    EXPECT_EQ(amount["type"].toString(), "n");
    EXPECT_EQ(amount["format"].toString(), "#,##0.00");
    EXPECT_EQ(amount["left"].toString(), "thin");
    EXPECT_EQ(amount["align"].toString(), "right");
    const auto [quantityAt, quantity] = cellOf(3);
    EXPECT_EQ(quantity["format"].toString(), "0");
    // The reader turns datetimes into ISO text, so the date cell is found by 2026-01-05T00:00:00
    // and must have openpyxl type d.
    const auto [dayAt, day] = cellOf(QStringLiteral("2026-01-05T00:00:00"));
    EXPECT_EQ(day["type"].toString(), "d");
    // 1322.5 is 1234.5 + 88, the total of the 华北 group.
    const auto [totalAt, total] = cellOf(1322.5);
    ASSERT_FALSE(totalAt.isEmpty());
    EXPECT_TRUE(total["bold"].toBool());
    EXPECT_EQ(total["top"].toString(), "medium"); // a 2-pixel frame line
    // Text stays text, quotes and comma included.
    const auto [goodsAt, goods] = cellOf(QString::fromUtf8("苹果, \"红富士\""));
    // Type s: the text with its comma and quotes is stored as a string, not parsed or split.
    EXPECT_EQ(goods["type"].toString(), "s");

    // The title spans the four data columns, the total's label the first two.
    const QJsonArray merged = book["merged"].toArray();
    // Drops the sheet prefix and returns the merged range that starts at that cell, or an empty
    // string when none does.
    const auto mergedFrom = [&](const QString& at) {
        const QString cell = at.section('!', 1);
        for (const QJsonValue& range : merged)
            if (range.toString().startsWith(cell + ":"))
                return range.toString();
        return QString();
    };
    const QString titleRange = mergedFrom(titleAt);
    EXPECT_FALSE(titleRange.isEmpty());
    // Only the first letter of the range's last cell is compared with the date's column, which
    // holds while the columns are single letters.
    EXPECT_EQ(titleRange.section(':', 1).at(0), dayAt.section('!', 1).at(0))
        << titleRange.toStdString();
    const QString labelRange = mergedFrom(cellOf(QString::fromUtf8("合计")).first);
    // The total's label range must end in the quantity column, the second of the four.
    EXPECT_EQ(labelRange.section(':', 1).at(0), quantityAt.section('!', 1).at(0))
        << labelRange.toStdString();

    // A framed merged cell shows its frame on every edge: the edge cells carry the borders.
    const QString regionRange = mergedFrom(regionAt);
    ASSERT_FALSE(regionRange.isEmpty());
    // Only the range's corner cells are read: left and top borders on the first cell, right and
    // bottom on the last.
    const ToolRun edges = bw::test::runTool(
        kPython, {"-c",
                  "import sys, openpyxl\n"
                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                  "first, last = sys.argv[2].split(':')\n"
                  "print(ws[first].border.left.style, ws[first].border.top.style,\n"
                  "      ws[last].border.right.style, ws[last].border.bottom.style)",
                  dir.file("sales.xlsx"), regionRange});
    EXPECT_EQ(edges.out.trimmed(), "thin thin thin thin") << edges.err.toStdString();

    // All pages on one sheet.
    ASSERT_EQ(book["sheets"].toArray().size(), 1);
}

TEST_F(BwreportExport, TheVoucherWorkbookHoldsEveryVoucherWithPageBreaksKept) {
    const ToolRun r = renderVouchers({"--xlsx", dir.file("vouchers.xlsx")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The tool reports the page count on standard output.
    EXPECT_EQ(r.out, "pages: 2\n");
    const QJsonObject book = python(kReadWorkbook, dir.file("vouchers.xlsx")).toObject();
    const QJsonObject cells = book["cells"].toObject();
    QStringList numbers;
    // Voucher numbers are the values starting with A; sorting them makes the check independent of
    // cell order.
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it->toObject()["value"].toString().startsWith('A'))
            numbers << it->toObject()["value"].toString();
    numbers.sort();
    EXPECT_EQ(numbers, QStringList({"A0000", "A1", "A2", "A3", "A4", "A5", "A6", "A7"}));
    const ToolRun breaks = bw::test::runTool(
        kPython, {"-c",
                  "import sys, openpyxl; ws = openpyxl.load_workbook(sys.argv[1]).active; "
                  "print(len(ws.row_breaks.brk))",
                  dir.file("vouchers.xlsx")});
    // Two pages on one sheet give one row break between them.
    EXPECT_EQ(breaks.out.trimmed(), "1") << breaks.err.toStdString();
}

TEST_F(BwreportExport, TheGroupedReportAsCsvReadsBackRowByRow) {
    const ToolRun r = renderSales({"--csv", dir.file("sales.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray rows = python(kReadCsv, dir.file("sales.csv")).toArray();
    QStringList lines;
    // Each row becomes its fields joined by '|', so empty fields show as adjacent bars: headings
    // fill only the first of four columns and totals leave goods and date empty.
    for (const QJsonValue& row : rows) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields << field.toString();
        lines << fields.join('|');
    }
    EXPECT_EQ(lines,
              QStringList({QString::fromUtf8("销售汇总|||"), QString::fromUtf8("区域: 华北|||"),
                           QString::fromUtf8("苹果, \"红富士\"|3|1,234.50|2026-01-05"),
                           QString::fromUtf8("梨|10|88.00|2026-01-06"),
                           QString::fromUtf8("合计||1,322.50|"), QString::fromUtf8("区域: 华南|||"),
                           QString::fromUtf8("香蕉|7|21.25|2026-02-01"),
                           QString::fromUtf8("合计||21.25|")}));
}

TEST_F(BwreportExport, AnOutputThatCannotBeWrittenFailsAndLeavesNothing) {
    for (const char* option : {"--xlsx", "--csv", "--html"}) {
        SCOPED_TRACE(option);
        // The folder does not exist, so each format must exit with 1, name the path in its message
        // and create no folder.
        const ToolRun r = renderSales({option, dir.file("no/such/folder/out")});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("no/such/folder")) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.file("no")));
    }
}

namespace {

// The bounding box of the dark pixels of an image within a rectangle; null when there are none.
QRect inkBox(const QImage& image, const QRect& area) {
    // Starts null, and each dark pixel is united in, so a single dark pixel at (5, 7) gives
    // QRect(5, 7, 1, 1); grey below 140 counts as ink.
    QRect box;
    // Clipping to the image keeps pixel() inside the image when an area overhangs it.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < 140)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST_F(BwreportExport, TheWebPageShowsTheTextsWhereTheImageExportHasThem) {
    if (chromium().isEmpty())
        GTEST_SKIP() << kNoChromium;
    ASSERT_EQ(renderVouchers({"--html", dir.file("vouchers.html")}).exitCode, 0);
    // The same report is rendered as a web page and as page images in the png folder, where
    // 0001.png is the first page.
    ASSERT_EQ(renderVouchers({"--png", dir.file("png")}).exitCode, 0);
    const QImage drawn(dir.file("png/0001.png"));
    ASSERT_EQ(drawn.size(), QSize(1056, 816));
    // The PNG's size sets Chromium's window, so both images share one pixel grid.
    const QImage shown = shownByChromium(dir.file("vouchers.html"), drawn.size());
    ASSERT_FALSE(shown.isNull());

    // Each text box of the first page: the ink inside it lies where the image has it.
    QFile html(dir.file("vouchers.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    QString page = QString::fromUtf8(html.readAll());
    // Cutting before the second page's element keeps only the first page's text boxes, the page
    // the screenshot shows.
    page = page.left(page.indexOf("class=\"page\" id=\"p2\""));
    // Text boxes are elements of class b placed by left, top, width and height in CSS pixels,
    // captured in that order.
    static const QRegularExpression textBox(
        "class=\"b\" "
        "style=\"left:([\\d.]+)px;top:([\\d.]+)px;width:([\\d.]+)px;height:([\\d.]+)px");
    int compared = 0;
    for (auto it = textBox.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Shrinking each box by 2 pixels on every side keeps frame lines and the ink of
        // neighbouring boxes out of the comparison.
        const QRect area = QRectF(m.captured(1).toDouble(), m.captured(2).toDouble(),
                                  m.captured(3).toDouble(), m.captured(4).toDouble())
                               .toRect()
                               .adjusted(2, 2, -2, -2);
        const QRect expected = inkBox(drawn, area), actual = inkBox(shown, area);
        // Boxes blank in both images are skipped and not counted.
        if (expected.isNull() && actual.isNull())
            continue;
        SCOPED_TRACE(QString("text box %1,%2").arg(area.left()).arg(area.top()).toStdString());
        ASSERT_FALSE(actual.isNull());
        ASSERT_FALSE(expected.isNull());
        // Each edge of the ink may differ by up to 4 pixels between the browser's and the
        // exporter's text drawing.
        EXPECT_NEAR(actual.left(), expected.left(), 4);
        EXPECT_NEAR(actual.top(), expected.top(), 4);
        EXPECT_NEAR(actual.right(), expected.right(), 4);
        EXPECT_NEAR(actual.bottom(), expected.bottom(), 4);
        ++compared;
    }
    // Requiring at least 12 compared boxes makes a page whose boxes all came out blank fail.
    EXPECT_GE(compared, 12) << "each voucher's number and notice";
}

// What the web page cannot give as text it draws as the paper has it: the page's colour, a
// turned memo, ruled lines, and the page count known only when the pages go out.
TEST_F(BwreportExport, TheWebPageDrawsPageColourTurnedTextRulesAndPageCountAsTheImageDoes) {
    if (chromium().isEmpty())
        GTEST_SKIP() << kNoChromium;
    using bw::test::memo;
    struct Box {
        const char* what;
        QRectF rect; // on the paper, in pixels at 96 per inch
        QString xml;
    };
    // The template's Left and Top count from the margin, which the expected rectangles add.
    const double margin = 10 * bw::numbers::bw01cm;
    // Each object is the memo helper's markup with position and width replaced: a memo turned by
    // 90 degrees, two underlined lines with the bar turned into CR LF, and a text that needs the
    // total page count.
    const Box boxes[] = {
        {"turned memo",
         {margin + 20, margin + 20, 40, 200},
         memo("Turned", "竖排的文字", 200, " Rotation=\"90\"")
             .replace("Left=\"0\" Top=\"0\" Width=\"300\"", "Left=\"20\" Top=\"20\" Width=\"40\"")},
        {"ruled memo",
         {margin + 100, margin + 20, 300, 100},
         memo("Ruled", "第一行|第二行", 100, " Underlines=\"True\"")
             .replace("Left=\"0\" Top=\"0\"", "Left=\"100\" Top=\"20\"")
             .replace("|", "&#13;&#10;")},
        {"page count",
         {margin + 450, margin + 20, 200, 20},
         memo("Pages", "共[TotalPages#]页")
             .replace("Left=\"0\" Top=\"0\" Width=\"300\"",
                      "Left=\"450\" Top=\"20\" Width=\"200\"")},
    };
    QString objects;
    for (const Box& box : boxes)
        objects += box.xml;
    // The three memos sit in a title band 240 high, and the page gets a colour attribute so the
    // blank paper is not white.
    dir.write("decorated.bwt", bw::test::pageTemplate(
                                   bw::test::band("TbwkReportTitle", "Title", 0, 240, {}, objects),
                                   {}, " Color=\"14745599\""));
    const auto render = [&](const QStringList& output) {
        return bw::test::runTool(bwreportPath(),
                                 QStringList{"render", dir.file("decorated.bwt")} + output);
    };
    ASSERT_EQ(render({"--html", dir.file("decorated.html")}).exitCode, 0);
    ASSERT_EQ(render({"--png", dir.file("png")}).exitCode, 0);
    const QImage drawn(dir.file("png/0001.png"));
    ASSERT_EQ(drawn.size(), QSize(794, 1123));
    // The page image's size again becomes Chromium's window.
    const QImage shown = shownByChromium(dir.file("decorated.html"), drawn.size());
    ASSERT_FALSE(shown.isNull());

    // A point away from all three boxes shows only paper, whose colour in the screenshot must
    // match the PNG within 3 per channel.
    const QPoint blank(400, 700);
    EXPECT_NE(drawn.pixel(blank), qRgb(255, 255, 255)) << "the page has its colour";
    EXPECT_NEAR(qRed(shown.pixel(blank)), qRed(drawn.pixel(blank)), 3);
    EXPECT_NEAR(qGreen(shown.pixel(blank)), qGreen(drawn.pixel(blank)), 3);
    EXPECT_NEAR(qBlue(shown.pixel(blank)), qBlue(drawn.pixel(blank)), 3);
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.what);
        // Growing each rectangle by 3 pixels catches ink at or just past the box edge; unlike the
        // text boxes, every box here must have ink in both images.
        const QRect area = box.rect.toRect().adjusted(-3, -3, 3, 3);
        const QRect expected = inkBox(drawn, area), actual = inkBox(shown, area);
        ASSERT_FALSE(expected.isNull());
        ASSERT_FALSE(actual.isNull());
        EXPECT_NEAR(actual.left(), expected.left(), 4);
        EXPECT_NEAR(actual.top(), expected.top(), 4);
        EXPECT_NEAR(actual.right(), expected.right(), 4);
        EXPECT_NEAR(actual.bottom(), expected.bottom(), 4);
    }
}

TEST_F(BwreportExport, ScriptsExportThroughTheFilterClasses) {
    // One page with a master band of three records: memo A prints each record's line number, memo
    // B a text holding the semicolon used as separator below.
    dir.write("rows.bwt",
              "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TbwkReport>"
              "<TbwkReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" "
              "PaperSize=\"9\"><TbwkMasterData Name=\"Master1\" Left=\"0\" Top=\"0\" "
              "Width=\"700\" Height=\"20\" RowCount=\"3\"><TbwkMemoView Name=\"A\" Left=\"0\" "
              "Top=\"0\" Width=\"100\" Height=\"20\" Text=\"Row [&lt;Line&gt;]\"/>"
              "<TbwkMemoView Name=\"B\" Left=\"100\" Top=\"0\" Width=\"100\" Height=\"20\" "
              "Text=\"x;y\"/></TbwkMasterData></TbwkReportPage></TbwkReport>");
    // The script prepares the report, exports page 1 to CSV with ';', exports a workbook with one
    // sheet per page, then tries a two-character separator, whose exception it catches and reports
    // as refused.
    dir.write("export.pas", QByteArray("var R: TbwkReport; C: TbwkCSVExport; X: TbwkXLSXExport;\n"
                                       "begin\n"
                                       "  R := TbwkReport.Create(nil);\n"
                                       "  R.LoadFromFile('$DIR/rows.bwt');\n"
                                       "  ShowMessage(R.PrepareReport);\n"
                                       "  C := TbwkCSVExport.Create;\n"
                                       "  C.FileName := '$DIR/rows.csv';\n"
                                       "  C.Separator := ';';\n"
                                       "  C.PageNumbers := '1';\n"
                                       "  R.Export(C);\n"
                                       "  X := TbwkXLSXExport.Create;\n"
                                       "  X.FileName := '$DIR/rows.xlsx';\n"
                                       "  X.SheetPerPage := True;\n"
                                       "  R.Export(X);\n"
                                       "  C.Separator := ';;';\n"
                                       "  try R.Export(C) except ShowMessage('refused') end;\n"
                                       "end.")
                                .replace("$DIR", dir.path().toUtf8()));
    // ShowMessage writes to standard output, so the run prints True from PrepareReport and then
    // refused.
    const ToolRun r = bw::test::runTool(bwreportPath(), {"script", "run", dir.file("export.pas")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "True\nrefused\n");
    // x;y contains the separator and is therefore quoted; each row ends in CR LF.
    EXPECT_EQ(dir.read("rows.csv"), "Row 1;\"x;y\"\r\nRow 2;\"x;y\"\r\nRow 3;\"x;y\"\r\n");
    const ToolRun sheets = bw::test::runTool(
        kPython,
        {"-c", "import sys, openpyxl; print(openpyxl.load_workbook(sys.argv[1]).sheetnames)",
         dir.file("rows.xlsx")});
    // One prepared page with SheetPerPage gives a single sheet, named 第1页.
    EXPECT_EQ(sheets.out.trimmed(), QString::fromUtf8("['第1页']")) << sheets.err.toStdString();
}
