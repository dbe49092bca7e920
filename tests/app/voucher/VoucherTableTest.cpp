/*
 * Exercises VoucherTable against a database file in a temporary folder: the serial text for
 * numbers, numbered records with a trailing sample, input checks that throw bw::Exception before
 * writing, clearing, and behaviour when an insert fails part-way or the file is not a database.
 * The rows helper walks the table's dataset from first to eof and joins the two columns, so a
 * whole table compares as one list. Several tests reopen the file with a second object to show
 * that changes reached the file itself.
 */
#include "app/voucher/VoucherTable.h"
#include "core/Error.h"
#include "platform/SqlDataset.h"
#include "support/TempDir.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

using bw::voucher::VoucherTable;

namespace {

// The table's rows as "number|holder", in order.
QStringList rows(VoucherTable& table) {
    QStringList result;
    auto& ds = table.dataset();
    // The loop starts with first(), so the result does not depend on where the dataset's cursor
    // was left.
    for (ds.first(); !ds.eof(); ds.next())
        result.append(ds.value(QStringLiteral("单位名称")).toString() + u'|' +
                      ds.value(QStringLiteral("姓名")).toString());
    return result;
}

} // namespace

TEST(VoucherTable, SerialNumbering) {
    struct Case {
        int n;
        const char* text;
    } cases[] = {{0, "0000"},   {7, "0007"},    {42, "0042"},
                 {999, "0999"}, {1000, "1000"}, {12345, "12345"}};
    // Numbers below 1000 are zero-padded to four digits, for example 7 gives 0007; longer ones are
    // written in full, for example 12345.
    for (const Case& c : cases)
        EXPECT_EQ(VoucherTable::serialText(c.n), QString::fromLatin1(c.text));
}

TEST(VoucherTable, CreatesNumberedRecordsAndTheSample) {
    bw::test::TempDir dir;
    VoucherTable table(dir.file("data.db"));
    EXPECT_EQ(table.count(), 0);

    // Start 1001 and quantity 22 give records 1001 to 1022, the sample repeats the last number
    // 1022, and create returns the 23 records it wrote.
    EXPECT_EQ(table.create("636170930-", "1001", "22"), 23);
    QStringList expected;
    for (int n = 1001; n <= 1022; ++n)
        expected.append(QStringLiteral("636170930-%1|").arg(n));
    expected.append(QStringLiteral("636170930-1022|(样票)"));
    EXPECT_EQ(rows(table), expected);

    // Quantity 0 adds only the sample, numbered with the bare prefix; earlier records stay.
    EXPECT_EQ(table.create("P-", "5", "0"), 1);
    EXPECT_EQ(table.count(), 24);
    EXPECT_EQ(rows(table).back(), QStringLiteral("P-|(样票)"));

    // A second table object on the same file sees the same records.
    VoucherTable reopened(dir.file("data.db"));
    EXPECT_EQ(rows(reopened), rows(table));
}

TEST(VoucherTable, RefusesBadInputBeforeWriting) {
    bw::test::TempDir dir;
    VoucherTable table(dir.file("data.db"));
    struct Case {
        const char* start;
        const char* quantity;
        const char* message;
    } cases[] = {
        {"1001", "", "'' is not a valid integer value"},
        {"abc", "3", "'abc' is not a valid integer value"},
        {"1001", "2.5", "'2.5' is not a valid integer value"},
        {"99999999999", "1", "'99999999999' is not a valid integer value"},
        {"-5", "3", "提货单号后缀不能为负数！"},
        {"1", "-1", "数量不能为负数！"},
        {"2147483647", "2", "提货单号超出范围：最后一张的编号不能超过2147483647！"},
        {"1", "1000001", "数量不能超过1000000！"},
    };
    // Each call must throw, so reaching ADD_FAILURE means create took the input; 99999999999 does
    // not fit an int and counts as not an integer, and start 2147483647 with quantity 2 would need
    // 2147483648 for the second voucher.
    for (const Case& c : cases) {
        try {
            table.create("x", QString::fromUtf8(c.start), QString::fromUtf8(c.quantity));
            ADD_FAILURE() << c.start << " " << c.quantity;
        } catch (const bw::Exception& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    // None of the refused inputs wrote a record.
    EXPECT_EQ(table.count(), 0);
    // The largest serial that fits is accepted.
    EXPECT_EQ(table.create("x", "2147483647", "1"), 2);
}

TEST(VoucherTable, ClearEmptiesTheTable) {
    bw::test::TempDir dir;
    VoucherTable table(dir.file("data.db"));
    // clear returns whether there was anything to remove.
    EXPECT_FALSE(table.clear()); // nothing to clear
    table.create("a", "1", "3000");
    EXPECT_TRUE(table.clear());
    EXPECT_EQ(table.count(), 0);
    // The cleared state is on disk, not only in this object.
    VoucherTable reopened(dir.file("data.db"));
    EXPECT_EQ(reopened.count(), 0);
}

TEST(VoucherTable, AnErrorKeepsTheRecordsPostedBeforeIt) {
    bw::test::TempDir dir;
    {
        // A table that refuses a sixth record.
        bw::platform::SqlConnection c;
        c.database = dir.file("data.db");
        c.createFile = true;
        bw::platform::SqlDataset setup(c, {});
        setup.execute("create table danwei (\"单位名称\" varchar(255), \"姓名\" varchar(255))");
        // The trigger counts rows before each insert, so the sixth insert fails with 'table full'.
        setup.execute("create trigger full before insert on danwei "
                      "when (select count(*) from danwei) >= 5 "
                      "begin select raise(fail, 'table full'); end");
    }
    VoucherTable table(dir.file("data.db"));
    try {
        // Quantity 10 asks for ten records and a sample; create throws at the sixth insert with
        // the trigger's message.
        table.create("n", "1", "10");
        FAIL();
    } catch (const bw::Exception& e) {
        EXPECT_TRUE(e.message().contains("table full")) << e.message().toStdString();
    }
    VoucherTable reopened(dir.file("data.db"));
    // The five records posted before the failure are kept, so create does not undo the batch.
    EXPECT_EQ(reopened.count(), 5);
}

TEST(VoucherTable, UnusableDatabaseGivesAClearError) {
    bw::test::TempDir dir;
    // A file filled with one repeated byte is not a usable database.
    dir.write("data.db", QByteArray(8192, '\x5A'));
    VoucherTable table(dir.file("data.db"));
    // Constructing the table does not throw; the error comes on first use.
    EXPECT_THROW(table.count(), bw::Exception);
    EXPECT_EQ(dir.read("data.db"), QByteArray(8192, '\x5A')); // the file is left as it was
}
