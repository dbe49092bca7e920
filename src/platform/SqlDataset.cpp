#include "platform/SqlDataset.h"

#include "core/Error.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

namespace bw::platform {
namespace {

QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("bw-dataset-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// The table of "select * from TABLE" (optionally quoted, optional ";"), else empty.
QString editableTable(const QString& sql) {
    static const QRegularExpression pattern(
        QStringLiteral(
            R"re(^\s*select\s+\*\s+from\s+(?:"([^"]+)"|\[([^\]]+)\]|([\w\x{80}-\x{FFFF}]+))\s*;?\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(sql);
    if (!m.hasMatch())
        return {};
    for (int i = 1; i <= 3; ++i) {
        if (!m.captured(i).isEmpty())
            return m.captured(i);
    }
    return {};
}

QString quoteName(const QSqlDatabase& db, const QString& name) {
    return db.driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

// The field definition of a column a Qt driver reports.
FieldDef fieldDefFromQt(const QSqlField& f, const QString& driver) {
    FieldDef def;
    if (driver == u"QPSQL") {
        // PostgreSQL type numbers of the columns' declared types.
        QString declared;
        switch (f.typeID()) {
        case 16:
            declared = QStringLiteral("boolean");
            break;
        case 17:
            declared = QStringLiteral("bytea");
            break;
        case 20:
            declared = QStringLiteral("bigint");
            break;
        case 21:
            declared = QStringLiteral("smallint");
            break;
        case 23:
            declared = QStringLiteral("integer");
            break;
        case 25:
            declared = QStringLiteral("text");
            break;
        case 700:
        case 701:
            declared = QStringLiteral("double");
            break;
        case 790:
            declared = QStringLiteral("money");
            break;
        case 1042:
        case 1043:
            declared = f.length() > 0 ? QStringLiteral("varchar(%1)").arg(f.length())
                                      : QStringLiteral("varchar");
            break;
        case 1082:
            declared = QStringLiteral("date");
            break;
        case 1083:
            declared = QStringLiteral("time");
            break;
        case 1114:
        case 1184:
            declared = QStringLiteral("timestamp");
            break;
        case 1700:
            declared = f.length() > 0 ? QStringLiteral("numeric(%1,%2)")
                                            .arg(f.length())
                                            .arg(std::max(f.precision(), 0))
                                      : QStringLiteral("numeric");
            break;
        default:
            break;
        }
        def = fieldDefFromDeclaration(f.name(), declared);
    }
    if (def.type == FieldType::Unknown) {
        switch (f.metaType().id()) {
        case QMetaType::QString:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("text"));
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("integer"));
            break;
        case QMetaType::Short:
        case QMetaType::UShort:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("smallint"));
            break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("bigint"));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("double"));
            break;
        case QMetaType::Bool:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("boolean"));
            break;
        case QMetaType::QDate:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("date"));
            break;
        case QMetaType::QTime:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("time"));
            break;
        case QMetaType::QDateTime:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("timestamp"));
            break;
        case QMetaType::QByteArray:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("blob"));
            break;
        default:
            def.name = f.name();
            break;
        }
        if (def.type == FieldType::String && f.length() > 0) {
            def.size = f.length();
            def.displayWidth = def.size;
        }
    }
    return def;
}

// The type of a computed SQLite column (no declared type), from the storage class of its first
// value.
QString sqliteDeclarationOf(int storageClass) {
    switch (storageClass) {
    case SQLITE_INTEGER:
        return QStringLiteral("bigint");
    case SQLITE_FLOAT:
        return QStringLiteral("double");
    case SQLITE_BLOB:
        return QStringLiteral("blob");
    default:
        return QStringLiteral("text");
    }
}

} // namespace

SqlConnection SqlConnection::parse(const QString& text) {
    SqlConnection c;
    if (!text.contains(QStringLiteral("driver="), Qt::CaseInsensitive)) {
        c.database = text;
        return c;
    }
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == u"driver")
            c.driver = value.toUpper();
        else if (key == u"database" || key == u"dbname" || key == u"data source")
            c.database = value;
        else if (key == u"host")
            c.host = value;
        else if (key == u"port")
            c.port = value.toInt();
        else if (key == u"user" || key == u"username")
            c.user = value;
        else if (key == u"password")
            c.password = value;
        else if (key == u"options")
            c.options = value;
    }
    return c;
}

QString SqlConnection::describe() const {
    if (driver == u"QSQLITE")
        return database;
    return QStringLiteral("%1 %2@%3:%4/%5").arg(driver, user, host).arg(port).arg(database);
}

SqlDataset::SqlDataset(SqlConnection connection, QString sql)
    : connection_(std::move(connection)), sql_(std::move(sql)),
      connectionName_(nextConnectionName()) {}

