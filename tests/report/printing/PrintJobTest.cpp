// The print job through a recording printer: page selection, order, copies and collation,
// duplex padding, paper changes, trays and the join, split and scale modes.
#include "platform/Canvas.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/printing/RecordingPrinter.h"
#include "report/printing/TbwkPrinters.h"
#include "report/views/TbwkMemoView.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace bw::report;

namespace {

// Installs a printing system whose only printer, and its default, is a RecordingPrinter, so every
// Print call in these tests lands in that printer's log and sheets. The fixture also collects what
// the report hands to OnPrintPage.
struct PrintFixture : ::testing::Test {
    TbwkReport report;
    TbwkPreviewPages pages{report};
    RecordingPrinter* printer = nullptr;
    QStringList printed; // "page/copy" as the host hears of them

    void SetUp() override {
        // The factory is installed before Instance is asked for its printer, so the pointer taken
        // below refers to the recorder this factory builds; TearDown installs an empty factory
        // again.
        TbwkPrinters::SetPrintingSystem([] {
            TbwkPrinters::SystemPrinters system;
            system.printers.push_back(std::make_unique<RecordingPrinter>());
            system.defaultName = "Recorder";
            return system;
        });
        printer = dynamic_cast<RecordingPrinter*>(&TbwkPrinters::Instance().Printer());
        report.EngineOptions.NewSilentMode = simSilent;
        // With ShowDialog false, Print runs straight through with the options each test sets.
        report.PrintOptions.ShowDialog = false;
        // Each memo on a printed page holds its page number, so page 3 printed as copy 2 appends
        // "3/2".
        report.OnPrintPage = [this](TbwkComponent* page, int copy) {
            for (TbwkComponent* object : page->AllObjects())
                if (dynamic_cast<TbwkMemoView*>(object))
                    printed << QString("%1/%2").arg(object->ObjectText().trimmed()).arg(copy);
        };
    }
    void TearDown() override { TbwkPrinters::SetPrintingSystem({}); }

    // Pages numbered 1.. on a page of the paper code given per page.
    void prepare(const QList<int>& paperCodes, TbwkDuplexMode duplex = dmNone) {
        // Each page gets its own band and one memo whose text is its 1-based number, which
        // OnPrintPage reports; Bin 1 and BinOtherPages 2 give the first page a different tray from
        // the rest.
        for (int i = 0; i < paperCodes.size(); ++i) {
            auto* page = new TbwkReportPage(&report);
            page->SetName(QString("Page%1").arg(i + 1));
            page->SetDefaults();
            page->SetPaperSize(paperCodes[i]);
            page->Duplex = duplex;
            page->Bin = 1;
            page->BinOtherPages = 2;
            auto* band = new TbwkMasterData(page);
            band->SetName(QString("Band%1").arg(i + 1));
            band->SetBounds(0, 0, 300, 40);
            auto* memo = new TbwkMemoView(band);
            memo->SetName(QString("Memo%1").arg(i + 1));
            memo->SetBounds(0, 0, 100, 20);
            memo->SetObjectText(QString::number(i + 1));
            // The page is registered as a source page and added as a prepared page before its band
            // is added to it.
            pages.RegisterSourcePage(*page);
            pages.AddPage(*page);
            pages.AddObject(*band);
        }
    }
};

} // namespace

TEST_F(PrintFixture, SelectionOrderAndCopiesDecideWhatPrints) {
    struct Case {
        const char* pageNumbers;
        TbwkPrintPages oddEven;
        bool reverse;
        int copies;
        bool collate;
        const char* printed;
    } cases[] = {
        {"", ppAll, false, 1, true, "1/1 2/1 3/1 4/1 5/1"},
        {"1,3", ppAll, false, 1, true, "1/1 3/1"},
        {"4-", ppAll, false, 1, true, "4/1 5/1"},
        {"7-3", ppAll, false, 1, true, ""},
        {"", ppEven, true, 1, true, "4/1 2/1"},
        {"1-2", ppAll, false, 3, true, "1/1 2/1 1/2 2/2 1/3 2/3"},
        {"1-2", ppAll, false, 3, false, "1/1 2/1"}, // the printer makes the copies
    };
    prepare({9, 9, 9, 9, 9});
    // From the cases, "7-3" runs backwards and selects nothing, and "4-" is open-ended and runs to
    // page 5; ppEven with Reverse gives 4 then 2. With collation each copy repeats the whole
    // selection; without it the host hears each page once.
    for (const Case& c : cases) {
        printed.clear();
        report.PrintOptions.PageNumbers = c.pageNumbers;
        report.PrintOptions.PrintPages = c.oddEven;
        report.PrintOptions.Reverse = c.reverse;
        report.PrintOptions.Copies = c.copies;
        report.PrintOptions.Collate = c.collate;
        EXPECT_TRUE(pages.Print());
        EXPECT_EQ(printed.join(' ').toStdString(), c.printed) << c.pageNumbers;
    }
    // Without collation one page is asked for three times by the printer itself.
    EXPECT_TRUE(printer->log.contains("paper 9 portrait bin 1 duplex 1 copies 3"))
        << printer->log.join('\n').toStdString();
}

