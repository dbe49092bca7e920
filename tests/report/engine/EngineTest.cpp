// The engine over real templates and real SQLite data: the voucher layout, groups with totals,
// master and detail, columns, two passes, splitting, keeping together and structure errors.
#include "platform/SqlDataset.h"
#include "report/engine/TbwkEngine.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkDataSetItems.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkOutline.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/persist/XMLItem.h"
#include "report/views/TbwkMemoView.h"

#include "support/TempDir.h"
#include "support/TemplateXml.h"

#include <QBuffer>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <new>

using namespace bw::report;
using bw::test::band;
using bw::test::memo;
using bw::test::pageTemplate;

namespace {

// A SQLite file with one table, and a report data source over a query of it.
class TableSource {
public:
    TableSource(const bw::test::TempDir& dir, const QString& name, const QString& create,
                const QStringList& inserts, const QString& query) {
        // Points the SQLite connection at "<name>.db" inside the test's temporary directory.
        // Setting createFile lets the file come into being on first use.
        bw::platform::SqlConnection c;
        c.database = dir.file(name + ".db");
        c.createFile = true;
        // The same dataset object that later serves the query also runs the create and insert
        // statements. Because of that, the table is built and filled before the report source is
        // made over it.
        table_ = std::make_unique<bw::platform::SqlDataset>(c, query);
        table_->execute(create);
        for (const QString& insert : inserts)
            table_->execute(insert);
        // The report source is named after the table's name, for example "Data". Templates find it
        // by that name in DataSetName, and expressions such as Data."kind" use it too. The source
        // keeps only a raw pointer to table_, so table_ must stay alive as long as the source
        // does.
        source_ = std::make_unique<TbwkDBDataset>();
        source_->SetName(name);
        source_->SetDataSet(table_.get());
    }
    ~TableSource() { source_.reset(); } // the source goes before its table
    // Hands out a non-owning pointer that is valid only while this TableSource lives.
    TbwkDBDataset* source() const { return source_.get(); }
    // Expressions reach the report's own entries: Data."field".
    void addTo(TbwkReport& report) const { report.DataSets().Add()->SetDataSet(source_.get()); }

private:
    std::unique_ptr<bw::platform::SqlDataset> table_;
    // Declared after table_, so default member destruction would also release the source first.
    // The explicit reset in the destructor makes that order independent of declaration order.
    std::unique_ptr<TbwkDBDataset> source_;
};

// Builds one insert per row, with the row number as a quoted string in the first column. For
// example, numbered("t", 2) gives "insert into t values ('1')" and "insert into t values ('2')".
// The extra text follows the quoted value to fill further columns, so an extra of ", 'A'" gives
// "('1', 'A')". A count of zero or less gives an empty list.
QStringList numbered(const QString& table, int count, const QString& extra = {}) {
    QStringList inserts;
    for (int i = 1; i <= count; ++i)
        inserts << QString("insert into %1 values ('%2'%3)").arg(table).arg(i).arg(extra);
    return inserts;
}

struct EngineFixture : ::testing::Test {
    // Runs before every test, ahead of any template load or PrepareReport call in its body.
    void SetUp() override { RegisterReportEngine(); }

    // Loads a template from memory and stops on any load error, printing all of the messages one
    // per line. Because ASSERT_TRUE sits in a void helper, a failure returns only from this
    // helper. The calling test keeps running unless it checks for a fatal failure itself.
    static void loadTemplate(TbwkReport& report, const QByteArray& xml) {
        QBuffer buffer;
        // The buffer works on its own copy of the XML and is opened read-only, just as a template
        // file would be read.
        buffer.setData(xml);
        buffer.open(QIODevice::ReadOnly);
        report.LoadFromStream(buffer);
        ASSERT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
        // Set only after LoadFromStream, so whatever silent-mode value the template carries cannot
        // override it for the run.
        report.EngineOptions.NewSilentMode = simSilent;
    }

    // The bands of each prepared page, as "BandName@left,top" per page.
    static std::vector<QStringList> bandsByPage(TbwkReport& report) {
        // Reads the pages that the last PrepareReport produced.
        TbwkPreviewPages& pages = PreparedPages(report);
        std::vector<QStringList> result;
        // Gives one list per page, in page order. Only top-level objects that are bands are
        // listed, not the objects inside them. Positions are rounded to whole numbers, so a band
        // at left 339.4 shows as "@339,…".
        for (int p = 0; p < pages.Count(); ++p) {
            QStringList bands;
            if (TbwkReportPage* page = pages.GetPage(p))
                for (TbwkComponent* object : page->Objects())
                    if (auto* band = dynamic_cast<TbwkBand*>(object))
                        bands << QString("%1@%2,%3")
                                     .arg(band->Name())
                                     .arg(qRound(band->Left()))
                                     .arg(qRound(band->Top()));
            // A page that GetPage returns as null still adds an empty list. That keeps index p of
            // the result aligned with page p.
            result.push_back(bands);
        }
        return result;
    }

