// The print dialog: what it reads from and writes to the print options, the print-mode rule
// for the sheet list, printer choice, the print-to-file question and refused copies; on the
// system's printers, where they stand, their papers, and how little it asks the printing system.
#include "DialogFixture.h"

#include "core/Numbers.h"
#include "preview/TbwkPrintDialog.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/PaperSizes.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"
#include "support/CupsScheduler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace bw::report;
using namespace bw::preview;
using namespace bw::test;

namespace {

struct PrintDialogFixture : DialogFixture {
    TbwkReport report;
    std::unique_ptr<TbwkPrintDialog> dialog;

    void open(TbwkDuplexMode duplex = dmNone) {
        dialog = std::make_unique<TbwkPrintDialog>(report);
        dialog->Load(duplex);
        dialog->show();
    }
    int sheet() const { return dialog->PagPageSizeCB->currentData().toInt(); }
};

} // namespace

// Every option is first set to a value other than its default and checked on the widgets; then
// Reset empties the options while the dialog stays open, so the values found after OK can only
// come from the dialog writing them back.
TEST_F(PrintDialogFixture, ShowsTheOptionsAndOkWritesThemBack) {
    TbwkPrintOptions& o = report.PrintOptions;
    o.Copies = 3;
    o.Collate = false;
    o.PageNumbers = "2-3,7";
    o.PrintPages = ppEven;
    o.Reverse = true;
    o.PrintMode = pmJoin;
    o.PrintOnSheet = 8;
    open(dmHorizontal);

    EXPECT_EQ(dialog->CopiesE->text(), "3");
    EXPECT_FALSE(dialog->CollateCB->isChecked());
    EXPECT_TRUE(dialog->PageNumbersRB->isChecked());
    EXPECT_EQ(dialog->PrintModeCB->currentIndex(), pmJoin);
    // The sheet list is enabled because the join mode uses a sheet, while in the default mode it
    // stays disabled.
    EXPECT_TRUE(dialog->PagPageSizeCB->isEnabled());
    EXPECT_EQ(sheet(), 8);
    EXPECT_EQ(dialog->WhereL1->text(), "lp0");

    // Reset runs after Load, so the widgets keep what they read and the options start again from
    // their defaults.
    o.Reset();
    QTest::mouseClick(dialog->OkB, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(o.Copies, 3);
    EXPECT_FALSE(o.Collate);
    EXPECT_EQ(o.PageNumbers, "2-3,7");
    EXPECT_EQ(o.PrintPages, ppEven);
    EXPECT_TRUE(o.Reverse);
    EXPECT_EQ(o.PrintMode, pmJoin);
    EXPECT_EQ(o.PrintOnSheet, 8);
    // The duplex mode given to Load comes back both from the dialog and in the report's options.
    EXPECT_EQ(dialog->Duplex(), dmHorizontal);
    EXPECT_EQ(o.Duplex, dmHorizontal);
    // Print to file was never ticked, so no file name is handed back.
    EXPECT_TRUE(dialog->PrintFile().isEmpty());
}

// Each round chooses a range, copies and collation, confirms, then empties the report's options
// and reopens. The reopened dialog on the same report still offers those choices, while a dialog
// on another report starts from that report's own options.
TEST_F(PrintDialogFixture, ReopenedItOffersTheRangeAndCopiesJustUsed) {
    TbwkPrintOptions& o = report.PrintOptions;
    // The member pointer names which radio button a round clicks, so one loop covers all three
    // ranges. The other fields are what the round types and later expects to see again.
    struct Choice {
        QRadioButton* TbwkPrintDialog::*range;
        const char* pageNumbers;
        const char* copies;
        bool collate;
    } choices[] = {{&TbwkPrintDialog::PageNumbersRB, "2-3", "3", false},
                   {&TbwkPrintDialog::CurPageRB, "", "2", true},
                   {&TbwkPrintDialog::AllRB, "", "1", true}};
    for (const Choice& c : choices) {
        open();
        dialog->PageNumbersE->setText(c.pageNumbers);
        // Applying the member pointer to the current dialog gives that dialog's own button.
        QTest::mouseClick((*dialog).*c.range, Qt::LeftButton);
        dialog->CopiesE->setText(c.copies);
        dialog->CollateCB->setChecked(c.collate);
        QTest::mouseClick(dialog->OkB, Qt::LeftButton);
        // The print job gives the report its own options back when it ends.
        o.Reset();
        open();
        // The copies text labels a failure, since it differs in each round.
        EXPECT_TRUE(((*dialog).*c.range)->isChecked()) << c.copies;
        EXPECT_EQ(dialog->PageNumbersE->text(), c.pageNumbers);
        EXPECT_EQ(dialog->CopiesE->text(), c.copies);
        EXPECT_EQ(dialog->CollateCB->isChecked(), c.collate);
    }
    // Another report's dialog starts from that report's options.
    TbwkReport other;
    other.PrintOptions.Copies = 4;
    // Built on the stack and loaded by hand, without show, because only the text of its copies
    // field is read.
    TbwkPrintDialog fresh(other);
    fresh.Load(dmNone);
    EXPECT_EQ(fresh.CopiesE->text(), "4");
}

// The page field holds "1,3-4" in every round, so the chosen range alone decides what is stored.
// All pages store an empty string, the current page stores the number of the shown page, and page
// numbers store the typed text.
TEST_F(PrintDialogFixture, PageChoiceDecidesThePageNumbers) {
    report.PrintOptions.PageNumbers = "5";
    // The current preview page counts from zero: 3 is the fourth page, which is why CurPageRB
    // stores "4".
    PreparedPages(report).CurrentPreviewPage = 3; // page 4 is shown
    struct Case {
        QRadioButton* TbwkPrintDialog::*choice;
        const char* stored;
    } cases[] = {{&TbwkPrintDialog::AllRB, ""},
                 {&TbwkPrintDialog::CurPageRB, "4"},
                 {&TbwkPrintDialog::PageNumbersRB, "1,3-4"}};
    for (const Case& c : cases) {
        open();
        dialog->PageNumbersE->setText("1,3-4");
        QTest::mouseClick((*dialog).*c.choice, Qt::LeftButton);
        QTest::mouseClick(dialog->OkB, Qt::LeftButton);
        EXPECT_EQ(report.PrintOptions.PageNumbers, c.stored);
    }
}

// Keystrokes in the page field move the choice from all pages to page numbers, even before the
// range is complete.
TEST_F(PrintDialogFixture, TypingARangeChoosesPageNumbers) {
    open();
    EXPECT_TRUE(dialog->AllRB->isChecked());
    QTest::keyClicks(dialog->PageNumbersE, "2-");
    EXPECT_TRUE(dialog->PageNumbersRB->isChecked());
}

// In the default print mode the sheet list stays on its first entry and is disabled. The split
// mode enables it and selects code 9, and going back to the default mode returns to the first
// entry and disables the list again.
TEST_F(PrintDialogFixture, PrintModeRuleDrivesTheSheetList) {
    open();
    EXPECT_EQ(dialog->PagPageSizeCB->currentIndex(), 0);
    EXPECT_FALSE(dialog->PagPageSizeCB->isEnabled());
    // The custom paper code is offered as no entry, yet it is what the default entry stores when
    // the dialog is confirmed.
    EXPECT_EQ(dialog->PagPageSizeCB->findData(kCustomPaperSize), -1);

    dialog->PrintModeCB->setCurrentIndex(pmSplit);
    EXPECT_TRUE(dialog->PagPageSizeCB->isEnabled());
    EXPECT_EQ(sheet(), 9);

    dialog->PrintModeCB->setCurrentIndex(pmDefault);
    EXPECT_EQ(dialog->PagPageSizeCB->currentIndex(), 0);
    EXPECT_FALSE(dialog->PagPageSizeCB->isEnabled());

    QTest::mouseClick(dialog->OkB, Qt::LeftButton);
    EXPECT_EQ(report.PrintOptions.PrintMode, pmDefault);
    // The default entry names no paper: the printer's first paper stands for it.
    EXPECT_EQ(report.PrintOptions.PrintOnSheet, kCustomPaperSize);
}

// A scaling mode with Letter (code 1) is opened on the first printer. Changing the printer refills
// the sheet list and keeps a paper the new printer also has, but falls back to the first entry
// when it lacks the paper. Cancel puts back the printer that was chosen at opening and leaves the
// report's options as they were.
TEST_F(PrintDialogFixture, ChoosingAPrinterRefillsSheetsAndCancelRestoresThePrinter) {
    report.PrintOptions.PrintMode = pmScale;
    report.PrintOptions.PrintOnSheet = 1;
    open();
    EXPECT_EQ(sheet(), 1);
    dialog->PrintersCB->setCurrentIndex(1);
    // Choosing in the list changes the current printer of TbwkPrinters at once, not only on OK,
    // which is why Cancel has to restore it.
    EXPECT_EQ(TbwkPrinters::Instance().Printer().Name, "Beta");
    EXPECT_EQ(dialog->WhereL1->text(), "lp1");
    EXPECT_EQ(sheet(), 1) << "Beta has Letter too";

    dialog->PrintModeCB->setCurrentIndex(pmSplit);
    dialog->PagPageSizeCB->setCurrentIndex(0);
    dialog->PrintersCB->setCurrentIndex(0);
    dialog->PagPageSizeCB->setCurrentIndex(dialog->PagPageSizeCB->findData(8));
    dialog->PrintersCB->setCurrentIndex(1);
    EXPECT_EQ(dialog->PagPageSizeCB->currentIndex(), 0) << "Beta has no A3";

    QTest::mouseClick(dialog->CancelB, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(TbwkPrinters::Instance().Printer().Name, "Alpha");
    EXPECT_EQ(report.PrintOptions.PrintMode, pmScale);
}

// Each click on Properties shows the printer's properties, and the duplex they report selects the
// entry: 1 gives simplex, 2 vertical and 3 horizontal. The printer counts one showing per click,
// three in all.
TEST_F(PrintDialogFixture, PrinterPropertiesReportDuplex) {
    open();
    struct Case {
        int reported;
        TbwkDuplexMode chosen;
    } cases[] = {{1, dmSimplex}, {2, dmVertical}, {3, dmHorizontal}};
    for (const Case& c : cases) {
        printer(0).propertiesDuplex = c.reported;
        QTest::mouseClick(dialog->PropertiesB, Qt::LeftButton);
        EXPECT_EQ(dialog->DuplexCB->currentIndex(), c.chosen);
    }
    EXPECT_EQ(printer(0).propertiesShown, 3);
}

// From 1, two steps up give 3. Four steps down stop at 1 rather than going below it. At the
// largest int value a step up leaves the text unchanged instead of overflowing.
TEST_F(PrintDialogFixture, CopiesStepUpAndDownFromOne) {
    open();
    dialog->CopiesUpB->click();
    dialog->CopiesUpB->click();
    EXPECT_EQ(dialog->CopiesE->text(), "3");
    for (int i = 0; i < 4; ++i)
        dialog->CopiesDownB->click();
    EXPECT_EQ(dialog->CopiesE->text(), "1");
    dialog->CopiesE->setText("2147483647");
    dialog->CopiesUpB->click();
    EXPECT_EQ(dialog->CopiesE->text(), "2147483647");
}

// None of these is a valid int: letters, empty text, a fraction, and a number beyond the int
// range. For each, OK keeps the dialog open with a single message, and the options stay untouched.
// Copies stays 1, the page numbers stay "2" although all pages were chosen, and the file name is
// kept although print to file was ticked, so the copies are checked before anything is written.
TEST_F(PrintDialogFixture, CopiesThatAreNoWholeNumberChangeNothing) {
    report.PrintOptions.PageNumbers = "2";
    printer(0).FileName = "/tmp/kept.pdf";
    for (const char* copies : {"2x", "", "1.5", "99999999999"}) {
        // Cleared first so that the shown texts hold only this round's message.
        ui->clear();
        open();
        dialog->CopiesE->setText(copies);
        dialog->AllRB->setChecked(true);
        dialog->FileCB->setChecked(true);
        QTest::mouseClick(dialog->OkB, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible()) << copies;
        EXPECT_EQ(ui->texts(), QStringList{bw::numbers::invalidIntegerMessage(copies)});
        EXPECT_EQ(report.PrintOptions.Copies, 1);
        EXPECT_EQ(report.PrintOptions.PageNumbers, "2");
        EXPECT_EQ(printer(0).FileName, "/tmp/kept.pdf");
    }
}

TEST_F(PrintDialogFixture, PrintToFileAsksForAPdfFileAndItsCancelCancelsPrinting) {
    open();
    dialog->FileCB->setChecked(true);
    ui->queueText("/tmp/out.v1/report.prn");
    QTest::mouseClick(dialog->OkB, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->PrintFile(), "/tmp/out.v1/report.pdf");
    EXPECT_EQ(printer(0).FileName, "/tmp/out.v1/report.pdf");

    open();
    dialog->FileCB->setChecked(true);
    ui->queueText("/tmp/out.v1/noextension");
    QTest::mouseClick(dialog->OkB, Qt::LeftButton);
    EXPECT_EQ(dialog->PrintFile(), "/tmp/out.v1/noextension.pdf");

    report.PrintOptions.Copies = 2;
    open();
    dialog->FileCB->setChecked(true);
    dialog->CopiesE->setText("5");
    QTest::mouseClick(dialog->OkB, Qt::LeftButton); // nothing queued: the file dialog is cancelled
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(report.PrintOptions.Copies, 2);
}

// RunPrintDialog preselects the duplex mode it is given and returns true on OK, writing the chosen
// duplex mode and file back. On Cancel it returns false and both arguments keep their previous
// values.
TEST_F(PrintDialogFixture, RunPrintDialogHandsBackDuplexAndFile) {
    TbwkDuplexMode duplex = dmVertical;
    QString file;
    whenShown<TbwkPrintDialog>([](TbwkPrintDialog& d) {
        EXPECT_EQ(d.DuplexCB->currentIndex(), dmVertical);
        d.DuplexCB->setCurrentIndex(dmSimplex);
        d.FileCB->setChecked(true);
        d.OkB->click();
    });
    // This queued answer serves the file question raised by the OK inside the callback, and its
    // ".prn" is turned into ".pdf".
    ui->queueText("/tmp/a.prn");
    EXPECT_TRUE(RunPrintDialog(report, duplex, file));
    EXPECT_EQ(duplex, dmSimplex);
    EXPECT_EQ(file, "/tmp/a.pdf");

    whenShown<TbwkPrintDialog>([](TbwkPrintDialog& d) { d.CancelB->click(); });
    EXPECT_FALSE(RunPrintDialog(report, duplex, file));
    EXPECT_EQ(duplex, dmSimplex);
    EXPECT_EQ(file, "/tmp/a.pdf");
}

namespace {

// The dialog on the printers of the tests' own printing scheduler: raw queues and queues with a
// printer description, each with its location.
struct SystemPrintDialogFixture : ::testing::Test {
    // Null when the tests' scheduler cannot run; SetUp then skips each test with the reason.
    CupsScheduler* cups = CupsScheduler::instance();
    TbwkReport report;
    std::unique_ptr<TbwkPrintDialog> dialog;

    void SetUp() override {
        if (!cups)
            GTEST_SKIP() << CupsScheduler::unavailableReason().toStdString();
        // Points this process at the scheduler before any test asks TbwkPrinters for the system's
        // printers.
        cups->useInThisProcess();
    }
    // After each test TbwkPrinters is given an empty printing system again.
    void TearDown() override { TbwkPrinters::SetPrintingSystem({}); }

    void open() {
        dialog = std::make_unique<TbwkPrintDialog>(report);
        dialog->Load(dmNone);
        dialog->show();
    }
    // A missing name fails the test through ASSERT_GE; as gtest does in a helper, this returns
    // only from the helper.
    void choose(const char* printer) {
        const int index = dialog->PrintersCB->findText(printer);
        ASSERT_GE(index, 0) << printer;
        dialog->PrintersCB->setCurrentIndex(index);
    }
    // Starts at entry 1, skipping the default entry that names no paper, so only the chosen
    // printer's own paper codes are returned.
    QList<int> sheets() const {
        QList<int> codes;
        for (int i = 1; i < dialog->PagPageSizeCB->count(); ++i)
            codes << dialog->PagPageSizeCB->itemData(i).toInt();
        return codes;
    }
};

} // namespace

// The dialog lists the scheduler's five queues and opens on bwtest with its location shown. In
// split mode bwoffice preselects A4 (9). bwletter has no A4, so the list falls back to the default
// entry. Letter, chosen there, is kept on bwwide because bwwide has it too.
TEST_F(SystemPrintDialogFixture, ShowsWhereEachPrinterStandsAndThePapersOfTheChosenOne) {
    TbwkPrinters::SetPrintingSystem(TbwkPrinters::PlatformPrintingSystem());
    open();
    QStringList names;
    for (int i = 0; i < dialog->PrintersCB->count(); ++i)
        names << dialog->PrintersCB->itemText(i);
    EXPECT_EQ(names, QStringList({"bwletter", "bwoffice", "bwrefusing", "bwtest", "bwwide"}));
    EXPECT_EQ(dialog->PrintersCB->currentText(), "bwtest");
    EXPECT_EQ(dialog->WhereL1->text(), "Back office");

    choose("bwoffice");
    EXPECT_EQ(dialog->WhereL1->text(), "Second floor");
    dialog->PrintModeCB->setCurrentIndex(pmSplit);
    EXPECT_EQ(sheets(), QList({9, 1, 5, 11, 8})); // A4, Letter, Legal, A5, A3
    EXPECT_EQ(dialog->PagPageSizeCB->currentData().toInt(), 9);

    choose("bwletter");
    EXPECT_EQ(dialog->WhereL1->text(), "Front desk");
    EXPECT_EQ(sheets(), QList({1, 5, 7})); // Letter, Legal, Executive
    EXPECT_EQ(dialog->PagPageSizeCB->currentIndex(), 0) << "no A4 here";
    dialog->PagPageSizeCB->setCurrentIndex(dialog->PagPageSizeCB->findData(1));
    choose("bwwide");
    EXPECT_EQ(dialog->WhereL1->text(), "Print room");
    EXPECT_EQ(sheets(), QList({8, 9, 3, 1})); // A3, A4, Tabloid, Letter
    EXPECT_EQ(dialog->PagPageSizeCB->currentData().toInt(), 1) << "Letter is kept";
}

// The request count taken right after the printing system is set stays the same through opening,
// four printer changes, Cancel and a second opening. So names and locations come from that one
// listing, and only a print mode with a sheet asks for the chosen printer's papers.
TEST_F(SystemPrintDialogFixture, OpeningAndChoosingPrintersAsksThePrintingSystemNothingMore) {
    // A program lists the printers once, on first use (templates take the default paper).
    TbwkPrinters::SetPrintingSystem(TbwkPrinters::PlatformPrintingSystem());
    const int listed = cups->requestCount();
    open();
    for (const char* printer : {"bwoffice", "bwwide", "bwletter", "bwtest"})
        choose(printer);
    EXPECT_EQ(dialog->WhereL1->text(), "Back office");
    QTest::mouseClick(dialog->CancelB, Qt::LeftButton);
    open();
    EXPECT_EQ(cups->requestCount(), listed);

    // A print mode with a sheet reads the chosen printer's papers.
    choose("bwoffice");
    dialog->PrintModeCB->setCurrentIndex(pmScale);
    EXPECT_GT(cups->requestCount(), listed);
    EXPECT_EQ(sheets().size(), 5);
}
