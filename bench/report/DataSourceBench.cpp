// Reading 1,000,000 rows of two text fields through a report data source (TbwkDBDataset over an
// SQLite dataset: open, walk to the end, read both fields of every row) side by side with the
// sqlite3 C interface reading the same rows. Target: under 3 times the C interface's time.
#include "platform/SqlDataset.h"
#include "report/model/TbwkDBDataset.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int rows = 1000000;

// Qt's database drivers need an application object; the benchmark main does not make one.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench_report";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

const QString& databaseFile() {
    static QTemporaryDir dir;
    static const QString file = [] {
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

void BM_TbwkDBDataset(benchmark::State& state) {
    ensureApplication();
    bw::platform::SqlConnection connection;
    connection.database = databaseFile();
    const QString number = QStringLiteral("单位名称"), holder = QStringLiteral("姓名");
    for (auto _ : state) {
        bw::platform::SqlDataset dataset(connection, "select * from danwei");
        bw::report::TbwkDBDataset source;
        source.SetName("bwkDBDataset1");
        source.SetDataSet(&dataset);
        source.BeginRun();
        qsizetype total = 0;
        for (source.First(); !source.Eof(); source.Next()) {
            total += source.GetValue(number).toWideString().size();
            total += source.GetValue(holder).toWideString().size();
        }
        source.EndRun();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_TbwkDBDataset)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sqlite3Direct(benchmark::State& state) {
    const QByteArray path = databaseFile().toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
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