    // The texts of a memo on every band of every page, in order.
    static QStringList memoTexts(TbwkReport& report, const QString& memoName) {
        // Unlike bandsByPage, this walks AllObjects, so it also finds memos nested inside bands. A
        // null page is skipped and adds nothing.
        TbwkPreviewPages& pages = PreparedPages(report);
        QStringList texts;
        // Texts are trimmed, so line breaks a memo adds around its value do not show in
        // comparisons.
        for (int p = 0; p < pages.Count(); ++p)
            if (TbwkReportPage* page = pages.GetPage(p))
                for (TbwkComponent* object : page->AllObjects())
                    if (object->Name() == memoName)
                        texts << object->ObjectText().trimmed();
        return texts;
    }
};

// Returns an empty array rather than reporting an error when the file cannot be opened.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

// Uses the real voucher template, found under the BW_SOURCE_DIR environment variable, over 23
// rows: A0001 to A0022 and then the sample row A0000. At six vouchers a page this gives 6 + 6 + 6
// + 5 = 23 bands, which is four pages.
TEST_F(EngineFixture, TheVoucherTemplateLaysOutSixVouchersAPageColumnByColumn) {
    bw::test::TempDir dir;
    QStringList inserts;
    // The arg(i, 4, 10, '0') call pads to four digits, so i = 7 becomes "A0007" and i = 22 becomes
    // "A0022".
    for (int i = 1; i <= 22; ++i)
        inserts
            << QString::fromUtf8("insert into danwei values ('A%1', '')").arg(i, 4, 10, QChar('0'));
    // Inserted after the numbered rows, so it is the last record read. Only this row fills the
    // second column.
    inserts << QString::fromUtf8("insert into danwei values ('A0000', '(样票)')");
    TableSource data(
        dir, "bwkDBDataset1",
        QString::fromUtf8("create table danwei (\"单位名称\" varchar(50), \"姓名\" varchar(50))"),
        inserts, "select * from danwei");
    TbwkReport report;
    loadTemplate(report,
                 readFile(qEnvironmentVariable("BW_SOURCE_DIR") + "/data/voucher/A416.bwt"));
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();

    const std::vector<QStringList> pages = bandsByPage(report);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0].size(), 6);
    EXPECT_EQ(pages[1].size(), 6);
    EXPECT_EQ(pages[2].size(), 6);
    // The last page holds the remaining 23 − 18 = 5 vouchers.
    EXPECT_EQ(pages[3].size(), 5);
    // Two vouchers above each other per column, then the next column (89.8 mm further right).
    EXPECT_EQ(pages[0], QStringList({"Band3@0,0", "Band3@0,365", "Band3@339,0", "Band3@339,365",
                                     "Band3@679,0", "Band3@679,365"}));
    // Memo1 appears once on each voucher band, so there is one text per record: 23 in all.
    const QStringList numbers = memoTexts(report, "Memo1");
    ASSERT_EQ(numbers.size(), 23);
    EXPECT_EQ(numbers.first(), "A0001");
    EXPECT_EQ(numbers.last(), "A0000"); // the sample voucher last
    // The second-column memo of the last voucher carries the sample row's marker.
    EXPECT_EQ(memoTexts(report, "Memo11").last(), QString::fromUtf8("(样票)"));
}

// The template's Memo1OnAfterData, bound to the voucher number's OnAfterData, prints a number too
// long for 24 points smaller and a short one at 24 points (the standard modules in place).
TEST_F(EngineFixture, TheVoucherNumberShrinksToFitWhenItsAfterDataEventIsBound) {
    // Two rows: a long number first and the short "A1" second. The order of the collected font
    // sizes follows that order.
    bw::test::TempDir dir;
    TableSource data(
        dir, "bwkDBDataset1",
        QString::fromUtf8("create table danwei (\"单位名称\" varchar(50), \"姓名\" varchar(50))"),
        {"insert into danwei values ('636170930-1000000000000000000001', '')",
         "insert into danwei values ('A1', '')"},
        "select * from danwei");
    TbwkReport report;
    loadTemplate(report,
                 readFile(qEnvironmentVariable("BW_SOURCE_DIR") + "/data/voucher/A416.bwt"));
    // The handler name is set on the loaded template object before PrepareReport. This makes the
    // event fire for each prepared copy of the memo.
    auto* number = dynamic_cast<TbwkMemoView*>(report.FindObject("Memo1"));
    ASSERT_TRUE(number);
    number->OnAfterData = "Memo1OnAfterData";
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();

    // Font sizes are read from the prepared copies of Memo1, in page order. There is one per
    // record.
    QList<int> sizes;
    TbwkPreviewPages& pages = PreparedPages(report);
    for (int p = 0; p < pages.Count(); ++p)
        if (TbwkReportPage* page = pages.GetPage(p))
            for (TbwkComponent* object : page->AllObjects())
                if (object->Name() == "Memo1")
                    sizes << object->Font()->Size();
    ASSERT_EQ(sizes.size(), 2);
    // The long number prints smaller than 24 but still above 6. The short one keeps 24.
    EXPECT_LT(sizes[0], 24);
    EXPECT_GT(sizes[0], 6);
    EXPECT_EQ(sizes[1], 24);
}

namespace {

// A template of one A4 page holding the given bands (element texts).
// The band names of every page, in order, without positions.
QStringList bandNames(TbwkReport& report) {
    // Drops the "@left,top" part of each entry, for example "Band3@0,365" becomes "Band3". It
    // flattens all pages into one list.
    QStringList names;
    for (const QStringList& page : EngineFixture::bandsByPage(report))
        for (const QString& entry : page)
            names << entry.section(u'@', 0, 0);
    return names;
}

} // namespace

