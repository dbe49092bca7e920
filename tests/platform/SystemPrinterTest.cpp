// Printing through the test run's own scheduler: every job names the paper and orientation of
// its sheets, so a queue whose default paper is A4 prints Letter landscape pages as such.
#include "platform/SystemPrinter.h"
#include "platform/PrintJobSubmission.h"

#include "support/CanvasText.h"
#include "support/CupsScheduler.h"
#include "support/ToolRun.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace bw::platform;

// Known sizes given in millimetres map to named keywords, and any other size becomes Custom.WxH in
// rounded points: 123 mm is 123 × 72 / 25.4 ≈ 348.7, shown as 349, and 187 mm is about 530.1,
// shown as 530.
TEST(SystemPrinter, MediaKeywordsAreThePrintingSystemsNamesOrCustomSizesInPoints) {
    EXPECT_EQ(MediaKeyword({215.9, 279.4}), "na_letter_8.5x11in");
    EXPECT_EQ(MediaKeyword({210, 297}), "iso_a4_210x297mm");
    EXPECT_EQ(MediaKeyword({148, 210}), "iso_a5_148x210mm");
    EXPECT_EQ(MediaKeyword({123, 187}), "Custom.349x530");
}

TEST(SystemPrinter, EachRunOfSheetsOnOnePaperIsAJobNamingItsPaperAndOrientation) {
    bw::test::CupsScheduler* cups = bw::test::CupsScheduler::instance();
    if (!cups)
        GTEST_SKIP() << bw::test::CupsScheduler::unavailableReason().toStdString();
    cups->useInThisProcess();
    // Jobs already queued are counted first, so only the jobs this test adds are checked.
    const int before = int(cups->jobFiles().size());

    // The scheduler's printers, where they stand and its default, in one list.
    const SystemPrinterList list = ListSystemPrinters();
    QStringList listed;
    for (const SystemPrinterList::Entry& entry : list.printers)
        listed << entry.name + u'@' + entry.location;
    // bwrefusing has no location, so its entry ends at the @.
    EXPECT_EQ(listed, QStringList({"bwletter@Front desk", "bwoffice@Second floor", "bwrefusing@",
                                   "bwtest@Back office", "bwwide@Print room"}));
    EXPECT_EQ(list.defaultName, "bwtest");

    SystemPrinter printer(QStringLiteral("bwtest"));
    ASSERT_TRUE(printer.IsValid());
    printer.SetDocumentName(QStringLiteral("paper runs"));
    printer.SetCopies(2);
    // Two Letter landscape sheets, one A5 portrait sheet, one custom portrait sheet.
    printer.SetPaper(1, {}, SheetOrientation::Landscape);
    printer.BeginDocument();
    for (const char* text : {"first", "second"}) {
        printer.NewSheet();
        bw::test::drawCanvasText(*printer.SheetCanvas(), QString::fromLatin1(text), 600, 600);
    }
    printer.SetPaper(11, {}, SheetOrientation::Portrait);
    printer.NewSheet();
    bw::test::drawCanvasText(*printer.SheetCanvas(), QStringLiteral("third"), 600, 600);
    // Only this call passes an explicit size, 123 by 187 mm; the others pass an empty size.
    printer.SetPaper(256, QSizeF(123, 187), SheetOrientation::Portrait);
    printer.NewSheet();
    printer.EndDocument();

    // waitForJobs takes the total count expected, including the jobs that were queued before the
    // test.
    QStringList jobs = cups->waitForJobs(before + 3);
    ASSERT_EQ(jobs.size(), before + 3);
    // A job that names no paper gets the queue's own: A4.
    SubmitPrintJob("bwtest", jobs[before], "no paper", JobPaper{}, 1, DuplexSetting::Unchanged);
    jobs = cups->waitForJobs(before + 4);
    ASSERT_EQ(jobs.size(), before + 4);
    EXPECT_EQ(cups->jobOptions(jobs.last()).value("media"), "iso_a4_210x297mm");
    struct Expected {
        const char* media;
        const char* orientation;
        int pages;
        QSizeF points; // the sheet as it lies
    } expected[] = {
        {"na_letter_8.5x11in", "4", 2, {792, 612}},
        {"iso_a5_148x210mm", "3", 1, {419.5, 595.3}},
        {"Custom.349x530", "3", 1, {348.7, 530.1}},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString job = jobs[before + i];
        const QMap<QString, QString> options = cups->jobOptions(job);
        EXPECT_EQ(options.value("media"), expected[i].media)
            << options.keys().join(' ').toStdString();
        EXPECT_EQ(options.value("orientation-requested"), expected[i].orientation);
        // pdfinfo reports the page count and the page size as the sheet lies, and each size is
        // matched within one point to absorb rounding.
        const QString info = bw::test::runTool("pdfinfo", {job}).out;
        EXPECT_TRUE(info.contains(
            QRegularExpression(QStringLiteral("Pages: +%1\n").arg(expected[i].pages))))
            << info.toStdString();
        const QRegularExpressionMatch size =
            QRegularExpression("Page size: +([0-9.]+) x ([0-9.]+) pts").match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        EXPECT_NEAR(size.captured(1).toDouble(), expected[i].points.width(), 1);
        EXPECT_NEAR(size.captured(2).toDouble(), expected[i].points.height(), 1);
    }
}
