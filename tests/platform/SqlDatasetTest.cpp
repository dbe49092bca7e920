/*
 * Exercises a record-at-a-time dataset over a SQL connection, against a database file in a
 * temporary directory. The fixture builds a connection that may create its file, makes table t
 * with a Chinese-named text column and an integer n set to 1 on every row, and collects every name
 * by walking from first() until eof(). The tests cover cursor movement and bookmarks, appending,
 * editing and deleting with the changes seen by a fresh dataset, errors from missing, corrupt or
 * non-editable sources, and parsing of connection strings.
 */
#include "platform/SqlDataset.h"
#include "core/Error.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace bw::platform;

namespace {

class SqlDatasetTest : public ::testing::Test {
protected:
    // createFile lets the first open make data.db; the missing-file test leaves it unset and
    // expects no file to appear.
    SqlConnection sqlite() const {
        SqlConnection c;
        c.database = dir.file("data.db");
        c.createFile = true;
        return c;
    }
    void makeTable(const QStringList& rows) {
        // The query is empty because this dataset only runs statements through execute and is
        // never opened.
        SqlDataset ds(sqlite(), {});
        ds.execute(QStringLiteral("create table t (\"名称\" varchar(50), n integer)"));
        for (const QString& r : rows)
            ds.execute(QStringLiteral("insert into t values ('%1', 1)").arg(r));
    }
    QStringList readAll(SqlDataset& ds) {
        QStringList names;
        // The walk ends with the cursor at eof, which the checks after readAll depend on.
        for (ds.first(); !ds.eof(); ds.next())
            names.append(ds.value(QStringLiteral("名称")).toString());
        return names;
    }
    bw::test::TempDir dir;
};

} // namespace

TEST_F(SqlDatasetTest, NavigationAndBookmarks) {
    makeTable({"a", "b", "c"});
    SqlDataset ds(sqlite(), QStringLiteral("select * from t"));
    int opened = 0;
    ds.afterOpen = [&] { ++opened; };
    ds.open();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(readAll(ds), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(ds.eof());
    // After walking past the last of three rows, recNo stays at 3 instead of moving beyond the
    // count.
    EXPECT_EQ(ds.recNo(), 3);
    ds.first();
    EXPECT_TRUE(ds.bof());
    ds.next();
    // The bookmark is taken on the second row, b.
    const QByteArray mark = ds.bookmark();
    ds.last();
    EXPECT_EQ(ds.value(QStringLiteral("名称")).toString(), "c");
    // Three priors from c go to b, then a, then past the start: bof is set and recNo stays at 1.
    ds.prior();
    ds.prior();
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.value(QStringLiteral("名称")).toString(), "b");
    EXPECT_EQ(ds.fieldIndex(QStringLiteral("N")), 1); // names match without regard to case
    EXPECT_THROW(ds.value(QStringLiteral("missing")), bw::Exception);
}

TEST_F(SqlDatasetTest, AppendPostDeleteWriteThrough) {
    makeTable({});
    {
        SqlDataset ds(sqlite(), QStringLiteral("select * from t"));
        ds.open();
        EXPECT_TRUE(ds.eof() && ds.bof());
        // The three appends are posted inside one transaction and committed together, after which
        // recordCount sees all three.
        ds.beginTransaction();
        for (const char* name : {"x", "y", "z"}) {
            ds.append();
            ds.setValue(QStringLiteral("名称"), QString::fromUtf8(name));
            ds.post();
        }
        ds.commit();
        EXPECT_EQ(ds.recordCount(), 3);
        ds.first();
        ds.next();
        ds.edit();
        ds.setValue(QStringLiteral("n"), 5);
        ds.post();
        ds.deleteRecord(); // deletes "y", moves to "z"
        EXPECT_EQ(ds.value(QStringLiteral("名称")).toString(), "z");
        ds.deleteRecord(); // deleting the last record ends at Eof
        EXPECT_TRUE(ds.eof());
        EXPECT_EQ(ds.recordCount(), 1);
    }
    SqlDataset again(sqlite(), QStringLiteral("select * from t"));
    again.open();
    EXPECT_EQ(readAll(again), QStringList({"x"}));
    // Clearing from the first record empties the table.
    for (again.first(); !again.eof();)
        again.deleteRecord();
    EXPECT_EQ(again.recordCount(), 0);
    // Closing and reopening reads the table again, which shows the deletions were written through.
    again.close();
    again.open();
    EXPECT_EQ(again.recordCount(), 0);
}

TEST_F(SqlDatasetTest, ErrorsAreClear) {
    SqlConnection missing;
    missing.database = dir.file("nothing.db");
    SqlDataset noFile(missing, QStringLiteral("select * from t"));
    // missing leaves createFile unset, so opening a file that doesn't exist throws instead of
    // creating it.
    EXPECT_THROW(noFile.open(), bw::Exception);
    EXPECT_FALSE(dir.exists("nothing.db")); // a missing file is not created behind the user's back

    dir.write("junk.db", QByteArray(4096, 'x'));
    SqlConnection junk;
    junk.database = dir.file("junk.db");
    SqlDataset corrupt(junk, QStringLiteral("select * from t"));
    try {
        corrupt.open();
        FAIL();
    } catch (const bw::Exception& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    // The failed open leaves the junk file's bytes exactly as they were written.
    EXPECT_EQ(dir.read("junk.db"), QByteArray(4096, 'x'));

    makeTable({"a"});
    SqlDataset readOnly(sqlite(), QStringLiteral("select n from t where n > 0"));
    readOnly.open();
    // A query selecting n with a where clause reports itself as not editable, and append on it
    // throws.
    EXPECT_FALSE(readOnly.editable());
    EXPECT_THROW(readOnly.append(), bw::Exception);
    SqlDataset badSql(sqlite(), QStringLiteral("select * from nosuchtable"));
    EXPECT_THROW(badSql.open(), bw::Exception);
}

TEST(SqlConnection, ParsesFilesAndConnectionStrings) {
    // A string with no key=value pairs is taken whole as the database file name.
    EXPECT_EQ(SqlConnection::parse("data.db").database, "data.db");
    const SqlConnection c =
        SqlConnection::parse("driver=qpsql;host=127.0.0.1;port=5433;database=v;user=u;password=p");
    // The pairs are split on semicolons; the driver name comes back uppercased and the port as an
    // integer.
    EXPECT_EQ(c.driver, "QPSQL");
    EXPECT_EQ(c.host, "127.0.0.1");
    EXPECT_EQ(c.port, 5433);
    EXPECT_EQ(c.database, "v");
    EXPECT_EQ(c.user, "u");
    EXPECT_EQ(c.password, "p");
}