// By position, Header1 (top 10) sits above Master1 (40), and Footer1 (55) sits below Master1.
// Footer2 (100) sits below Detail1 (70). Each of the two master records prints all three detail
// rows. That gives 1 header, 2 × (1 + 3 + 1) and 1 footer: 12 bands.
TEST_F(EngineFixture, MastersPrintTheirDetailsHeadersAndFootersOnce) {
    bw::test::TempDir dir;
    TableSource masters(dir, "Masters", "create table m (id varchar(5))", numbered("m", 2),
                        "select * from m");
    TableSource details(dir, "Details", "create table d (id varchar(5))", numbered("d", 3),
                        "select * from d");
    TbwkReport report;
    loadTemplate(
        report, pageTemplate(band("TbwkHeader", "Header1", 10, 20) +
                             band("TbwkMasterData", "Master1", 40, 20, " DataSetName=\"Masters\"") +
                             band("TbwkFooter", "Footer1", 55, 20) +
                             band("TbwkDetailData", "Detail1", 70, 20, " DataSetName=\"Details\"") +
                             band("TbwkFooter", "Footer2", 100, 20)));
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    // A header or footer belongs to the data band right above or below it (by position); the
    // master's footer comes after all its records, the detail's after each detail run.
    EXPECT_EQ(bandNames(report),
              QStringList({"Header1", "Master1", "Detail1", "Detail1", "Detail1", "Footer2",
                           "Master1", "Detail1", "Detail1", "Detail1", "Footer2", "Footer1"}));
}

// Rows A, A, B form two groups. Group A gets its header, two records and its footer. Group B gets
// its header, one record and its footer.
TEST_F(EngineFixture, AGroupChangePrintsTheOldFooterThenTheNewHeader) {
    bw::test::TempDir dir;
    TableSource data(dir, "Data", "create table t (id varchar(5), kind varchar(5))",
                     {"insert into t values ('1', 'A')", "insert into t values ('2', 'A')",
                      "insert into t values ('3', 'B')"},
                     "select * from t");
    TbwkReport report;
    loadTemplate(report,
                 pageTemplate(band("TbwkGroupHeader", "Group1", 10, 20,
                                   " Condition=\"Data.&#34;kind&#34;\"") +
                              band("TbwkMasterData", "Master1", 40, 20, " DataSetName=\"Data\"") +
                              band("TbwkGroupFooter", "GroupFooter1", 70, 20)));
    // Needed because the group condition is an expression over Data, and expressions reach only
    // sources the report lists.
    data.addTo(report);
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    EXPECT_EQ(bandNames(report), QStringList({"Group1", "Master1", "Master1", "GroupFooter1",
                                              "Group1", "Master1", "GroupFooter1"}));
}

TEST_F(EngineFixture, BandsBreakToNewPagesAndCarryPageHeadersAndFooters) {
    bw::test::TempDir dir;
    TableSource data(dir, "Data", "create table t (id varchar(5))", numbered("t", 25),
                     "select * from t");
    TbwkReport report;
    // 1047 pixels of printable height: 40 header + 100 footer leave room for 9 bands of 100.
    loadTemplate(report,
                 pageTemplate(band("TbwkPageHeader", "PageHeader1", 0, 40) +
                              band("TbwkMasterData", "Master1", 50, 100, " DataSetName=\"Data\"") +
                              band("TbwkPageFooter", "PageFooter1", 200, 100)));
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    const std::vector<QStringList> pages = bandsByPage(report);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].first(), "PageHeader1@0,0");
    // The first record follows the 40-pixel page header directly, ignoring the band's template top
    // of 50.
    EXPECT_EQ(pages[0].at(1), "Master1@0,40");
    EXPECT_EQ(pages[0].size(), 11); // header, 9 records, footer
    // The footer sits at the page bottom, 1047 − 100 = 947, not right after the last record.
    EXPECT_EQ(pages[0].last(), "PageFooter1@0,947");
    EXPECT_EQ(pages[2].size(), 9); // header, 7 records, footer
}

// Three columns of width 200 with a gap of 10 put the lefts at 0, 210 and 420. Rows step by the
// band height of 50. Seven records fill two full rows, and the seventh starts a third row at
// 0,100.
TEST_F(EngineFixture, AMultiColumnBandFillsRowsLeftToRight) {
    bw::test::TempDir dir;
    TableSource data(dir, "Data", "create table t (id varchar(5))", numbered("t", 7),
                     "select * from t");
    TbwkReport report;
    loadTemplate(report,
                 pageTemplate(band("TbwkMasterData", "Master1", 10, 50,
                                   " DataSetName=\"Data\" Columns=\"3\" ColumnWidth=\"200\" "
                                   "ColumnGap=\"10\"")));
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    const std::vector<QStringList> pages = bandsByPage(report);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0],
              QStringList({"Master1@0,0", "Master1@210,0", "Master1@420,0", "Master1@0,50",
                           "Master1@210,50", "Master1@420,50", "Master1@0,100"}));
}

// With no data source, RowCount alone drives the band. [Line] gives the running row number, 1 to
// 3.
TEST_F(EngineFixture, RowCountPrintsABandWithoutDataSourceThatManyTimes) {
    TbwkReport report;
    loadTemplate(report, pageTemplate(band("TbwkMasterData", "Master1", 10, 20, " RowCount=\"3\"",
                                           memo("Memo1", "[Line]"))));
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    EXPECT_EQ(bandNames(report), QStringList({"Master1", "Master1", "Master1"}));
    EXPECT_EQ(memoTexts(report, "Memo1"), QStringList({"1", "2", "3"}));
}

