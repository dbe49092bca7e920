/*
 * Writes changes to the editable table as they are posted, and wraps the connection's
 * transactions. append and edit fill a buffer of field values and mark assigned fields as setValue
 * touches them. post sends only the assigned fields, as an INSERT or an UPDATE keyed by the
 * identity column, and then mirrors the change into the in-memory rows. deleteRecord removes the
 * row by identity and adjusts the storage and the position. Statements are prepared once per text
 * and cached until close.
 */
#include "platform/SqlDataset.h"

#include "core/Error.h"
#include "platform/SqlDatasetParts.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Appending, editing and deleting records, each written to the table at once, and transactions.
namespace bw::platform {

using sqldataset::quoteName;

void SqlDataset::setValue(int field, const QVariant& v) {
    requireActive();
    if (state_ != DatasetState::Insert && state_ != DatasetState::Edit)
        throw Exception(QStringLiteral("Dataset not in edit or insert mode"));
    if (field < 0 || field >= static_cast<int>(fields_.size()))
        throw Exception(QStringLiteral("Field index out of range"));
    // Only assigned fields are written by post; the others keep their buffered value in memory
    // only.
    buffer_[field] = v;
    assigned_[field] = true;
}

void SqlDataset::append() {
    requireBrowse();
    if (!editable())
        throw Exception(QStringLiteral("Cannot modify a read-only dataset"));
    buffer_.assign(fields_.size(), QVariant());
    assigned_.assign(fields_.size(), false);
    state_ = DatasetState::Insert;
}

void SqlDataset::edit() {
    requireBrowse();
    if (!editable())
        throw Exception(QStringLiteral("Cannot modify a read-only dataset"));
    // Editing an empty dataset starts an insert instead.
    if (current_ < 0) {
        append();
        return;
    }
    buffer_.clear();
    for (int f = 0; f < int(fields_.size()); ++f)
        buffer_.push_back(cell(current_, f));
    assigned_.assign(fields_.size(), false);
    state_ = DatasetState::Edit;
}

void SqlDataset::cancel() {
    if (state_ == DatasetState::Insert || state_ == DatasetState::Edit)
        state_ = DatasetState::Browse;
}

QSqlQuery& SqlDataset::prepared(const QString& statement) {
    // The cache is keyed by the full statement text, so each distinct set of assigned columns gets
    // its own prepared query.
    auto it = statements_.find(statement);
    if (it != statements_.end())
        return **it;
    auto query = std::make_shared<QSqlQuery>(QSqlDatabase::database(connectionName_, false));
    if (!query->prepare(statement))
        fail(QStringLiteral("执行SQL语句失败"), query->lastError().text());
    statements_.insert(statement, query);
    return *query;
}

void SqlDataset::post() {
    requireActive();
    if (state_ != DatasetState::Insert && state_ != DatasetState::Edit)
        return;
    const QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    QStringList columns;
    std::vector<int> bound;
    for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
        if (assigned_[i]) {
            columns.append(db.driver()->escapeIdentifier(fields_[i].name, QSqlDriver::FieldName));
            bound.push_back(i);
        }
    }
    const QString table = quoteName(db, table_);
    const QString key = db.driver()->escapeIdentifier(identityColumn_, QSqlDriver::FieldName);
    if (state_ == DatasetState::Insert) {
        QString statement;
        // With no field assigned, the row gets the table's defaults through "default values".
        if (columns.isEmpty()) {
            statement = QStringLiteral("insert into %1 default values").arg(table);
        } else {
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks.append(QStringLiteral("?"));
            statement = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(table, columns.join(u','), marks.join(u','));
        }
        QSqlQuery& query = prepared(statement);
        for (size_t i = 0; i < bound.size(); ++i)
            query.bindValue(static_cast<int>(i), buffer_[bound[i]]);
        if (!query.exec())
            fail(QStringLiteral("添加记录失败"), query.lastError().text());
        // SQLite's new rowid comes from the driver. With a primary key, the key must come from the
        // buffer, so an unassigned key field gives a null identity.
        QVariant id = identityColumn_ == u"rowid" ? query.lastInsertId()
                                                  : buffer_[fieldIndex(identityColumn_)];
        for (const QVariant& v : buffer_)
            values_.append(v);
        identities_.append(id);
        bookmarks_.push_back(nextBookmark_++);
        state_ = DatasetState::Browse;
        // A new row always joins the end, which keeps bookmarks_ sorted and makes it the current
        // row.
        setPosition(recordCount() - 1);
        return;
    }
    // Edit: write the changed fields of the current record.
    if (!columns.isEmpty()) {
        QStringList sets;
        for (const QString& c : columns)
            sets.append(c + QStringLiteral("=?"));
        // For example, with only field b assigned on SQLite, the statement is "update t set b=?
        // where rowid=?", and the identity is bound last.
        QSqlQuery& query = prepared(
            QStringLiteral("update %1 set %2 where %3=?").arg(table, sets.join(u','), key));
        int i = 0;
        for (int f : bound)
            query.bindValue(i++, buffer_[f]);
        query.bindValue(i, identity(current_));
        if (!query.exec())
            fail(QStringLiteral("修改记录失败"), query.lastError().text());
        // Zero rows changed means the row's identity no longer matches a row in the table, which
        // is reported as an error.
        if (query.numRowsAffected() == 0)
            fail(QStringLiteral("修改记录失败"), QStringLiteral("该记录已不在数据库中。"));
        const size_t base = size_t((firstRow_ + current_) * qsizetype(fields_.size()));
        for (int f : bound)
            values_.set(base + size_t(f), buffer_[f]);
    }
    state_ = DatasetState::Browse;
}

