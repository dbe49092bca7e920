/*
 * Tests how declared SQL column types map to a FieldDef's type, size and display width, then
 * builds the same table in SQLite and, when a server is available, in PostgreSQL. In both, the
 * column types, the values of a full row and an all-null row, the display texts and an edit
 * through the primary key are checked.
 */
#include "core/Error.h"
#include "platform/Dataset.h"
#include "platform/SqlDataset.h"
#include "support/PostgresServer.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace bw::platform;

TEST(FieldTypes, DeclaredTypes) {
    // Each case is one declared type together with the type, size and display width it must
    // produce.
    struct Case {
        const char* declared;
        FieldType type;
        int size;
        int displayWidth;
    } cases[] = {
        {"varchar(50)", FieldType::String, 50, 50},
        {"VARCHAR(255)", FieldType::String, 255, 255},
        {"nvarchar (12)", FieldType::String, 12, 12},
        {"TEXT", FieldType::String, 0, 20},
        {"clob", FieldType::Memo, 0, 10},
        {"integer", FieldType::Integer, 0, 11},
        {"INT", FieldType::Integer, 0, 11},
        {"bigint", FieldType::LargeInt, 0, 15},
        {"smallint", FieldType::SmallInt, 0, 6},
        {"real", FieldType::Float, 0, 10},
        {"double precision", FieldType::Float, 0, 10},
        {"DECIMAL(10,2)", FieldType::Bcd, 2, 12},
        {"numeric", FieldType::Bcd, 0, 10},
        {"money", FieldType::Currency, 0, 10},
        {"boolean", FieldType::Boolean, 0, 5},
        {"date", FieldType::Date, 0, 10},
        {"time", FieldType::Time, 0, 10},
        {"datetime", FieldType::DateTime, 0, 20},
        {"timestamp", FieldType::DateTime, 0, 20},
        {"blob", FieldType::Blob, 0, 10},
        {"", FieldType::Unknown, 0, 0},
        {"varchar(", FieldType::Unknown, 0, 0},
    };
    // The cases show that matching ignores case ("INT", "VARCHAR(255)") and allows a space before
    // the length ("nvarchar (12)"). "DECIMAL(10,2)" gives size 2, the scale, with width 12, while
    // an unclosed "varchar(" and an empty declaration both give Unknown with zeros.
    for (const Case& c : cases) {
        const FieldDef def = fieldDefFromDeclaration("f", QString::fromLatin1(c.declared));
        EXPECT_EQ(def.type, c.type) << c.declared;
        EXPECT_EQ(def.size, c.size) << c.declared;
        EXPECT_EQ(def.displayWidth, c.displayWidth) << c.declared;
    }
}

namespace {

// Creates a table with one column of each kind and two rows (one all null) through `ds`.
void fillTypedTable(SqlDataset& ds, const QString& blobType, const QString& bigType) {
    // The single arg call fills %1 with bigType and %2 with blobType, the reverse of the parameter
    // order, so the big column takes bigType and picture takes blobType.
    ds.execute(QStringLiteral("create table typed (id integer primary key, name varchar(20), "
                              "amount decimal(10,2), big %1, flag boolean, day date, "
                              "moment timestamp, picture %2, note text)")
                   .arg(bigType, blobType));
    ds.execute("insert into typed values (1, '单位', 12.5, 9000000000, true, '2018-02-07', "
               "'2018-03-24 10:30:00', null, 'n')");
    // Row 2 sets only id, so all eight other columns are null; the loop at the second row checks
    // exactly these.
    ds.execute("insert into typed (id) values (2)");
}

void checkTypedTable(SqlDataset& ds) {
    ds.open();
    ASSERT_EQ(ds.recordCount(), 2);
    const std::vector<FieldDef>& f = ds.fieldDefs();
    // id plus the eight columns the table is created with.
    ASSERT_EQ(f.size(), 9u);
    EXPECT_EQ(f[1].type, FieldType::String);
    EXPECT_EQ(f[1].size, 20);
    EXPECT_EQ(f[2].type, FieldType::Bcd);
    EXPECT_EQ(f[3].type, FieldType::LargeInt);
    EXPECT_EQ(f[4].type, FieldType::Boolean);
    EXPECT_EQ(f[5].type, FieldType::Date);
    EXPECT_EQ(f[6].type, FieldType::DateTime);
    EXPECT_EQ(f[7].type, FieldType::Blob);

    ds.first();
    EXPECT_EQ(ds.value("name").toString(), "单位");
    EXPECT_DOUBLE_EQ(ds.value("amount").toDouble(), 12.5);
    EXPECT_EQ(ds.value("big").toLongLong(), 9000000000LL);
    EXPECT_EQ(ds.value("flag").typeId(), QMetaType::Bool);
    EXPECT_EQ(ds.value("day").toDate(), QDate(2018, 2, 7));
    EXPECT_EQ(ds.value("moment").toDateTime(), QDateTime(QDate(2018, 3, 24), QTime(10, 30)));
    // Dates show without leading zeros, booleans as "True", and the decimal without trailing zeros
    // even though its scale is 2.
    EXPECT_EQ(ds.displayText(ds.fieldIndex("day")), "2018/2/7");
    EXPECT_EQ(ds.displayText(ds.fieldIndex("flag")), "True");
    EXPECT_EQ(ds.displayText(ds.fieldIndex("amount")), "12.5");

    ds.next();
    for (int i = 1; i < 9; ++i)
        EXPECT_TRUE(ds.value(i).isNull()) << i;
    // A null value shows as empty text.
    EXPECT_EQ(ds.displayText(1), "");

    // Editing through the key.
    ds.edit();
    ds.setValue("name", "改");
    ds.post();
    ds.close();
    ds.open();
    ds.last();
    EXPECT_EQ(ds.value("name").toString(), "改");
}

} // namespace

TEST(FieldTypes, SqliteColumnsTakeTheirDeclaredTypes) {
    bw::test::TempDir dir;
    SqlConnection c;
    c.database = dir.file("t.db");
    c.createFile = true;
    SqlDataset ds(c, "select * from typed");
    // execute runs the table's statements before the select is opened.
    fillTypedTable(ds, "blob", "bigint");
    checkTypedTable(ds);

    // Computed columns take the type of their values.
    SqlDataset computed(c, "select count(*) as n, max(name) as m from typed");
    computed.open();
    EXPECT_EQ(computed.fieldDefs()[0].type, FieldType::LargeInt);
    EXPECT_EQ(computed.fieldDefs()[1].type, FieldType::String);
    EXPECT_EQ(computed.value("n").toInt(), 2);
}

TEST(FieldTypes, PostgresServer) {
    bw::test::PostgresServer* server = bw::test::PostgresServer::instance();
    // GTEST_SKIP returns from the test, so server is non-null below.
    if (!server)
        GTEST_SKIP() << bw::test::PostgresServer::unavailableReason().toStdString();
    SqlDataset ds(SqlConnection::parse(server->connectionString()), "select * from typed");
    // Unlike the new SQLite file, the server's database may already hold a typed table, so it is
    // dropped first.
    ds.execute("drop table if exists typed");
    fillTypedTable(ds, "bytea", "bigint");
    checkTypedTable(ds);
    EXPECT_TRUE(ds.editable());

    // Errors from the server come through with its message.
    SqlDataset bad(SqlConnection::parse(server->connectionString()), "select * from nothing_here");
    // open must throw; if it returns instead, FAIL ends the test as failed.
    try {
        bad.open();
        FAIL();
    } catch (const bw::Exception& e) {
        EXPECT_TRUE(e.message().contains("nothing_here")) << e.message().toStdString();
    }
}
