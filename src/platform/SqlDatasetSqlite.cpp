#include "platform/SqlDataset.h"

#include "platform/SqlDatasetParts.h"

#include <QSqlDriver>
#include <memory>
#include <sqlite3.h>

// SQLite files are read through the connection's own SQLite handle rather than Qt's query.
namespace bw::platform {

using sqldataset::quoteName;

namespace {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
// A prepared statement, finalized however its scope is left.
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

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
    const int prepared =
        sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr);
    const Statement finalizer(stmt);
    if (prepared != SQLITE_OK)
        fail(QStringLiteral("查询失败"), QString::fromUtf8(sqlite3_errmsg(handle)));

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
        const int prepared =
            sqlite3_prepare_v2(handle, countSql.constData(), -1, &counter, nullptr);
        const Statement counting(counter);
        if (prepared == SQLITE_OK && sqlite3_step(counter) == SQLITE_ROW) {
            const auto expected = static_cast<size_t>(sqlite3_column_int64(counter, 0));
            values_.reserve(expected * n);
            identities_.reserve(expected);
            bookmarks_.reserve(expected);
        }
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

} // namespace bw::platform