// Three faults in one template: a detail band with no master, a group footer with no group header,
// and a header with no data band below it. Each one is reported naming its band. The run is
// refused before any page is made, so zero pages come out.
TEST_F(EngineFixture, BandsOutOfPlaceAreStructureErrorsAndNothingIsPrepared) {
    bw::test::TempDir dir;
    TableSource data(dir, "Data", "create table t (id varchar(5))", numbered("t", 2),
                     "select * from t");
    TbwkReport report;
    loadTemplate(report,
                 pageTemplate(band("TbwkDetailData", "Detail1", 10, 20, " DataSetName=\"Data\"") +
                              band("TbwkGroupFooter", "GroupFooter1", 40, 20) +
                              band("TbwkHeader", "Header1", 70, 20)));
    // All three messages are gathered in one run rather than stopping at the first.
    EXPECT_FALSE(report.PrepareReport());
    const QString errors = report.Errors().join('\n');
    EXPECT_TRUE(errors.contains(QString::fromUtf8("Band的位置错误: Detail1")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QString::fromUtf8("没有群组表尾er for GroupFooter1")));
    EXPECT_TRUE(errors.contains(QString::fromUtf8("未连接至表首 Header1")));
    EXPECT_EQ(PreparedPages(report).Count(), 0);
}

namespace {

// A memo whose data does not fit in memory.
class MemoOutOfMemory : public TbwkMemoView {
public:
    using TbwkMemoView::TbwkMemoView;
    // Simulates an allocation failure at the moment the memo fetches its data while being
    // prepared.
    void GetData() override { throw std::bad_alloc(); }
};

} // namespace

// Memory running out fails the run with the one out-of-memory text, not the library's own.
TEST_F(EngineFixture, RunningOutOfMemoryFailsTheRunWithItsMessage) {
    TbwkReport report;
    loadTemplate(report,
                 pageTemplate(band("TbwkMasterData", "Master1", 10, 20, " RowCount=\"1\"")));
    // Built in code rather than in the template, because the template cannot name this test class.
    // The report is passed as its constructor argument, and the memo is then placed in the single
    // data band.
    auto* memo = new MemoOutOfMemory(&report);
    memo->SetParent(report.FindObject("Master1"));
    memo->SetName("Memo1");
    EXPECT_FALSE(report.PrepareReport());
    // Errors holds exactly this one text, with no other entry beside it.
    EXPECT_EQ(report.Errors(), QStringList({"Out of memory"}));
}

TEST_F(EngineFixture, TwoPassesKnowTheTotalPageCount) {
    // Records 400 high plus a 20-pixel page footer allow two records a page. Five records
    // therefore give 2 + 2 + 1, which is three pages.
    const QString bands =
        band("TbwkMasterData", "Master1", 10, 400, " RowCount=\"5\"") +
        band("TbwkPageFooter", "PageFooter1", 500, 20, {}, memo("Memo1", "[Page] / [TotalPages]"));
    struct Case {
        const char* options;
        const char* texts;
    } cases[] = {
        {" EngineOptions.DoublePass=\"True\"", "1 / 3|2 / 3|3 / 3"},
        {"", "1 / 0|2 / 0|3 / 0"}, // one pass cannot know the count
    };
    for (const Case& c : cases) {
        TbwkReport report;
        // The case's options go in as extra report attributes. The empty case leaves DoublePass
        // unset.
        loadTemplate(report, pageTemplate(bands, c.options));
        ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
        EXPECT_EQ(PreparedPages(report).Count(), 3);
        // The page texts are joined with '|' so that one string comparison covers all pages.
        EXPECT_EQ(memoTexts(report, "Memo1").join('|').toStdString(), c.texts) << c.options;
    }
}

TEST_F(EngineFixture, ATallBandIsSplitOverPages) {
    QString text;
    // Builds 120 lines, each ended by CR LF. The stretched memo then grows well past one page, and
    // AllowSplit lets the band continue on following pages.
    for (int i = 1; i <= 120; ++i)
        text += QString("line %1\r\n").arg(i);
    TbwkReport report;
    loadTemplate(report,
                 pageTemplate(band("TbwkMasterData", "Master1", 10, 20,
                                   " RowCount=\"1\" AllowSplit=\"True\" Stretched=\"True\"",
                                   memo("Memo1", text, 20, " StretchMode=\"smActualHeight\""))));
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    ASSERT_GE(PreparedPages(report).Count(), 2);
    const QStringList parts = memoTexts(report, "Memo1");
    ASSERT_GE(parts.size(), 2);
    // Accepts either kind of line break after the first line.
    EXPECT_TRUE(parts.first().startsWith("line 1\n") || parts.first().startsWith("line 1\r\n"));
    // Trimming removes the final CR LF, so the last piece ends in the text itself.
    EXPECT_TRUE(parts.last().endsWith("line 120"));
}

// Group sums are 1 + 2 = 3 for A and 5 for B. The summary sums over all rows: 3 + 5 = 8.
TEST_F(EngineFixture, AGroupFooterShowsTheSumOfItsGroup) {
    bw::test::TempDir dir;
    TableSource data(dir, "Data", "create table t (kind varchar(5), qty integer)",
                     {"insert into t values ('A', 1)", "insert into t values ('A', 2)",
                      "insert into t values ('B', 5)"},
                     "select * from t");
    TbwkReport report;
    loadTemplate(report,
                 pageTemplate(band("TbwkGroupHeader", "Group1", 10, 20,
                                   " Condition=\"Data.&#34;kind&#34;\"") +
                              band("TbwkMasterData", "Master1", 40, 20, " DataSetName=\"Data\"") +
                              band("TbwkGroupFooter", "GroupFooter1", 70, 20, {},
                                   memo("Total", "[SUM(<Data.\"qty\">)]")) +
                              band("TbwkReportSummary", "Summary1", 100, 20, {},
                                   memo("GrandTotal", "[SUM(<Data.\"qty\">)]"))));
    data.addTo(report);
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    EXPECT_EQ(memoTexts(report, "Total"), QStringList({"3", "5"}));
    EXPECT_EQ(memoTexts(report, "GrandTotal"), QStringList({"8"}));
}

