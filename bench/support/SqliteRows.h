#pragma once

// The fixture of the data-reading benchmarks: an SQLite file with 1,000,000 voucher rows of two
// text fields, and the reference reading of it through the sqlite3 C interface.

#include <QString>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <string>

namespace bw::bench {

inline constexpr int kVoucherRows = 1000000;

// Writes the voucher table danwei into a new SQLite file: count rows numbered
// "636170930-" + index (0-based), holder(index, count) naming each row's holder.
inline void writeVoucherTable(const QString& path, int count, const char* (*holder)(int, int)) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "create table danwei (\"单位名称\" varchar(255), \"姓名\" varchar(255));"
                 "begin;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "insert into danwei values (?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < count; ++i) {
        const std::string number = "636170930-" + std::to_string(i);
        sqlite3_bind_text(insert, 1, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, holder(i, count), -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Made once per process, removed at exit.
inline const QString& voucherRowsFile() {
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString path = dir.filePath("bench.db");
        writeVoucherTable(path, kVoucherRows,
                          [](int i, int) { return i % 100 == 0 ? "(样票)" : ""; });
        return path;
    }();
    return file;
}

// Reads both fields of every row through the C interface; returns the bytes seen.
inline size_t readWithSqlite3(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select * from danwei", -1, &stmt, nullptr);
    size_t total = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        sqlite3_column_text(stmt, 0);
        total += sqlite3_column_bytes(stmt, 0);
        sqlite3_column_text(stmt, 1);
        total += sqlite3_column_bytes(stmt, 1);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return total;
}

} // namespace bw::bench