SqlDataset::~SqlDataset() {
    try {
        if (active_)
            close();
    } catch (...) {
    }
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
    if (!driverText.trimmed().isEmpty())
        message += QStringLiteral("：") + driverText.trimmed();
    throw Exception(message);
}

void SqlDataset::connect() {
    if (QSqlDatabase::contains(connectionName_) &&
        QSqlDatabase::database(connectionName_, false).isOpen())
        return;
    if (!QSqlDatabase::isDriverAvailable(connection_.driver))
        fail(QStringLiteral("数据库驱动“%1”不可用").arg(connection_.driver), {});
    const bool sqlite = connection_.driver == u"QSQLITE";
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
    if (sqlite && !options.contains(QStringLiteral("QSQLITE_BUSY_TIMEOUT")))
        options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000") +
                  (options.isEmpty() ? QString() : u';' + options);
    db.setConnectOptions(options);
    if (!db.open())
        fail(QStringLiteral("无法打开数据库“%1”").arg(connection_.describe()),
             db.lastError().text());
}

void SqlDataset::setSql(const QString& sql) {
    if (active_)
        close();
    sql_ = sql;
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
        if (connection_.driver == u"QSQLITE") {
            identityColumn_ = QStringLiteral("rowid");
            statement = QStringLiteral("select rowid, * from %1").arg(quoteName(db, table_));
            hidden = 1;
        } else {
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
    if (!identityColumn_.isEmpty() && hidden == 0) {
        const int key = fieldIndex(identityColumn_);
        if (key < 0) {
            table_.clear();
        } else {
            for (size_t i = 0; i < identities_.size(); ++i)
                identities_.set(i, cell(static_cast<qsizetype>(i), key));
        }
    }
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
        identities_.append(hiddenColumns ? query.value(0) : QVariant());
        for (int i = 0; i < n; ++i)
            values_.append(valueForField(fields_[i].type, query.value(i + hiddenColumns)));
        bookmarks_.push_back(nextBookmark_++);
    }
    if (query.lastError().isValid())
        fail(QStringLiteral("读取数据失败"), query.lastError().text());
}

void SqlDataset::readSqlite(const QSqlDatabase& db, const QString& statement, int hiddenColumns) {
    // SQLite files are read through the connection's own handle: each value is converted once,
    // straight from SQLite's buffer, and the declared column types give the field types.
    const QVariant driverHandle = db.driver()->handle();
    sqlite3* handle = nullptr;
    if (driverHandle.isValid() && qstrcmp(driverHandle.typeName(), "sqlite3*") == 0)
        handle = *static_cast<sqlite3* const*>(driverHandle.constData());
    if (!handle)
        fail(QStringLiteral("查询失败"), QStringLiteral("no SQLite connection"));
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = statement.toUtf8();
    if (sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(stmt);
        fail(QStringLiteral("查询失败"), message);
    }
    struct Finalizer {
        sqlite3_stmt* s;
        ~Finalizer() { sqlite3_finalize(s); }
    } finalizer{stmt};

    values_.clear();
    identities_.clear();
    bookmarks_.clear();
    firstRow_ = 0;
    fields_.clear();
    fieldByName_.clear();
    const int columns = stmt ? sqlite3_column_count(stmt) : 0;
    const int n = std::max(columns - hiddenColumns, 0);
    if (!table_.isEmpty()) {
        // A whole table: its row count is cheap to ask for, and reserving saves moving every value
        // as the storage grows.
        sqlite3_stmt* counter = nullptr;
        const QByteArray countSql =
            QStringLiteral("select count(*) from %1").arg(quoteName(db, table_)).toUtf8();
        if (sqlite3_prepare_v2(handle, countSql.constData(), -1, &counter, nullptr) == SQLITE_OK &&
            sqlite3_step(counter) == SQLITE_ROW) {
            const auto expected = static_cast<size_t>(sqlite3_column_int64(counter, 0));
            values_.reserve(expected * n);
            identities_.reserve(expected);
            bookmarks_.reserve(expected);
        }
        sqlite3_finalize(counter);
    }
    bool typesKnown = false;
    auto defineFields = [&] {
        for (int i = hiddenColumns; i < columns; ++i) {
            const char* declared = sqlite3_column_decltype(stmt, i);
            const QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
            FieldDef def = fieldDefFromDeclaration(
                name, declared ? QString::fromUtf8(declared)
                               : sqliteDeclarationOf(sqlite3_column_type(stmt, i)));
            if (def.type == FieldType::Unknown) // a declared type of no known kind: text
                def = fieldDefFromDeclaration(name, QStringLiteral("text"));
            fieldByName_.insert(def.name.toLower(), static_cast<int>(fields_.size()));
            fields_.push_back(def);
        }
        typesKnown = true;
    };
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!typesKnown)
            defineFields();
        if (hiddenColumns)
            identities_.appendInteger(sqlite3_column_int64(stmt, 0));
        else
            identities_.appendNull();
        for (int i = 0; i < n; ++i) {
            const int column = i + hiddenColumns;
            const FieldType type = fields_[i].type;
            switch (sqlite3_column_type(stmt, column)) {
            case SQLITE_INTEGER:
                if (type == FieldType::Integer || type == FieldType::SmallInt ||
                    type == FieldType::LargeInt)
                    values_.appendInteger(sqlite3_column_int64(stmt, column));
                else
                    values_.append(valueForField(type, QVariant(static_cast<qlonglong>(
                                                           sqlite3_column_int64(stmt, column)))));
                break;
            case SQLITE_FLOAT:
                if (type == FieldType::Float)
                    values_.appendDouble(sqlite3_column_double(stmt, column));
                else
                    values_.append(
                        valueForField(type, QVariant(sqlite3_column_double(stmt, column))));
                break;
            case SQLITE_TEXT: {
                // Text is copied once, as UTF-8, into the store's shared buffer.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
                const int length = sqlite3_column_bytes(stmt, column);
                if (type == FieldType::String || type == FieldType::Memo)
                    values_.appendUtf8(text, length);
                else
                    values_.append(valueForField(type, QString::fromUtf8(text, length)));
                break;
            }
            case SQLITE_BLOB: {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
                values_.append(QByteArray(data, sqlite3_column_bytes(stmt, column)));
                break;
            }
            default: // NULL
                values_.appendNull();
                break;
            }
        }
        bookmarks_.push_back(nextBookmark_++);
    }
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("读取数据失败"), QString::fromUtf8(sqlite3_errmsg(handle)));
    if (!typesKnown)
        defineFields();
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
    return static_cast<int>(identities_.size() - firstRow_);
}