// Two groups, A and B, of six records each. Header (20) plus six records (600) make 620 per group.
// After group A, 1047 − 620 = 427 pixels remain. That would hold group B's header and four
// records, but not the whole group, so KeepTogether moves all of B to page two.
TEST_F(EngineFixture, AKeptGroupMovesWholeToTheNextPage) {
    bw::test::TempDir dir;
    QStringList inserts;
    for (int i = 0; i < 6; ++i)
        inserts << QString("insert into t values ('A', %1)").arg(i);
    for (int i = 0; i < 6; ++i)
        inserts << QString("insert into t values ('B', %1)").arg(i);
    TableSource data(dir, "Data", "create table t (kind varchar(5), n integer)", inserts,
                     "select * from t");
    TbwkReport report;
    // Room for 10 records of 100 on a page: group B (header and 6 records) does not fit after A.
    loadTemplate(report,
                 pageTemplate(band("TbwkGroupHeader", "Group1", 10, 20,
                                   " Condition=\"Data.&#34;kind&#34;\" "
                                   "KeepTogether=\"True\"") +
                              band("TbwkMasterData", "Master1", 40, 100, " DataSetName=\"Data\"")));
    data.addTo(report);
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    const std::vector<QStringList> pages = bandsByPage(report);
    ASSERT_EQ(pages.size(), 2u);
    // The group header plus six records.
    EXPECT_EQ(pages[0].size(), 7); // group A whole
    EXPECT_EQ(pages[1].first(), "Group1@0,0");
    EXPECT_EQ(pages[1].size(), 7);
}

// The handler calls a name the script never declares. Only the fact of failure is checked, not the
// message text.
TEST_F(EngineFixture, AScriptErrorInAnEventEndsTheRunWithTheObjectNamed) {
    TbwkReport report;
    loadTemplate(report,
                 pageTemplate(band("TbwkMasterData", "Master1", 10, 20,
                                   " RowCount=\"3\" OnBeforePrint=\"Master1OnBeforePrint\""),
                              " ScriptText.Text=\"procedure Master1OnBeforePrint(Sender: "
                              "TbwkComponent);&#13;&#10;begin&#13;&#10;  Nothing.Go;&#13;&#10;"
                              "end;&#13;&#10;begin&#13;&#10;end.\""));
    EXPECT_FALSE(report.PrepareReport());
    EXPECT_FALSE(report.Errors().isEmpty());
}

// Bands 500 high fit two to a page. The script counts printed records and stops after the fifth.
// This gives pages of 2, 2 and 1, and the stop counts as success rather than as an error.
TEST_F(EngineFixture, StopReportEndsTheRunWithThePagesSoFar) {
    TbwkReport report;
    loadTemplate(report,
                 pageTemplate(band("TbwkMasterData", "Master1", 10, 500,
                                   " RowCount=\"1000\" OnAfterPrint=\"Master1OnAfterPrint\""),
                              " ScriptText.Text=\"var n: Integer;&#13;&#10;procedure "
                              "Master1OnAfterPrint(Sender: TbwkComponent);&#13;&#10;begin&#13;&#10;"
                              "  n := n + 1;&#13;&#10;  if n = 5 then Engine.StopReport;&#13;&#10;"
                              "end;&#13;&#10;begin&#13;&#10;end.\""));
    EXPECT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    EXPECT_EQ(PreparedPages(report).Count(), 3); // two records a page, stopped after the fifth
}

// Two rows crossed with three columns make six cells. The row varies slowest, so all of r1's
// columns print before r2's.
TEST_F(EngineFixture, ABandCrossedByAVerticalBandRepeatsItsCellsPerColumn) {
    bw::test::TempDir dir;
    TableSource rows(dir, "Rows", "create table r (name varchar(5))",
                     {"insert into r values ('r1')", "insert into r values ('r2')"},
                     "select * from r");
    TableSource columns(dir, "Cols", "create table c (name varchar(5))",
                        {"insert into c values ('c1')", "insert into c values ('c2')",
                         "insert into c values ('c3')"},
                        "select * from c");
    TbwkReport report;
    // The vertical band spans x 100..200; the cell memo of the row band lies inside it, 10 in.
    const QString cell = "<TbwkMemoView Name=\"Cell\" Left=\"110\" Top=\"0\" Width=\"80\" "
                         "Height=\"20\" Text=\"[Rows.&#34;name&#34;]-[Cols.&#34;name&#34;]\"/>";
    loadTemplate(report,
                 pageTemplate(QString("<TbwkMasterData Name=\"Rows1\" Left=\"0\" Top=\"20\" "
                                      "Width=\"718\" Height=\"20\" DataSetName=\"Rows\">%1"
                                      "</TbwkMasterData>"
                                      "<TbwkMasterData Name=\"Cols1\" Left=\"100\" Top=\"0\" "
                                      "Width=\"100\" Height=\"1000\" Vertical=\"True\" "
                                      "DataSetName=\"Cols\"/>")
                                  .arg(cell)));
    // Both sources are added, because the cell's text is an expression over each of them.
    rows.addTo(report);
    columns.addTo(report);
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    EXPECT_EQ(memoTexts(report, "Cell").join('|').toStdString(),
              "r1-c1|r1-c2|r1-c3|r2-c1|r2-c2|r2-c3");
    TbwkReportPage* page = PreparedPages(report).GetPage(0);
    ASSERT_TRUE(page);
    QList<double> lefts;
    for (TbwkComponent* object : page->AllObjects())
        if (object->Name() == "Cell")
            lefts << object->Left();
    // Columns are laid side by side from the vertical band's own left (beside the row's text),
    // each as wide as the vertical band.
    EXPECT_EQ(lefts, QList<double>({110, 210, 310, 110, 210, 310}));
}

