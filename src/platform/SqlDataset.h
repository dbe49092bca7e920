#pragma once

#include "platform/CellStore.h"
#include "platform/Dataset.h"
#include "platform/SqlConnection.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <memory>

class QSqlQuery;

namespace bw::platform {

// A Dataset over a Qt Sql query. The records of the query are read into memory on open, so
// navigation, record counts and bookmarks are cheap. A query of the form "select * from TABLE"
// is editable: appended, edited and deleted records are written to TABLE at once, identified by
// SQLite's rowid or by the table's primary key.
class SqlDataset : public Dataset {
public:
    SqlDataset(SqlConnection connection, QString sql);
    ~SqlDataset() override;

    const SqlConnection& connection() const { return connection_; }
    const QString& sql() const { return sql_; }
    // Executes a statement that returns no records on this dataset's connection (opening it).
    void execute(const QString& statement);
    bool editable() const { return !table_.isEmpty(); }

    void open() override;
    void close() override;
    bool active() const override { return active_; }

    void first() override;
    void last() override;
    void next() override;
    void prior() override;
    bool eof() const override { return eof_; }
    bool bof() const override { return bof_; }
    int recNo() const override;
    int recordCount() const override;

    QByteArray bookmark() const override;
    bool gotoBookmark(const QByteArray& bookmark) override;

    void append() override;
    void edit() override;
    void post() override;
    void cancel() override;
    void deleteRecord() override;

    const std::vector<FieldDef>& fieldDefs() const override { return fields_; }
    int fieldIndex(const QString& name) const override;
    QVariant value(int field) const override;
    void setValue(int field, const QVariant& value) override;
    bool isNull(int field) const override;
    QString textValue(int field) const override;
    using Dataset::setValue;
    using Dataset::value;

    void beginTransaction() override;
    void commit() override;
    void rollback() override;

private:
    void connect();
    void requireActive() const;
    void requireBrowse() const;
    void readRecords(QSqlQuery& query, int hiddenColumns);
    void readFieldDefs(const QSqlQuery& query, int hiddenColumns);
    void readSqlite(const QSqlDatabase& db, const QString& statement, int hiddenColumns);
    QSqlQuery& prepared(const QString& statement);
    [[noreturn]] void fail(const QString& what, const QString& driverText) const;
    // The stored value of a field of a live row.
    QVariant cell(qsizetype row, int field) const;
    QVariant identity(qsizetype index) const;
    void setPosition(qsizetype index);

    SqlConnection connection_;
    QString sql_;
    QString connectionName_;
    QString table_;          // editable table, empty when read-only
    QString identityColumn_; // "rowid" or the primary key column
    bool active_ = false;
    std::vector<FieldDef> fields_;
    QHash<QString, int> fieldByName_; // lower-case name → index

    // Records: values row by row, the first `firstRow_` rows deleted from the front (so clearing a
    // table from its first record is linear).
    CellStore values_;
    CellStore identities_; // the row identity: SQLite rowid or the key value
    std::vector<qint64> bookmarks_;
    qsizetype firstRow_ = 0;
    qint64 nextBookmark_ = 1;
    qsizetype current_ = -1; // index among live rows
    bool eof_ = true;
    bool bof_ = true;

    std::vector<QVariant> buffer_; // record being inserted or edited
    std::vector<bool> assigned_;
    QHash<QString, std::shared_ptr<QSqlQuery>> statements_;
};

} // namespace bw::platform
