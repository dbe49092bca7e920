/*
 * Implements opening, reading and navigating an SqlDataset. connect() opens a per-dataset named Qt
 * connection. open() runs the query, reads every row into the CellStores, and, for a plain "select
 * * from TABLE", picks an identity column so the editing methods can address rows. Navigation
 * moves current_ among the live rows, which start at firstRow_. Each row also carries a growing
 * bookmark number that gotoBookmark finds by binary search.
 */
#include "platform/SqlDataset.h"

#include "core/Error.h"
#include "platform/SqlDatasetParts.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace bw::platform {

using sqldataset::fieldDefFromQt;
using sqldataset::quoteName;

namespace {

QString nextConnectionName() {
    static QAtomicInt counter;
    // fetchAndAddRelaxed returns the value before the increment, so names run "bw-dataset-1",
    // "bw-dataset-2" and so on, one per dataset across threads.
    return QStringLiteral("bw-dataset-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// The table of "select * from TABLE" (optionally quoted, optional ";"), else empty.
QString editableTable(const QString& sql) {
    // Only a single table read whole matches: a "quoted" name, a [bracketed] name, or a bare word
    // that may include characters U+0080 to U+FFFF. Column lists, where clauses and joins leave
    // the dataset read-only.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"re(^\s*select\s+\*\s+from\s+(?:"([^"]+)"|\[([^\]]+)\]|([\w\x{80}-\x{FFFF}]+))\s*;?\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(sql);
    if (!m.hasMatch())
        return {};
    // Exactly one alternative captured, so the first non-empty group is the table name.
    for (int i = 1; i <= 3; ++i) {
        if (!m.captured(i).isEmpty())
            return m.captured(i);
    }
    return {};
}

} // namespace

SqlDataset::SqlDataset(SqlConnection connection, QString sql)
    : connection_(std::move(connection)), sql_(std::move(sql)),
      connectionName_(nextConnectionName()) {}

SqlDataset::~SqlDataset() {
    // The destructor must not throw, so close(), which runs the beforeClose callback, is guarded.
    try {
        if (active_)
            close();
    } catch (...) {
    }
    // The cached prepared queries hold the connection, so they go first.
    statements_.clear();
    if (QSqlDatabase::contains(connectionName_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

void SqlDataset::fail(const QString& what, const QString& driverText) const {
    QString message = what;
    // The driver's text is trimmed and appended after a separator only when it is non-blank. fail
    // always throws.
    if (!driverText.trimmed().isEmpty())
        message += QStringLiteral("：") + driverText.trimmed();
    throw Exception(message);
}

void SqlDataset::connect() {
    // Returns early when this dataset's named connection is already open, so every caller can call
    // connect() freely.
    if (QSqlDatabase::contains(connectionName_) &&
        QSqlDatabase::database(connectionName_, false).isOpen())
        return;
    if (!QSqlDatabase::isDriverAvailable(connection_.driver))
        fail(QStringLiteral("数据库驱动“%1”不可用").arg(connection_.driver), {});
    const bool sqlite = connection_.driver == u"QSQLITE";
    // Without createFile a missing SQLite file is reported here instead of letting the driver
    // create an empty one.
    if (sqlite && !connection_.createFile && !QFileInfo::exists(connection_.database))
        fail(QStringLiteral("数据库文件“%1”不存在").arg(connection_.database), {});
    QSqlDatabase db = QSqlDatabase::contains(connectionName_)
                          ? QSqlDatabase::database(connectionName_, false)
                          : QSqlDatabase::addDatabase(connection_.driver, connectionName_);
    db.setDatabaseName(connection_.database);
    if (!connection_.host.isEmpty())
        db.setHostName(connection_.host);
    if (connection_.port > 0)
        db.setPort(connection_.port);
    db.setUserName(connection_.user);
    db.setPassword(connection_.password);
    QString options = connection_.options;
    // Unless the caller gave a busy timeout, 3000 is prepended. For example,
    // "QSQLITE_OPEN_READONLY" becomes "QSQLITE_BUSY_TIMEOUT=3000;QSQLITE_OPEN_READONLY".
    if (sqlite && !options.contains(QStringLiteral("QSQLITE_BUSY_TIMEOUT")))
        options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000") +
                  (options.isEmpty() ? QString() : u';' + options);
    db.setConnectOptions(options);
    if (!db.open())
        fail(QStringLiteral("无法打开数据库“%1”").arg(connection_.describe()),
             db.lastError().text());
}

void SqlDataset::execute(const QString& statement) {
    connect();
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    if (!query.exec(statement))
        fail(QStringLiteral("执行SQL语句失败"), query.lastError().text());
}

void SqlDataset::open() {
    if (active_)
        return;
    connect();
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    table_ = editableTable(sql_);
    identityColumn_.clear();
    QString statement = sql_;
    int hidden = 0;
    if (!table_.isEmpty()) {
        // On SQLite, rowid is selected as a hidden leading column, so every row carries its
        // identity even when the table has no declared key.
        if (connection_.driver == u"QSQLITE") {
            identityColumn_ = QStringLiteral("rowid");
            statement = QStringLiteral("select rowid, * from %1").arg(quoteName(db, table_));
            hidden = 1;
        } else {
            // Other drivers need a single-column primary key. Its values are taken from the
            // fetched fields after reading.
            const QSqlIndex key = db.primaryIndex(table_);
            if (key.count() == 1)
                identityColumn_ = key.fieldName(0);
            else
                table_.clear(); // no single-column key: the records cannot be told apart
        }
    }
    if (connection_.driver == u"QSQLITE") {
        readSqlite(db, statement, hidden);
    } else {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(statement))
            fail(QStringLiteral("查询失败"), query.lastError().text());
        readFieldDefs(query, hidden);
        readRecords(query, hidden);
    }
    // With no hidden column, the identities are copied from the key field of each row. If that
    // column is not among the fetched fields, the dataset becomes read-only.
    if (!identityColumn_.isEmpty() && hidden == 0) {
        const int key = fieldIndex(identityColumn_);
        if (key < 0) {
            table_.clear();
        } else {
            for (size_t i = 0; i < identities_.size(); ++i)
                identities_.set(i, cell(static_cast<qsizetype>(i), key));
        }
    }
    // The state is set before afterOpen runs, so the callback sees an active dataset positioned on
    // the first row, or on none when the result is empty.
    active_ = true;
    state_ = DatasetState::Browse;
    setPosition(0);
    if (afterOpen)
        afterOpen();
}

void SqlDataset::readFieldDefs(const QSqlQuery& query, int hiddenColumns) {
    fields_.clear();
    fieldByName_.clear();
    const QSqlRecord record = query.record();
    // Hidden columns are skipped, so field indexes and the name map start at the first visible
    // column.
    for (int i = hiddenColumns; i < record.count(); ++i) {
        FieldDef def = fieldDefFromQt(record.field(i), connection_.driver);
        fieldByName_.insert(def.name.toLower(), static_cast<int>(fields_.size()));
        fields_.push_back(def);
    }
}

void SqlDataset::readRecords(QSqlQuery& query, int hiddenColumns) {
    values_.clear();
    identities_.clear();
    bookmarks_.clear();
    firstRow_ = 0;
    const int n = static_cast<int>(fields_.size());
    while (query.next()) {
        // Each row gets one identity slot even when there is no hidden column, which keeps
        // identities_ and bookmarks_ the same length as the rows; open() fills a key's values
        // later.
        identities_.append(hiddenColumns ? query.value(0) : QVariant());
        for (int i = 0; i < n; ++i)
            values_.append(valueForField(fields_[i].type, query.value(i + hiddenColumns)));
        bookmarks_.push_back(nextBookmark_++);
    }
    // next() returns false both at the end and on an error, so the error is checked after the
    // loop.
    if (query.lastError().isValid())
        fail(QStringLiteral("读取数据失败"), query.lastError().text());
}

void SqlDataset::close() {
    if (!active_)
        return;
    if (beforeClose)
        beforeClose();
    active_ = false;
    state_ = DatasetState::Inactive;
    values_.clear();
    identities_.clear();
    bookmarks_.clear();
    firstRow_ = 0;
    current_ = -1;
    eof_ = bof_ = true;
    // Prepared statements are dropped on close and are prepared again after a reopen.
    statements_.clear();
}

void SqlDataset::requireActive() const {
    if (!active_)
        throw Exception(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void SqlDataset::requireBrowse() const {
    requireActive();
    if (state_ != DatasetState::Browse)
        throw Exception(QStringLiteral("Dataset not in browse mode"));
}

int SqlDataset::recordCount() const {
    if (!active_)
        return 0;
    // The rows before firstRow_ are deleted ones still held in storage, so they are not counted.
    return static_cast<int>(identities_.size() - firstRow_);
}

int SqlDataset::recNo() const {
    if (!active_ || recordCount() == 0)
        return 0;
    // recNo is 1-based; it is 0 when there are no rows.
    return static_cast<int>(current_ + 1);
}

QVariant SqlDataset::cell(qsizetype row, int field) const {
    // Rows are stored flat. For example, with 3 fields, firstRow_ 2, row 1 and field 2, the index
    // is (2+1)*3+2 = 11.
    return values_.at(size_t((firstRow_ + row) * static_cast<qsizetype>(fields_.size()) + field));
}

QVariant SqlDataset::identity(qsizetype index) const {
    return identities_.at(size_t(firstRow_ + index));
}

void SqlDataset::setPosition(qsizetype index) {
    const qsizetype count = recordCount();
    if (count == 0) {
        current_ = -1;
        eof_ = bof_ = true;
        return;
    }
    // Out-of-range indexes are clamped, so setPosition(recordCount()) lands on the last row.
    current_ = std::clamp<qsizetype>(index, 0, count - 1);
    eof_ = bof_ = false;
}

void SqlDataset::first() {
    requireBrowse();
    setPosition(0);
    // setPosition clears both flags, so first() sets bof again. eof stays set only when there are
    // no rows.
    bof_ = true;
    eof_ = recordCount() == 0;
}

void SqlDataset::last() {
    requireBrowse();
    setPosition(recordCount() - 1);
    eof_ = true;
    bof_ = recordCount() == 0;
}

void SqlDataset::next() {
    requireBrowse();
    // At the last row next() only sets eof and current_ stays put.
    if (current_ + 1 >= recordCount()) {
        eof_ = true;
        return;
    }
    ++current_;
    bof_ = eof_ = false;
}

void SqlDataset::prior() {
    requireBrowse();
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    --current_;
    bof_ = eof_ = false;
}

QByteArray SqlDataset::bookmark() const {
    if (!active_ || current_ < 0)
        return {};
    // The bookmark is the row's number as decimal text. It is not its position, so it stays valid
    // when earlier rows are deleted.
    return QByteArray::number(bookmarks_[firstRow_ + current_]);
}

bool SqlDataset::gotoBookmark(const QByteArray& bookmark) {
    requireBrowse();
    bool ok = false;
    const qint64 wanted = bookmark.toLongLong(&ok);
    // Text that is not a number is not found rather than raising an error.
    if (!ok)
        return false;
    // Bookmarks grow with the rows, so the live part is sorted.
    auto begin = bookmarks_.begin() + firstRow_;
    // Only bookmarks_ from firstRow_ on is searched, so bookmarks of rows deleted from the front
    // are not found.
    auto it = std::lower_bound(begin, bookmarks_.end(), wanted);
    if (it == bookmarks_.end() || *it != wanted)
        return false;
    setPosition(it - begin);
    return true;
}

int SqlDataset::fieldIndex(const QString& name) const {
    return fieldByName_.value(name.toLower(), -1);
}

QVariant SqlDataset::value(int field) const {
    requireActive();
    if (field < 0 || field >= static_cast<int>(fields_.size()))
        throw Exception(QStringLiteral("Field index out of range"));
    // While inserting or editing, reads come from the edit buffer, so a setValue is visible before
    // post.
    if (state_ == DatasetState::Insert || state_ == DatasetState::Edit)
        return buffer_[field];
    if (current_ < 0)
        return {};
    return cell(current_, field);
}

bool SqlDataset::isNull(int field) const {
    // Any case outside a valid Browse read goes through value(), which throws or reads the buffer.
    // Only a valid Browse read asks the store directly.
    if (state_ != DatasetState::Browse || current_ < 0 || field < 0 ||
        field >= static_cast<int>(fields_.size()))
        return value(field).isNull();
    return values_.isNull(size_t((firstRow_ + current_) * qsizetype(fields_.size()) + field));
}

QString SqlDataset::textValue(int field) const {
    if (state_ != DatasetState::Browse || current_ < 0 || field < 0 ||
        field >= static_cast<int>(fields_.size()))
        return value(field).toString();
    return values_.text(size_t((firstRow_ + current_) * qsizetype(fields_.size()) + field));
}

} // namespace bw::platform