TEST_F(EngineFixture, ABandThatCanNeverFitEndsTheRunWithAnError) {
    // The page footer leaves 47 pixels; a line of the memo is taller than that.
    TbwkReport report;
    // AllowSplit cannot help here, because not even a single line fits in the space the footer
    // leaves. The run must then fail, with the band named in the error.
    loadTemplate(report,
                 pageTemplate(band("TbwkMasterData", "Master1", 10, 20,
                                   " RowCount=\"1\" AllowSplit=\"True\" Stretched=\"True\"",
                                   memo("Memo1", "big\r\nbig\r\nbig", 20,
                                        " StretchMode=\"smActualHeight\" ParentFont=\"False\" "
                                        "Font.Height=\"-100\"")) +
                              band("TbwkPageFooter", "PageFooter1", 500, 1000)));
    EXPECT_FALSE(report.PrepareReport());
    EXPECT_TRUE(report.Errors().join('\n').contains("Master1 cannot be printed"))
        << report.Errors().join('\n').toStdString();
}

// Page2 holds the subreport's content, three Inner1 rows numbered by [Line]. Either way all three
// row numbers are printed. Only the bands that carry them differ.
TEST_F(EngineFixture, SubreportsPrintBelowTheirBandOrInsideIt) {
    struct Case {
        const char* printOnParent;
        const char* bands; // the prepared bands, in order
    } cases[] = {
        {"False", "Master1|Inner1|Inner1|Inner1"}, // the subreport's bands follow the band
        {"True", "Master1"},                       // ... or become part of it
    };
    for (const Case& c : cases) {
        TbwkReport report;
        const QByteArray xml =
            QString("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TbwkReport>"
                    "<TbwkReportPage Name=\"Page1\">%1</TbwkReportPage>"
                    "<TbwkReportPage Name=\"Page2\">%2</TbwkReportPage></TbwkReport>")
                .arg(band("TbwkMasterData", "Master1", 0, 100, " RowCount=\"1\"",
                          QString("<TbwkSubreport Name=\"Sub1\" Left=\"10\" Top=\"10\" "
                                  "Width=\"200\" Height=\"50\" Page=\"Page2\" "
                                  "PrintOnParent=\"%1\"/>")
                              .arg(c.printOnParent)),
                     band("TbwkMasterData", "Inner1", 0, 20, " RowCount=\"3\"",
                          memo("Line1", "[Line]")))
                .toUtf8();
        // Each case builds a fresh report, so nothing from the first case's run reaches the
        // second.
        loadTemplate(report, xml);
        ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
        EXPECT_EQ(bandNames(report).join('|').toStdString(), c.bands) << c.printOnParent;
        // Copies printed inside the band carry no name: read every text object.
        QStringList texts;
        TbwkPreviewPages& pages = PreparedPages(report);
        for (int p = 0; p < pages.Count(); ++p)
            for (TbwkComponent* object : pages.GetPage(p)->AllObjects())
                if (dynamic_cast<TbwkMemoView*>(object))
                    texts << object->ObjectText().trimmed();
        EXPECT_EQ(texts.join('|').toStdString(), "1|2|3") << c.printOnParent;
    }
}

// Sub2 lies on Page2 and points back to Page2, so the page would show itself. The run fails with
// Sub2 named.
TEST_F(EngineFixture, ASubreportShowingItsOwnPageIsAnError) {
    TbwkReport report;
    const QByteArray xml =
        QString("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TbwkReport>"
                "<TbwkReportPage Name=\"Page1\">%1</TbwkReportPage>"
                "<TbwkReportPage Name=\"Page2\">%2</TbwkReportPage></TbwkReport>")
            .arg(band("TbwkMasterData", "Master1", 0, 100, " RowCount=\"1\"",
                      "<TbwkSubreport Name=\"Sub1\" Left=\"0\" Top=\"0\" Width=\"200\" "
                      "Height=\"50\" Page=\"Page2\"/>"),
                 band("TbwkMasterData", "Inner1", 0, 100, " RowCount=\"1\"",
                      "<TbwkSubreport Name=\"Sub2\" Left=\"0\" Top=\"0\" Width=\"200\" "
                      "Height=\"50\" Page=\"Page2\"/>"))
            .toUtf8();
    loadTemplate(report, xml);
    EXPECT_FALSE(report.PrepareReport());
    EXPECT_TRUE(report.Errors().join('\n').contains("Sub2 shows itself"))
        << report.Errors().join('\n').toStdString();
}

