// Dot-matrix reports: snapping to character cells, the cell font and its styles, page
// geometry, templates, preparation with the command text carried along, printing, the frame
// drawn around the cells, and the export of the character grid as text.
#include "platform/Canvas.h"
#include "report/dotmatrix/DMPTextExportFilter.h"
#include "report/dotmatrix/DotMatrixCells.h"
#include "report/dotmatrix/TbwkDMPCommand.h"
#include "report/dotmatrix/TbwkDMPLineView.h"
#include "report/dotmatrix/TbwkDMPMemoView.h"
#include "report/dotmatrix/TbwkDMPPage.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/ReportConstants.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkReport.h"
#include "report/output/ReportOutput.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/printing/RecordingPrinter.h"
#include "report/views/TbwkMemoView.h"
#include "support/StreamBytes.h"

#include "support/TempDir.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace bw::report;

namespace {

// A dot-matrix report: an A4 page made as the designer makes it, with one band.
struct DotMatrixReport {
    DotMatrixReport() {
        report.EngineOptions.NewSilentMode = simSilent;
        report.DotMatrixReport = true;
        page = new TbwkDMPPage(&report);
        page->SetName("Page1");
        page->SetDefaults();
        band = new TbwkReportTitle(page);
        band->SetName("ReportTitle1");
        band->SetHeight(5 * 17);
    }
    TbwkDMPMemoView* text(const QString& name, double left, double top, double width, double height,
                          const QString& content) {
        auto* memo = new TbwkDMPMemoView(band);
        memo->SetName(name);
        memo->SetBounds(left, top, width, height);
        memo->SetObjectText(content);
        return memo;
    }

    TbwkReport report;
    TbwkDMPPage* page = nullptr;
    TbwkBand* band = nullptr;
};

} // namespace

// Pins: each object's positions and sizes snap to the cell grid by its own rule.
TEST(DotMatrixTest, PositionsAndSizesSnapToCharacterCells) {
    DotMatrixReport r;
    auto* memo = new TbwkDMPMemoView(r.band);
    auto* line = new TbwkDMPLineView(r.band);
    auto* command = new TbwkDMPCommand(r.band);
    struct Case {
        const char* what;
        std::function<double(double)> set;
        double value, expected;
    };
    const auto left = [](TbwkComponent* o) {
        return [o](double v) {
            o->SetLeft(v);
            return o->Left();
        };
    };
    const auto top = [](TbwkComponent* o) {
        return [o](double v) {
            o->SetTop(v);
            return o->Top();
        };
    };
    const auto width = [](TbwkComponent* o) {
        return [o](double v) {
            o->SetWidth(v);
            return o->Width();
        };
    };
    const auto height = [](TbwkComponent* o) {
        return [o](double v) {
            o->SetHeight(v);
            return o->Height();
        };
    };
    const Case cases[] = {
        {"text left 50", left(memo), 50, 48},         {"text left 53", left(memo), 53, 57.6},
        {"text top 20", top(memo), 20, 17},           {"text width 100", width(memo), 100, 96},
        {"text height 26", height(memo), 26, 34},     {"line left 50", left(line), 50, 52.8},
        {"line left -5", left(line), -5, -4.8},       {"line top 20", top(line), 20, 25.5},
        {"line width 105", width(line), 105, 105.6},  {"line height 7", height(line), 7, 7},
        {"command left 53", left(command), 53, 57.6}, {"command top 25", top(command), 25, 17},
        {"command width 13", width(command), 13, 13}, {"band left 5", left(r.band), 5, 9.6},
        {"band top 20", top(r.band), 20, 17},         {"band height 30", height(r.band), 30, 34},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.set(c.value), c.expected, 1e-9) << c.what;

    // Right-aligned text starts on the cell it is in; right-aligned lines end in a cell's
    // middle; lines of width alignment cover the whole cells they span.
    memo->Align = baRight;
    EXPECT_NEAR(left(memo)(53), 48, 1e-9);
    line->Align = baRight;
    EXPECT_NEAR(left(line)(50), 43.2, 1e-9);
    line->Align = baWidth;
    EXPECT_NEAR(width(line)(105), 96, 1e-9);
    // Bands elsewhere keep their values.
    TbwkReport plain;
    auto* page = new TbwkReportPage(&plain);
    auto* band = new TbwkReportTitle(page);
    band->SetTop(20);
    EXPECT_EQ(band->Top(), 20);
}

