/*
 * Exercises the report's data sources: a user dataset with a counted range, user names that follow
 * renames, a DB dataset bound to a SQL table, a live Postgres table, the bwreport data command run
 * as a child process, and per-report lookup of a source by user name. The DB fixture creates a
 * table in a temporary file, fills it and binds a TbwkDBDataset to it. Each DB test calls BeginRun
 * before reading and EndRun after; reading loops First, Eof, Next and GetValue.
 */
#include "core/Error.h"
#include "platform/SqlDataset.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "support/PostgresServer.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace bw::report;

// With reCount the range ends after RangeEndCount records, so a count of 3 yields RecNo 0, 1, 2
// and leaves RecNo on the last record rather than one past it.
TEST(DataSources, CountedRangeYieldsExactlyItsRecords) {
    TbwkUserDataSet source;
    source.RangeEnd = reCount;
    source.RangeEndCount = 3;
    QList<int> seen;
    for (source.First(); !source.Eof(); source.Next())
        seen.append(source.RecNo);
    EXPECT_EQ(seen, QList<int>({0, 1, 2}));
    EXPECT_EQ(source.RecNo, 2);
    EXPECT_EQ(source.RecordCount(), 3);

    source.RangeEndCount = 0; // nothing to yield, and the number never goes negative
    source.First();
    EXPECT_TRUE(source.Eof());
    source.Next();
    EXPECT_EQ(source.RecNo, 0);
}

// The user name tracks Name only until it is set explicitly; after that, renames leave it alone.
TEST(DataSources, UserNamesFollowRenames) {
    TbwkUserDataSet source;
    source.SetName("Source1");
    EXPECT_EQ(source.UserName(), "Source1");
    source.SetName("Source2");
    EXPECT_EQ(source.UserName(), "Source2");
    source.SetUserName("顾客");
    source.SetName("Source3");
    EXPECT_EQ(source.UserName(), "顾客");
    // A name of only blanks is refused, and the previous user name stays.
    EXPECT_THROW(source.SetUserName("  "), bw::Exception);
    EXPECT_EQ(source.UserName(), "顾客");
    EXPECT_EQ(DataSetList::FindByUserName("顾客", nullptr), &source);
    // An empty name matches no source.
    EXPECT_EQ(DataSetList::FindByUserName("", nullptr), nullptr);
}

namespace {

// Members are destroyed in reverse order: the report (which owns source) goes first, then the SQL
// dataset it points to, then the directory holding the database file.
class DBDatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        bw::platform::SqlConnection c;
        c.database = dir.file("data.db");
        c.createFile = true;
        table = std::make_unique<bw::platform::SqlDataset>(c, "select * from danwei");
        // The column names are quoted non-ASCII identifiers; Secret is the numeric column, later
        // hidden by an alias.
        table->execute("create table danwei (\"单位名称\" varchar(50), \"姓名\" varchar(20), "
                       "Secret integer)");
        for (int i = 1; i <= 4; ++i)
            table->execute(QString("insert into danwei values ('P-%1', '', %1)").arg(i));
        source = new TbwkDBDataset(&report);
        source->SetName("bwkDBDataset1");
        source->SetDataSet(table.get());
    }

    // Reads one field from every record in the source's range, as wide strings in record order.
    QStringList readAll(const QString& field) {
        QStringList values;
        for (source->First(); !source->Eof(); source->Next())
            values.append(source->GetValue(field).toWideString());
        return values;
    }

    bw::test::TempDir dir;
    std::unique_ptr<bw::platform::SqlDataset> table;
    TbwkReport report;
    TbwkDBDataset* source = nullptr;
};

} // namespace

TEST_F(DBDatasetTest, ReadsTheTableThroughTheRun) {
    source->BeginRun();
    EXPECT_EQ(source->RecordCount(), 4);
    EXPECT_EQ(readAll("单位名称"), QStringList({"P-1", "P-2", "P-3", "P-4"}));
    EXPECT_EQ(source->GetFieldType("单位名称"), fftString);
    EXPECT_EQ(source->GetFieldType("Secret"), fftNumeric);
    // The display width is the declared varchar length, 50.
    EXPECT_EQ(source->FieldDisplayWidth("单位名称"), 50);
    source->EndRun();
    EXPECT_FALSE(table->afterOpen); // the dataset's own handlers are back
}

TEST_F(DBDatasetTest, AliasesRenameAndHideFields) {
    // "Field=Alias" exposes a field under the alias; a leading '-' hides the field, so only "No"
    // is listed.
    source->FieldAliases = QStringList({"单位名称=No", "-Secret=S"});
    source->BeginRun();
    QStringList fields;
    source->GetFieldList(fields);
    EXPECT_EQ(fields, QStringList({"No"}));
    EXPECT_EQ(readAll("No"), QStringList({"P-1", "P-2", "P-3", "P-4"}));
    EXPECT_TRUE(report.Errors().isEmpty());

    // A missing field: null, one error line, and the run goes on.
    source->First();
    EXPECT_TRUE(source->GetValue("Nothing").isNull());
    EXPECT_TRUE(source->GetValue("S").isNull()); // hidden
    // Each of the two failed lookups above adds one error line to the report.
    EXPECT_EQ(report.Errors().size(), 2);
    EXPECT_TRUE(report.Errors().front().contains("bwkDBDataset1.\"Nothing\""))
        << report.Errors().front().toStdString();
    EXPECT_EQ(source->GetValue("No").toWideString(), "P-1");
    source->EndRun();
}