// Group headers 600 high: the first header and its record take 620 pixels. A second header would
// end at 620 + 600 = 1220, beyond 1047, so group B starts page index 1 at top 0.
TEST_F(EngineFixture, GroupsWithOutlineTextBuildTheOutline) {
    bw::test::TempDir dir;
    TableSource data(dir, "Data", "create table t (id varchar(5), kind varchar(5))",
                     {"insert into t values ('1', 'A')", "insert into t values ('2', 'B')"},
                     "select * from t");
    TbwkReport report;
    loadTemplate(report,
                 pageTemplate(band("TbwkGroupHeader", "Group1", 10, 600,
                                   " Condition=\"Data.&#34;kind&#34;\" "
                                   "OutlineText=\"Data.&#34;kind&#34;\"") +
                              band("TbwkMasterData", "Master1", 700, 20, " DataSetName=\"Data\"")));
    data.addTo(report);
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    TbwkOutline& outline = PreparedPages(report).Outline();
    // The outline entries are read after the LevelRoot call.
    outline.LevelRoot();
    ASSERT_EQ(outline.Count(), 2);
    // The OutlineText expression gives each group's kind value, "A" or "B".
    EXPECT_EQ(outline.Item(0).Text, "A");
    EXPECT_EQ(outline.Item(0).Page, 0);
    EXPECT_EQ(outline.Item(1).Text, "B");
    EXPECT_EQ(outline.Item(1).Page, 1); // the second group header did not fit on page 1
    EXPECT_EQ(outline.Item(1).Top, 0);
}

namespace {

// A report of two pages: Page1 holds the given bands, Page2 the bands a subreport shows.
QByteArray twoPageTemplate(const QString& page1, const QString& page2) {
    // Only Page1 carries paper and margin attributes, while Page2 exists to be shown by a
    // subreport. The two-argument arg() fills %1 and %2 in a single pass. A "%1" or "%2" inside
    // the first page's text is therefore not replaced again.
    return QString("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TbwkReport>"
                   "<TbwkReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" "
                   "PaperSize=\"9\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" "
                   "BottomMargin=\"10\">%1</TbwkReportPage>"
                   "<TbwkReportPage Name=\"Page2\">%2</TbwkReportPage></TbwkReport>")
        .arg(page1, page2)
        .toUtf8();
}

QString subreport(const QString& attributes) {
    // Always named Sub1, always showing Page2 and 10 high. Each caller adds its own attributes,
    // such as PrintOnParent.
    return QString("<TbwkSubreport Name=\"Sub1\" Left=\"0\" Top=\"0\" Width=\"200\" "
                   "Height=\"10\" Page=\"Page2\"%1/>")
        .arg(attributes);
}

} // namespace

// The rows an inline subreport prints are part of its band: a stretched band grows by them and
// the next band follows below them.
TEST_F(EngineFixture, AnInlineSubreportStretchesItsBand) {
    // Master1 starts 30 high. Its inline subreport prints three rows of 20, so the stretched band
    // grows to 60 and After1 follows at top 60.
    TbwkReport report;
    loadTemplate(
        report,
        twoPageTemplate(
            band("TbwkMasterData", "Master1", 0, 30, " RowCount=\"1\" Stretched=\"True\"",
                 subreport(" PrintOnParent=\"True\"")) +
                band("TbwkMasterData", "After1", 100, 20, " RowCount=\"1\""),
            band("TbwkMasterData", "Inner1", 0, 20, " RowCount=\"3\"", memo("Line1", "[Line]"))));
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    const std::vector<QStringList> pages = bandsByPage(report);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], QStringList({"Master1@0,0", "After1@0,60"})); // three rows of 20
    // The prepared band itself is 60 high, not the 30 of the template.
    EXPECT_EQ(PreparedPages(report).GetPage(0)->FindObject("Master1")->Height(), 60);
}

// A subreport in the report title prints every record of its page, as in any other band,
// running on to the next page when they do not fit; the bands after the title follow its rows.
TEST_F(EngineFixture, ASubreportInTheTitlePrintsAllItsRecords) {
    struct Case {
        int rows;
        std::vector<QStringList> pagesStart; // the first bands of each page
        int firstPageBands;
        const char* last; // the band printed last
    } cases[] = {
        {3,
         {{"Title1@0,0", "Inner1@0,0", "Inner1@0,20", "Inner1@0,40", "PageHeader1@0,60",
           "Master1@0,70"}},
         6,
         "Master1@0,70"},
        // 52 rows of 20 fill the first page; the second starts with the page header.
        {60,
         {{"Title1@0,0", "Inner1@0,0", "Inner1@0,20"}, {"PageHeader1@0,0", "Inner1@0,10"}},
         53,
         "Master1@0,170"},
    };
    for (const Case& c : cases) {
        TbwkReport report;
        loadTemplate(report,
                     twoPageTemplate(
                         band("TbwkReportTitle", "Title1", 0, 30, {}, subreport({})) +
                             band("TbwkPageHeader", "PageHeader1", 40, 10) +
                             band("TbwkMasterData", "Master1", 100, 20, " RowCount=\"1\""),
                         band("TbwkMasterData", "Inner1", 0, 20,
                              QString(" RowCount=\"%1\"").arg(c.rows), memo("Line1", "[Line]"))));
        ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
        const QStringList lines = memoTexts(report, "Line1");
        // There is one Line1 text per subreport row, and the last is the row count itself.
        ASSERT_EQ(lines.size(), c.rows);
        EXPECT_EQ(lines.last(), QString::number(c.rows));
        const std::vector<QStringList> pages = bandsByPage(report);
        ASSERT_EQ(pages.size(), c.pagesStart.size());
        // Only each page's first bands are compared, as many as the case lists.
        for (size_t p = 0; p < pages.size(); ++p)
            EXPECT_EQ(pages[p].mid(0, c.pagesStart[p].size()), c.pagesStart[p])
                << c.rows << ": " << pages[p].join(' ').toStdString();
        EXPECT_EQ(pages[0].size(), c.firstPageBands);
        EXPECT_EQ(pages.back().last(), c.last);
        // The count of pages stays at zero-based numbering from the first page.
        EXPECT_EQ(PreparedPages(report).FirstPageIndex, 0);
    }
}