// Pins: an A4 page made as a dot-matrix page is 82 × 66 cells with one-cell margins; paper
// sizes set later round to whole cells, never to none.
TEST(DotMatrixTest, PagePaperIsWholeCells) {
    DotMatrixReport r;
    TbwkDMPPage& page = *r.page;
    EXPECT_NEAR(page.PaperWidth(), 208.28, 0.005);
    EXPECT_NEAR(page.PaperWidth() * bw01cm / bw1CharX, 82, 1e-6);
    EXPECT_NEAR(page.PaperHeight(), 296.86, 0.005);
    EXPECT_NEAR(page.PaperHeight() * bw01cm / bw1CharY, 66, 1e-6);
    EXPECT_NEAR(page.LeftMargin, 2.54, 0.001);
    EXPECT_NEAR(page.RightMargin, 2.54, 0.001);
    EXPECT_NEAR(page.TopMargin, 4.498, 0.001);
    EXPECT_NEAR(page.BottomMargin, 4.498, 0.001);

    page.SetPaperSize(9); // A4 from the paper table: rounded, not cut
    EXPECT_EQ(page.PaperSize(), 9);
    EXPECT_NEAR(page.PaperWidth() * bw01cm / bw1CharX, 83, 1e-6);
    page.SetPaperWidth(100);
    EXPECT_NEAR(page.PaperWidth() * bw01cm / bw1CharX, 39, 1e-6);
    page.SetPaperHeight(1);
    EXPECT_NEAR(page.PaperHeight() * bw01cm / bw1CharY, 1, 1e-6);
    EXPECT_THROW(page.SetPaperWidth(0), bw::Exception);
}

// Pins: the cell font is Courier New 12 with bold, italic and underline from the styles;
// the page's style reaches the objects that follow their parent's font, an object's own style
// stays; the other styles are kept but draw nothing different.
TEST(DotMatrixTest, PrinterStylesDecideTheCellFont) {
    DotMatrixReport r;
    TbwkDMPMemoView* follows = r.text("Follows", 0, 0, 96, 17, "a");
    TbwkDMPMemoView* own = r.text("Own", 0, 17, 96, 17, "b");
    auto* line = new TbwkDMPLineView(r.band);
    own->SetFontStyle(fsxItalic);
    EXPECT_FALSE(own->ParentFont());
    EXPECT_EQ(follows->Font()->Name(), "Courier New");
    EXPECT_EQ(follows->Font()->Size(), 12);
    EXPECT_EQ(follows->GapX, 0);
    EXPECT_EQ(follows->LineSpacing, 1);

    r.page->SetFontStyle(fsxBold | fsxUnderline);
    EXPECT_EQ(follows->FontStyle(), fsxBold | fsxUnderline);
    EXPECT_EQ(follows->Font()->Style(), TbwkFont::fsBold | TbwkFont::fsUnderline);
    EXPECT_EQ(line->FontStyle(), fsxBold | fsxUnderline);
    EXPECT_EQ(own->FontStyle(), fsxItalic);
    EXPECT_EQ(own->Font()->Style(), TbwkFont::fsItalic);

    own->SetFontStyle(fsxCondensed | fsxWide | fsx12cpi | fsx15cpi | fsxSuperScript | fsxSubScript);
    EXPECT_EQ(own->FontStyle(), 504);
    EXPECT_EQ(own->Font()->Style(), 0);
    // A text object made on the page takes the page's style at once.
    auto* later = new TbwkDMPMemoView(r.band);
    EXPECT_EQ(later->FontStyle(), fsxBold | fsxUnderline);
    EXPECT_TRUE(later->Font()->Style() & TbwkFont::fsBold);
}