int SqlDataset::recNo() const {
    if (!active_ || recordCount() == 0)
        return 0;
    return static_cast<int>(current_ + 1);
}

QVariant SqlDataset::cell(qsizetype row, int field) const {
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
    current_ = std::clamp<qsizetype>(index, 0, count - 1);
    eof_ = bof_ = false;
}

void SqlDataset::first() {
    requireBrowse();
    setPosition(0);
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
    return QByteArray::number(bookmarks_[firstRow_ + current_]);
}

bool SqlDataset::gotoBookmark(const QByteArray& bookmark) {
    requireBrowse();
    bool ok = false;
    const qint64 wanted = bookmark.toLongLong(&ok);
    if (!ok)
        return false;
    // Bookmarks grow with the rows, so the live part is sorted.
    auto begin = bookmarks_.begin() + firstRow_;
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
    if (state_ == DatasetState::Insert || state_ == DatasetState::Edit)
        return buffer_[field];
    if (current_ < 0)
        return {};
    return cell(current_, field);
}

bool SqlDataset::isNull(int field) const {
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

void SqlDataset::setValue(int field, const QVariant& v) {
    requireActive();
    if (state_ != DatasetState::Insert && state_ != DatasetState::Edit)
        throw Exception(QStringLiteral("Dataset not in edit or insert mode"));
    if (field < 0 || field >= static_cast<int>(fields_.size()))
        throw Exception(QStringLiteral("Field index out of range"));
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
        QVariant id = identityColumn_ == u"rowid" ? query.lastInsertId()
                                                  : buffer_[fieldIndex(identityColumn_)];
        for (const QVariant& v : buffer_)
            values_.append(v);
        identities_.append(id);
        bookmarks_.push_back(nextBookmark_++);
        state_ = DatasetState::Browse;
        setPosition(recordCount() - 1);
        return;
    }
    // Edit: write the changed fields of the current record.
    if (!columns.isEmpty()) {
        QStringList sets;
        for (const QString& c : columns)
            sets.append(c + QStringLiteral("=?"));
        QSqlQuery& query = prepared(
            QStringLiteral("update %1 set %2 where %3=?").arg(table, sets.join(u','), key));
        int i = 0;
        for (int f : bound)
            query.bindValue(i++, buffer_[f]);
        query.bindValue(i, identity(current_));
        if (!query.exec())
            fail(QStringLiteral("修改记录失败"), query.lastError().text());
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
        if (firstRow_ > 1024 && firstRow_ * 2 > static_cast<qsizetype>(identities_.size())) {
            values_.erase(0, size_t(firstRow_ * n));
            identities_.erase(0, size_t(firstRow_));
            bookmarks_.erase(bookmarks_.begin(), bookmarks_.begin() + firstRow_);
            firstRow_ = 0;
        }
    } else {
        const qsizetype at = firstRow_ + current_;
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
        setPosition(current_);
    }
}

void SqlDataset::beginTransaction() {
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
    db.rollback();
}

} // namespace bw::platform