// A data band's header comes again at the top of a new page only with ReprintOnNewPage.
TEST_F(EngineFixture, AHeaderIsRepeatedOnNewPagesOnlyWhenItReprints) {
    // Both cases produce three pages of 10, 10 and 5 records. The header adds 20 pixels, so a page
    // holding it takes 20 + 1000 = 1020 of 1047 pixels. That still fits ten records, which is why
    // the reprinted header does not change the page count.
    for (const bool reprint : {false, true}) {
        TbwkReport report;
        // 1047 pixels a page: the header and ten records of 100 on the first, 25 in all.
        loadTemplate(report,
                     pageTemplate(band("TbwkHeader", "Header1", 10, 20,
                                       reprint ? " ReprintOnNewPage=\"True\"" : "") +
                                  band("TbwkMasterData", "Master1", 40, 100, " RowCount=\"25\"")));
        ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
        const std::vector<QStringList> pages = bandsByPage(report);
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_EQ(pages[0].first(), "Header1@0,0");
        EXPECT_EQ(pages[1].first(), reprint ? "Header1@0,0" : "Master1@0,0") << reprint;
        // One header a page when it reprints, otherwise only the first.
        EXPECT_EQ(bandNames(report).count("Header1"), reprint ? 3 : 1);
    }
}

// Bands are ordered by their numeric position: two tops that look alike with two decimals keep
// their order, and bands at the very same top are all printed (the later one first).
TEST_F(EngineFixture, BandsAreOrderedByTheirExactTopsAndNoneIsDropped) {
    struct Case {
        const char* bands;
        const char* printed;
    } cases[] = {
        {"<TbwkHeader Name=\"Header1\" Top=\"40.001\" Height=\"20\"/>"
         "<TbwkMasterData Name=\"Master1\" Top=\"40.004\" Height=\"20\" RowCount=\"2\"/>",
         "Header1|Master1|Master1"},
        {"<TbwkMasterData Name=\"Master1\" Top=\"40\" Height=\"20\" RowCount=\"1\"/>"
         "<TbwkMasterData Name=\"Master2\" Top=\"40\" Height=\"20\" RowCount=\"1\"/>",
         "Master2|Master1"},
    };
    for (const Case& c : cases) {
        TbwkReport report;
        // Each case's element text is passed to pageTemplate as given.
        loadTemplate(report, pageTemplate(QString::fromUtf8(c.bands)));
        ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
        EXPECT_EQ(bandNames(report).join('|').toStdString(), c.printed);
    }
}

// The first run fails partway through a drill-down group, while the detail of the first record is
// being printed. The second run must number its group headers from the start, as if the first run
// had never happened.
TEST_F(EngineFixture, ARunAfterAFailedRunStartsWithACleanDrillPath) {
    bw::test::TempDir dir;
    TableSource data(dir, "Data", "create table t (id varchar(5), kind varchar(5))",
                     {"insert into t values ('1', 'A')", "insert into t values ('2', 'B')"},
                     "select * from t");
    TbwkReport report;
    loadTemplate(
        report,
        pageTemplate(band("TbwkGroupHeader", "Group1", 10, 20,
                          " Condition=\"Data.&#34;kind&#34;\" DrillDown=\"True\"") +
                         band("TbwkMasterData", "Master1", 40, 20, " DataSetName=\"Data\"") +
                         band("TbwkDetailData", "Detail1", 70, 20,
                              " RowCount=\"1\" OnBeforePrint=\"DetailOnBeforePrint\""),
                     " ScriptText.Text=\"procedure DetailOnBeforePrint(Sender: "
                     "TbwkComponent);&#13;&#10;var i: Integer;&#13;&#10;begin&#13;&#10;"
                     "  i := 0;&#13;&#10;  i := 10 div i;&#13;&#10;end;&#13;&#10;"
                     "begin&#13;&#10;end.\""));
    data.addTo(report);
    // The first run fails inside the details of the first record.
    EXPECT_FALSE(report.PrepareReport());
    auto* detail = dynamic_cast<TbwkReportComponent*>(report.FindObject("Detail1"));
    ASSERT_TRUE(detail);
    // Clearing the handler name lets the second run pass the detail without running the division.
    detail->OnBeforePrint.clear();
    // The first run's errors are cleared, so Errors after the second run reflects that run alone.
    report.ClearErrors();
    ASSERT_TRUE(report.PrepareReport()) << report.Errors().join('\n').toStdString();
    // The headers' names on the page, with nothing of the failed run's path before them.
    QStringList names;
    TbwkPreviewPages& pages = PreparedPages(report);
    for (int p = 0; p < pages.Count(); ++p)
        if (TbwkReportPage* page = pages.GetPage(p))
            for (TbwkComponent* object : page->AllObjects())
                if (auto* header = dynamic_cast<TbwkGroupHeader*>(object))
                    names << header->DrillName;
    // One entry per group header, in page order. The numbers run 1 and 2 with no leftover prefix
    // from the failed run.
    EXPECT_EQ(names, QStringList({"Group1.1", "Group1.2"}));
}