// Pins: a dot-matrix template saves back identically, the styles and the command included,
// and neither the page's nor the text's font is stored on its own.
TEST(DotMatrixTest, TemplatesSaveBackIdentically) {
    DotMatrixReport r;
    r.page->SetFontStyle(fsxBold | fsx15cpi);
    TbwkDMPMemoView* memo = r.text("Text1", 9.6, 17, 96, 17, "[1+1] 件");
    memo->SetFontStyle(fsxCondensed);
    memo->Frame().Typ = ftLeft | ftBottom;
    memo->SetTruncOutboundText(false);
    auto* line = new TbwkDMPLineView(r.band);
    line->SetName("Line1");
    line->SetBounds(0, 40, 200, 0);
    auto* command = new TbwkDMPCommand(r.band);
    command->SetName("Command1");
    command->Command = "#27\"@\"";
    const QByteArray first = bw::test::savedBytes(r.report);
    EXPECT_FALSE(first.contains("Font.Name")) << first.toStdString();
    EXPECT_TRUE(first.contains("<TbwkDMPPage")) << first.toStdString();
    EXPECT_TRUE(first.contains("TruncOutboundText=\"False\"")) << first.toStdString();

    TbwkReport copy;
    bw::test::loadBytes(copy, first);
    ASSERT_TRUE(copy.Errors().isEmpty()) << copy.Errors().join('\n').toStdString();
    auto* page = dynamic_cast<TbwkDMPPage*>(copy.FindObject("Page1"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->FontStyle(), fsxBold | fsx15cpi);
    EXPECT_TRUE(page->Font()->Style() & TbwkFont::fsBold);
    EXPECT_NEAR(page->PaperWidth(), 208.28, 0.005); // the paper code does not resize it
    EXPECT_EQ(page->PaperSize(), 9);
    auto* loadedMemo = dynamic_cast<TbwkDMPMemoView*>(copy.FindObject("Text1"));
    ASSERT_TRUE(loadedMemo);
    EXPECT_EQ(loadedMemo->FontStyle(), fsxCondensed);
    EXPECT_FALSE(loadedMemo->TruncOutboundText());
    EXPECT_EQ(dynamic_cast<TbwkDMPLineView*>(copy.FindObject("Line1"))->FontStyle(),
              fsxBold | fsx15cpi);
    EXPECT_EQ(dynamic_cast<TbwkDMPCommand*>(copy.FindObject("Command1"))->Command, "#27\"@\"");
    // Loading adds the data page; from then on a save gives what was loaded.
    const QByteArray second = bw::test::savedBytes(copy);
    TbwkReport again;
    bw::test::loadBytes(again, second);
    EXPECT_EQ(bw::test::savedBytes(again).toStdString(), second.toStdString());
}

namespace {

struct DotMatrixRun : ::testing::Test {
    void SetUp() override { RegisterReportEngine(); }

    // The objects of prepared page index of that class.
    template <class T> static QList<T*> preparedObjects(TbwkReport& report, int index) {
        QList<T*> found;
        if (TbwkReportPage* page = PreparedPages(report).GetPage(index))
            for (TbwkComponent* object : page->AllObjects())
                if (auto* typed = dynamic_cast<T*>(object))
                    found << typed;
        return found;
    }

    bw::test::TempDir dir;
};

} // namespace

// Pins: a dot-matrix report prepares like any report; its pages are dot-matrix pages holding
// the styles and the command text, also after a trip through a prepared-report file, and they
// print through the printer like any page.
TEST_F(DotMatrixRun, PreparesCarriesTheCommandAndPrints) {
    DotMatrixReport r;
    r.page->SetFontStyle(fsxItalic);
    TbwkDMPMemoView* memo = r.text("Text1", 0, 0, 96, 17, "[2*21]");
    memo->SetFontStyle(fsxBold | fsxWide);
    auto* command = new TbwkDMPCommand(r.band);
    command->SetName("Command1");
    command->SetBounds(0, 17, 20, 17);
    command->Command = "ESC @";
    ASSERT_TRUE(r.report.PrepareReport()) << r.report.Errors().join('\n').toStdString();
    ASSERT_EQ(PreparedPages(r.report).Count(), 1);

    const auto check = [&](TbwkReport& report) {
        EXPECT_TRUE(dynamic_cast<TbwkDMPPage*>(PreparedPages(report).GetPage(0)));
        const auto texts = preparedObjects<TbwkDMPMemoView>(report, 0);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0]->ObjectText(), "42\r\n");
        EXPECT_EQ(texts[0]->FontStyle(), fsxBold | fsxWide);
        const auto commands = preparedObjects<TbwkDMPCommand>(report, 0);
        ASSERT_EQ(commands.size(), 1);
        EXPECT_EQ(commands[0]->Command, "ESC @");
    };
    check(r.report);

    PreparedPages(r.report).SaveToFile(dir.file("dmp.bwp"));
    TbwkReport reloaded;
    ASSERT_TRUE(PreparedPages(reloaded).LoadFromFile(dir.file("dmp.bwp"), true));
    check(reloaded);

    TbwkPrinters::SetPrintingSystem([] {
        TbwkPrinters::SystemPrinters system;
        system.printers.push_back(std::make_unique<RecordingPrinter>());
        system.defaultName = "Recorder";
        return system;
    });
    const auto restore = qScopeGuard([] { TbwkPrinters::SetPrintingSystem({}); });
    auto* printer = dynamic_cast<RecordingPrinter*>(&TbwkPrinters::Instance().Printer());
    ASSERT_TRUE(printer);
    r.report.PrintOptions.ShowDialog = false;
    EXPECT_TRUE(PreparedPages(r.report).Print()) << r.report.Errors().join('\n').toStdString();
    ASSERT_EQ(printer->sheets.size(), 1u);
    // The text "42" is printed in the first cells inside the margins.
    const QImage& sheet = printer->sheets[0];
    bool inked = false;
    for (int y = 17; y < 34 && !inked; ++y)
        for (int x = 10; x < 29 && !inked; ++x)
            inked = qGray(sheet.pixel(x, y)) < 128;
    EXPECT_TRUE(inked);
}

