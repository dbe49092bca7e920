#pragma once

#include <QString>
#include <memory>

class QTemporaryDir;

namespace bw::test {

// A PostgreSQL server of the test run's own: initialised in a temporary folder, listening on a
// loopback port, stopped when the tests end. Needs Debian's postgresql package; when it is
// missing, `instance()` is null and `unavailableReason()` says why.
class PostgresServer {
public:
    static PostgresServer* instance();
    static QString unavailableReason();

    ~PostgresServer();
    int port() const { return port_; }
    // A connection string for the Qt driver: driver=QPSQL;host=127.0.0.1;port=...;database=postgres
    QString connectionString() const;

private:
    PostgresServer() = default;
    bool start(QString* error);
    bool run(const QStringList& command, QString* output);

    std::unique_ptr<QTemporaryDir> dir_;
    QString binDir_;
    QString dataDir_;
    int port_ = 0;
    bool asPostgresUser_ = false;
    bool running_ = false;
};

} // namespace bw::test