// With both range ends on the current record, the run yields only the record that was current when
// it began, and EndRun leaves the table's cursor there.
TEST_F(DBDatasetTest, CurrentRangeCoversTheCurrentRecord) {
    table->open();
    table->first();
    table->next(); // P-2 is current when the run starts
    source->RangeBegin = rbCurrent;
    source->RangeEnd = reCurrent;
    source->BeginRun();
    EXPECT_EQ(readAll("单位名称"), QStringList({"P-2"}));
    source->EndRun();
    EXPECT_EQ(table->value(0).toString(), "P-2");
}

TEST_F(DBDatasetTest, WithoutADatasetTheRunFailsClearly) {
    TbwkDBDataset unbound(&report);
    unbound.SetName("Unbound");
    try {
        unbound.BeginRun();
        FAIL();
    } catch (const bw::Exception& e) {
        EXPECT_EQ(e.message(), "数据库 Unbound 未连接至数据库");
    }
}

// Skipped with the server's reason when no Postgres instance can be started.
TEST(DataSources, PostgresServerThroughTheDataSource) {
    bw::test::PostgresServer* server = bw::test::PostgresServer::instance();
    if (!server)
        GTEST_SKIP() << bw::test::PostgresServer::unavailableReason().toStdString();
    bw::platform::SqlDataset table(bw::platform::SqlConnection::parse(server->connectionString()),
                                   "select * from vouchers order by id");
    table.execute("drop table if exists vouchers");
    table.execute("create table vouchers (id integer primary key, \"单位名称\" varchar(50), "
                  "amount numeric(10,2), issued timestamp)");
    table.execute("insert into vouchers values (1, 'P-1', 12.5, '2018-02-07 08:00:00'), "
                  "(2, 'P-2', null, null)");
    TbwkReport report;
    TbwkDBDataset source(&report);
    source.SetName("Vouchers");
    // BCDToCurrency makes numeric columns come back as Currency values; a timestamp column comes
    // back as a Date, and SQL null stays null.
    source.BCDToCurrency = true;
    source.SetDataSet(&table);
    source.BeginRun();
    source.First();
    EXPECT_EQ(source.GetValue("单位名称").toWideString(), "P-1");
    EXPECT_EQ(source.GetValue("amount").kind(), bw::ValueKind::Currency);
    EXPECT_EQ(source.GetValue("issued").kind(), bw::ValueKind::Date);
    source.Next();
    EXPECT_TRUE(source.GetValue("amount").isNull());
    source.Next();
    EXPECT_TRUE(source.Eof());
    source.EndRun();
}

// Runs the built bwreport binary, found relative to the test binary, and skips when it has not
// been built.
TEST(DataSources, DataCommandPrintsFieldsTypesAndRecords) {
    const QString bwreport =
        QCoreApplication::applicationDirPath() + "/../../src/app/bwreport/bwreport";
    if (!QFileInfo::exists(bwreport))
        GTEST_SKIP() << "bwreport is not built";
    bw::test::TempDir dir;
    {
        bw::platform::SqlConnection c;
        c.database = dir.file("t.db");
        c.createFile = true;
        bw::platform::SqlDataset setup(c, {});
        setup.execute("create table t (name varchar(10), n integer, d date)");
        setup.execute("insert into t values ('a\tb', 1, '2018-03-24'), (null, null, null)");
    }
    QProcess p;
    p.start(bwreport, {"data", "--sql", "select * from t", "--db", dir.file("t.db")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Output is a header of field names, a line of types with sizes, then one line per record; a
    // tab inside a value is written as \t, and null fields are empty.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
              "name\tn\td\nString(10)\tInteger(11)\tDate(10)\na\\tb\t1\t2018/3/24\n\t\t\n");

    p.start(bwreport, {"data", "--db", dir.file("missing.db"), "--sql", "select 1"});
    ASSERT_TRUE(p.waitForFinished(60000));
    // A missing database file exits with 1, and a missing --sql option exits with 2.
    EXPECT_EQ(p.exitCode(), 1);
    p.start(bwreport, {"data", "--db", dir.file("t.db")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
}

// Both reports hold a source with the same user name; each band must resolve to the source in its
// own report.
TEST(DataSources, EachReportFindsItsOwnSourceOfAName) {
    TbwkReport first, second;
    TbwkMasterData* bands[2] = {};
    TbwkUserDataSet* sources[2] = {};
    TbwkReport* reports[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        auto* dataPage = new TbwkDataPage(reports[i]);
        sources[i] = new TbwkUserDataSet(dataPage);
        sources[i]->SetUserName("Src");
        auto* page = new TbwkReportPage(reports[i]);
        bands[i] = new TbwkMasterData(page);
    }
    for (int i = 0; i < 2; ++i) {
        // The lookup ignores letter case: "src" finds "Src".
        bands[i]->SetDataSetName("src");
        EXPECT_EQ(bands[i]->DataSet(), sources[i]) << i;
    }
    // With the report's own list instead of the global one, only its entries count.
    second.EngineOptions.UseGlobalDataSetList = false;
    bands[1]->SetDataSetName("Src");
    EXPECT_EQ(bands[1]->DataSet(), nullptr);
    second.DataSets().Add()->SetDataSet(sources[1]);
    bands[1]->SetDataSetName("Src");
    EXPECT_EQ(bands[1]->DataSet(), sources[1]);
}