// Pins: a text object's frame is drawn half a cell outside its cells on every side.
TEST(DotMatrixTest, TheFrameSurroundsTheTextCells) {
    DotMatrixReport r;
    TbwkDMPMemoView* memo = r.text("Text1", 48, 34, 96, 34, "");
    memo->Frame().Typ = ftLeft | ftTop | ftRight | ftBottom;
    QImage image(300, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
        memo->Draw(canvas, 1, 1, 0, 0);
    }
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // Left 48 − 4.8, top 34 − 8.5, right 144 + 4.8, bottom 68 + 8.5, rounded halves to even
    // (the right and bottom lines may lie on the last pixel inside that box).
    EXPECT_TRUE(dark(43, 50));
    EXPECT_TRUE(dark(96, 26));
    EXPECT_TRUE(dark(148, 50) || dark(149, 50));
    EXPECT_TRUE(dark(96, 75) || dark(96, 76));
    EXPECT_FALSE(dark(140, 50));
    EXPECT_FALSE(dark(48, 50));
    EXPECT_FALSE(dark(96, 34));
}

// Pins: a stretched band gets one more row for a lowest text frame's bottom line, and a text
// stretched to the band's bottom ends a row above it.
TEST_F(DotMatrixRun, ABottomFrameLineTakesOneMoreRow) {
    DotMatrixReport r;
    r.band->Stretched = true;
    TbwkDMPMemoView* framed = r.text("Framed", 0, 0, 96, 34, "x");
    framed->Frame().Typ = ftBottom;
    TbwkDMPMemoView* side = r.text("Side", 192, 0, 96, 17, "y");
    side->Frame().Typ = ftBottom;
    side->StretchMode = smMaxHeight;
    ASSERT_TRUE(r.report.PrepareReport()) << r.report.Errors().join('\n').toStdString();
    TbwkReportPage* page = PreparedPages(r.report).GetPage(0);
    ASSERT_TRUE(page);
    const auto* band = page->Objects().value(0);
    ASSERT_TRUE(band);
    EXPECT_EQ(band->Height(), 51);
    const auto texts = preparedObjects<TbwkDMPMemoView>(r.report, 0);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[1]->Height(), 34);
}

