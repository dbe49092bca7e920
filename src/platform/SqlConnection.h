#pragma once

#include <QString>

namespace bw::platform {

// How to reach a database through Qt Sql.
struct SqlConnection {
    QString driver = QStringLiteral("QSQLITE");
    QString database; // the file for SQLite
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString options;         // driver's connect options
    bool createFile = false; // SQLite: make the file when missing (otherwise a missing file fails)

    // "driver=QPSQL;host=...;port=...;database=...;user=...;password=...;options=..." or, when
    // the text holds no "driver=", the path of an SQLite file.
    static SqlConnection parse(const QString& text);
    QString describe() const;
};

} // namespace bw::platform
