// The engine over real templates and real SQLite data: the voucher layout, groups with totals,
// master and detail, columns, two passes, splitting, keeping together and structure errors.
#include "platform/SqlDataset.h"
#include "report/engine/TbwkEngine.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/output/TbwkPreviewPages.h"
#include "report/persist/XMLItem.h"
#include "report/views/TbwkMemoView.h"

#include "support/TempDir.h"

#include <QBuffer>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace bw::report;

namespace {

// A SQLite file with one table, and a report data source over a query of it.
class TableSource {
public:
    TableSource(const bw::test::TempDir& dir, const QString& name, const QString& create,
                const QStringList& inserts, const QString& query) {
        bw::platform::SqlConnection c;
        c.database = dir.file(name + ".db");
        c.createFile = true;
        table_ = std::make_unique<bw::platform::SqlDataset>(c, query);
        table_->execute(create);
        for (const QString& insert : inserts)
            table_->execute(insert);
        source_ = std::make_unique<TbwkDBDataset>();
        source_->SetName(name);
        source_->SetDataSet(table_.get());
    }
    ~TableSource() { source_.reset(); } // the source goes before its table
    TbwkDBDataset* source() const { return source_.get(); }

private:
    std::unique_ptr<bw::platform::SqlDataset> table_;
    std::unique_ptr<TbwkDBDataset> source_;
};

QStringList numbered(const QString& table, int count, const QString& extra = {}) {
    QStringList inserts;
    for (int i = 1; i <= count; ++i)
        inserts << QString("insert into %1 values ('%2'%3)").arg(table).arg(i).arg(extra);
    return inserts;
}

struct EngineFixture : ::testing::Test {
    void SetUp() override { RegisterReportEngine(); }

    static void loadTemplate(TbwkReport& report, const QByteArray& xml) {
        QBuffer buffer;
        buffer.setData(xml);
        buffer.open(QIODevice::ReadOnly);
        report.LoadFromStream(buffer);
        ASSERT_TRUE(report.Errors().isEmpty()) << report.Errors().join('\n').toStdString();
        report.EngineOptions.NewSilentMode = simSilent;
    }

    // The bands of each prepared page, as "BandName@left,top" per page.
    static std::vector<QStringList> bandsByPage(TbwkReport& report) {
        TbwkPreviewPages& pages = PreparedPages(report);
        std::vector<QStringList> result;
        for (int p = 0; p < pages.Count(); ++p) {
            QStringList bands;
            if (TbwkReportPage* page = pages.GetPage(p))
                for (TbwkComponent* object : page->Objects())
                    if (auto* band = dynamic_cast<TbwkBand*>(object))
                        bands << QString("%1@%2,%3")
                                     .arg(band->Name())
                                     .arg(qRound(band->Left()))
                                     .arg(qRound(band->Top()));
            result.push_back(bands);
        }
        return result;
    }

    // The texts of a memo on every band of every page, in order.
    static QStringList memoTexts(TbwkReport& report, const QString& memoName) {
        TbwkPreviewPages& pages = PreparedPages(report);
        QStringList texts;
        for (int p = 0; p < pages.Count(); ++p)
            if (TbwkReportPage* page = pages.GetPage(p))
                for (TbwkComponent* object : page->AllObjects())
                    if (object->Name() == memoName)
                        texts << object->ObjectText().trimmed();
        return texts;
    }
};

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

TEST_F(EngineFixture, TheVoucherTemplateLaysOutSixVouchersAPageColumnByColumn) {
    bw::test::TempDir dir;
    QStringList inserts;
    for (int i = 1; i <= 22; ++i)
        inserts
            << QString::fromUtf8("insert into danwei values ('A%1', '')").arg(i, 4, 10, QChar('0'));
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
    EXPECT_EQ(pages[3].size(), 5);
    // Two vouchers above each other per column, then the next column (89.8 mm further right).
    EXPECT_EQ(pages[0], QStringList({"Band3@0,0", "Band3@0,365", "Band3@339,0", "Band3@339,365",
                                     "Band3@679,0", "Band3@679,365"}));
    const QStringList numbers = memoTexts(report, "Memo1");
    ASSERT_EQ(numbers.size(), 23);
    EXPECT_EQ(numbers.first(), "A0001");
    EXPECT_EQ(numbers.last(), "A0000"); // the sample voucher last
    EXPECT_EQ(memoTexts(report, "Memo11").last(), QString::fromUtf8("(样票)"));
}