namespace {

// The text export of a prepared report, read back.
QString exportedText(TbwkReport& report, const QString& file) {
    ExportTextFile(PreparedPages(report), file);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

QStringList firstLines(const QString& text, int count) {
    return text.split('\n').mid(0, count);
}

} // namespace

// Pins: the text export writes each page's whole grid, objects placed inside the margins,
// aligned and wrapped in their cells, double-width characters taking two columns, frames and
// lines through the neighbouring cells, trailing blanks dropped.
TEST_F(DotMatrixRun, TheTextExportWritesTheCharacterGrid) {
    DotMatrixReport r;
    r.band->SetHeight(8 * 17);
    TbwkDMPMemoView* boxed = r.text("Boxed", 9.6, 17, 5 * 9.6, 17, "Hi");
    boxed->Frame().Typ = ftLeft | ftTop | ftRight | ftBottom;
    TbwkDMPMemoView* right = r.text("Right", 10 * 9.6, 17, 6 * 9.6, 17, "[40+2]");
    right->HAlign = haRight;
    r.text("Wide", 20 * 9.6, 0, 6 * 9.6, 17, "提货单号");
    TbwkDMPMemoView* wrap = r.text("Wrap", 0, 4 * 17, 5 * 9.6, 2 * 17, "one two three");
    wrap->WordWrap = true;
    auto* line = new TbwkDMPLineView(r.band);
    line->SetBounds(0, 7 * 17, 4 * 9.6, 0);
    ASSERT_TRUE(r.report.PrepareReport()) << r.report.Errors().join('\n').toStdString();

    const QString text = exportedText(r.report, dir.file("grid.txt"));
    const QStringList lines = text.split('\n');
    EXPECT_EQ(lines.size(), 66 + 1) << text.toStdString(); // 66 rows, each ending in a line feed
    EXPECT_FALSE(text.contains('\f'));
    // Row 0 and column 0 are the margins.
    const QStringList expected{
        "",
        " +-----+             提货单", // the wide text: three characters fill its six cells
        " |Hi   |       42",
        " +-----+",
        "",
        " one", // "three" is cut: the object is two rows high
        " two",
        "",
        " -----", // from the middle of the first cell to the middle of the fifth
    };
    EXPECT_EQ(firstLines(text, expected.size()), expected) << text.toStdString();
}

// Pins: pages are separated by form feeds; ordinary report pages are refused with a clear
// message and nothing is written.
TEST_F(DotMatrixRun, PagesAreSeparatedAndOrdinaryPagesRefused) {
    DotMatrixReport r;
    r.text("Text1", 0, 0, 96, 17, "[Page#]");
    r.page->SetPageCount(2);
    ASSERT_TRUE(r.report.PrepareReport()) << r.report.Errors().join('\n').toStdString();
    const QString text = exportedText(r.report, dir.file("pages.txt"));
    const QStringList pages = text.split('\f');
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].split('\n').value(1), " 1");
    EXPECT_EQ(pages[1].split('\n').value(1), " 2");

    TbwkReport plain;
    plain.EngineOptions.NewSilentMode = simSilent;
    auto* page = new TbwkReportPage(&plain);
    page->SetDefaults();
    new TbwkReportTitle(page);
    ASSERT_TRUE(plain.PrepareReport());
    try {
        ExportTextFile(PreparedPages(plain), dir.file("plain.txt"));
        ADD_FAILURE() << "an ordinary page was exported as text";
    } catch (const bw::Exception& e) {
        EXPECT_TRUE(e.message().contains("not a dot-matrix page")) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file("plain.txt")));
}