TEST_F(PrintFixture, PaperChangesOnlyWhenAPageNeedsIt) {
    prepare({9, 9, 11, 9}); // A4, A4, A5, A4
    // Page 2 keeps A4 yet still gets a setting line because its tray differs from page 1; "start"
    // comes after the first setting and before any sheet.
    ASSERT_TRUE(pages.Print());
    // The first page from tray 1, the others from tray 2; one setting per change.
    EXPECT_EQ(printer->log.join('|').toStdString(),
              "paper 9 portrait bin 1 duplex 1 copies 1|start|sheet|"
              "paper 9 portrait bin 2 duplex 1 copies 1|sheet|"
              "paper 11 portrait bin 2 duplex 1 copies 1|sheet|"
              "paper 9 portrait bin 2 duplex 1 copies 1|sheet|end");
}

TEST_F(PrintFixture, DuplexCopiesStartOnASheetOfTheirOwn) {
    // Each entry in sheets is one printed face: three vertical-duplex pages leave the back of the
    // second sheet blank, and the next copy begins on a fresh sheet, so 4 faces per copy and 8 for
    // 2 copies.
    prepare({9, 9, 9}, dmVertical);
    report.PrintOptions.Copies = 2;
    ASSERT_TRUE(pages.Print());
    EXPECT_EQ(printer->sheets.size(), 8u); // 3 pages and an empty back, twice
}

TEST_F(PrintFixture, JoinSplitAndScaleFitPagesToTheSheet) {
    // Two A5 pages side by side on a landscape A4 sheet.
    prepare({11, 11, 11});
    // Join puts three A5 pages two to a sheet, so ceil(3/2) = 2 sheets; landscape A4 at 96 dpi is
    // 297/25.4*96 = 1122.5 by 210/25.4*96 = 793.7, truncated to 1122 x 793.
    report.PrintOptions.PrintMode = pmJoin;
    report.PrintOptions.PrintOnSheet = 9;
    ASSERT_TRUE(pages.Print());
    EXPECT_EQ(printer->sheets.size(), 2u);
    EXPECT_TRUE(printer->log.first().contains("landscape"));
    EXPECT_EQ(printer->sheets.front().size(), QSize(1122, 793));

    // An A3 page over two landscape A4 sheets.
    TbwkReport other;
    TbwkPreviewPages a3(other);
    auto* page = new TbwkReportPage(&other);
    page->SetDefaults();
    page->SetPaperSize(8);
    a3.RegisterSourcePage(*page);
    a3.AddPage(*page);
    other.PrintOptions.ShowDialog = false;
    other.PrintOptions.PrintMode = pmSplit;
    other.PrintOptions.PrintOnSheet = 9;
    // The same recorder serves every report in the test, so its sheets and log are cleared to
    // count only the split job.
    printer->sheets.clear();
    printer->log.clear();
    ASSERT_TRUE(a3.Print());
    EXPECT_EQ(printer->sheets.size(), 2u);
    EXPECT_TRUE(printer->log.first().contains("landscape")) << printer->log.join('|').toStdString();

    // An A4 page scaled onto A3: both axes by about 1.414.
    TbwkReport third;
    TbwkPreviewPages a4(third);
    auto* a4page = new TbwkReportPage(&third);
    a4page->SetDefaults();
    a4.RegisterSourcePage(*a4page);
    a4.AddPage(*a4page);
    third.PrintOptions.ShowDialog = false;
    third.PrintOptions.PrintMode = pmScale;
    third.PrintOptions.PrintOnSheet = 8;
    ASSERT_TRUE(a4.Print());
    // A3 is 297 x 420 and A4 is 210 x 297, so the width ratio 297/210 and the height ratio 420/297
    // both come to about 1.414.
    EXPECT_NEAR(a4.PrintScale, 297.0 / 210.0, 0.01);
}

TEST_F(PrintFixture, WithoutAPrinterNothingPrintsAndTheReasonIsGiven) {
    // An empty factory leaves no printer at all, so Print fails and the error list must carry the
    // fixed message checked below.
    TbwkPrinters::SetPrintingSystem({});
    prepare({9});
    EXPECT_FALSE(pages.Print());
    EXPECT_TRUE(report.Errors().join(' ').contains(QString::fromUtf8("没有安装打印机")));
    // Junk page numbers are an error, not a success.
    TbwkPrinters::SetPrintingSystem([] {
        TbwkPrinters::SystemPrinters system;
        system.printers.push_back(std::make_unique<RecordingPrinter>());
        return system;
    });
    // This factory gives a printer but no default name, and the failure the test expects comes
    // from parsing "1,x".
    report.PrintOptions.PageNumbers = "1,x";
    EXPECT_FALSE(pages.Print());
    EXPECT_TRUE(report.Errors().join(' ').contains("'x' is not a valid integer value"));
}

TEST_F(PrintFixture, ANewPageTakesTheCurrentPrintersDefaultSheet) {
    printer->DefaultPaper = 1;
    printer->DefaultPaperWidth = 279.4;
    printer->DefaultPaperHeight = 215.9;
    printer->DefaultOrientation = poLandscape;
    // After RegisterReportEngine, SetDefaults takes paper code, size and orientation from the
    // current printer's defaults, while TopMargin stays 10 whatever the printer says.
    RegisterReportEngine();
    TbwkReportPage page;
    page.SetDefaults();
    EXPECT_EQ(page.PaperSize(), 1);
    EXPECT_EQ(page.Orientation(), poLandscape);
    EXPECT_DOUBLE_EQ(page.PaperWidth(), 279.4);
    EXPECT_DOUBLE_EQ(page.PaperHeight(), 215.9);
    EXPECT_EQ(page.TopMargin, 10);
    // Clears the paper-defaults source so that later pages do not take this test's printer
    // defaults.
    SetPaperDefaultsSource({});
}
