// Reading 1,000,000 rows of two text fields: through SqlDataset (open, walk to the end, read
// both fields of every row) side by side with the sqlite3 C interface reading the same rows.
#include "platform/SqlDataset.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int rows = 1000000;

// The shared fixture file, made once.
const QString& databaseFile() {
    static QTemporaryDir dir;
    static QString file = [] {
        const QString path = dir.filePath("bench.db");
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "create table danwei (\"单位名称\" varchar(255), \"姓名\" varchar(255));"
                     "begin;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "insert into danwei values (?, ?)", -1, &insert, nullptr);
        for (int i = 0; i < rows; ++i) {
            const std::string number = "636170930-" + std::to_string(i);
            sqlite3_bind_text(insert, 1, number.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, i % 100 == 0 ? "(样票)" : "", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return path;
    }();
    return file;
}

void BM_SqlDataset(benchmark::State& state) {
    bw::platform::SqlConnection connection;
    connection.database = databaseFile();
    for (auto _ : state) {
        bw::platform::SqlDataset ds(connection, "select * from danwei");
        ds.open();
        qsizetype total = 0;
        for (ds.first(); !ds.eof(); ds.next()) {
            total += ds.value(0).toString().size();
            total += ds.value(1).toString().size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SqlDataset)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sqlite3Direct(benchmark::State& state) {
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(databaseFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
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
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_Sqlite3Direct)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    databaseFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