void SqlDataset::deleteRecord() {
    requireBrowse();
    if (!editable())
        throw Exception(QStringLiteral("Cannot modify a read-only dataset"));
    if (current_ < 0)
        throw Exception(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    QSqlQuery& query =
        prepared(QStringLiteral("delete from %1 where %2=?")
                     .arg(quoteName(db, table_),
                          db.driver()->escapeIdentifier(identityColumn_, QSqlDriver::FieldName)));
    query.bindValue(0, identity(current_));
    if (!query.exec())
        fail(QStringLiteral("删除记录失败"), query.lastError().text());
    const qsizetype n = static_cast<qsizetype>(fields_.size());
    if (current_ == 0) {
        // Dropping the front row only moves the start; compact when half the storage is dead.
        ++firstRow_;
        // Compaction needs more than 1024 dead rows and more than half of the storage dead. For
        // example, with 3000 rows stored, the 1501st front deletion compacts, since 1501*2 > 3000.
        if (firstRow_ > 1024 && firstRow_ * 2 > static_cast<qsizetype>(identities_.size())) {
            values_.erase(0, size_t(firstRow_ * n));
            identities_.erase(0, size_t(firstRow_));
            bookmarks_.erase(bookmarks_.begin(), bookmarks_.begin() + firstRow_);
            firstRow_ = 0;
        }
    } else {
        const qsizetype at = firstRow_ + current_;
        // A row in the middle is erased outright, which shifts every later row down by one.
        values_.erase(size_t(at * n), size_t((at + 1) * n));
        identities_.erase(size_t(at), size_t(at + 1));
        bookmarks_.erase(bookmarks_.begin() + at);
    }
    const qsizetype count = recordCount();
    if (count == 0) {
        setPosition(0);
    } else if (current_ >= count) {
        // The last record went: stay on the new last one, at the end.
        setPosition(count - 1);
        eof_ = true;
    } else {
        // After a middle deletion the same index now names the following row.
        setPosition(current_);
    }
}

void SqlDataset::beginTransaction() {
    // Only beginning a transaction opens the connection. commit and rollback act on whatever
    // connection is open.
    connect();
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.transaction())
        fail(QStringLiteral("无法开始事务"), db.lastError().text());
}

void SqlDataset::commit() {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.commit())
        fail(QStringLiteral("无法提交事务"), db.lastError().text());
}

void SqlDataset::rollback() {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    // The result of the rollback is not checked, so it never throws.
    db.rollback();
}

} // namespace bw::platform
