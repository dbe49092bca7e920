/*
 * Runs a throwaway PostgreSQL server for the tests. start() picks the installed version with the
 * last name in sorted order, creates a cluster with trust authentication in a temporary folder and
 * launches it through pg_ctl on a random loopback port. Every server program goes through run(),
 * which switches to the postgres user when the process is root. instance() builds the server once
 * and keeps any failure text for unavailableReason(); the destructor stops the server with a fast
 * shutdown.
 */
#include "support/PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <unistd.h>

namespace bw::test {
namespace {

QString& reason() {
    static QString text;
    return text;
}

// Walks the version folders from the last name in sorted order back, and returns the first bin
// folder that holds initdb. An empty result means no server is installed.
QString findBinDir() {
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        const QString bin = versions.filePath(*it + QStringLiteral("/bin"));
        if (QFileInfo::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return {};
}

} // namespace

PostgresServer* PostgresServer::instance() {
    static std::unique_ptr<PostgresServer> server = [] {
        std::unique_ptr<PostgresServer> s(new PostgresServer);
        QString error;
        if (!s->start(&error)) {
            reason() = error;
            s.reset();
        }
        return s;
    }();
    return server.get();
}

QString PostgresServer::unavailableReason() {
    return reason();
}

// The first element of command names a program in binDir_, and the rest are its arguments. Output
// and errors are merged into output. Success needs the program to finish within two minutes, exit
// normally and return 0.
bool PostgresServer::run(const QStringList& command, QString* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args = command;
    QString program = binDir_ + u'/' + args.takeFirst();
    if (asPostgresUser_) {
        // The server refuses to run as root.
        args.prepend(program);
        args.prepend(QStringLiteral("--"));
        args.prepend(QStringLiteral("postgres"));
        args.prepend(QStringLiteral("-u"));
        program = QStringLiteral("runuser");
    }
    p.start(program, args);
    const bool finished = p.waitForFinished(120000);
    *output = QString::fromLocal8Bit(p.readAll());
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool PostgresServer::start(QString* error) {
    binDir_ = findBinDir();
    if (binDir_.isEmpty()) {
        *error = QStringLiteral("PostgreSQL server programs not installed (postgresql package)");
        return false;
    }
    // A folder the server's user can enter.
    dir_ = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/bw-pg-XXXXXX"));
    if (!dir_->isValid()) {
        *error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    dataDir_ = dir_->filePath(QStringLiteral("data"));
    // Runs made as root go through runuser, so the folder must then belong to postgres for initdb
    // to create the data folder inside it.
    asPostgresUser_ = geteuid() == 0;
    QString output;
    if (asPostgresUser_ && QProcess::execute(QStringLiteral("chown"),
                                             {QStringLiteral("postgres"), dir_->path()}) != 0) {
        *error = QStringLiteral("cannot hand the folder to the postgres user");
        return false;
    }
    // Trust authentication with superuser bw lets connectionString() connect without a password.
    // UTF8 and the C locale set the cluster's encoding and collation.
    if (!run({QStringLiteral("initdb"), QStringLiteral("-D"), dataDir_, QStringLiteral("-A"),
              QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("bw"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C")},
             &output)) {
        *error = QStringLiteral("initdb failed: ") + output;
        return false;
    }
    // A free port: try a few random ones in the dynamic range.
    for (int attempt = 0; attempt < 5 && !running_; ++attempt) {
        // bounded(30000) gives 0 to 29999, so the port lies in 20000 to 49999. The -w option makes
        // pg_ctl wait up to 60 s for the server to come up, so a taken port fails this attempt and
        // the next one draws another port. The socket file goes into the temporary folder.
        port_ = 20000 + static_cast<int>(QRandomGenerator::global()->bounded(30000));
        running_ =
            run({QStringLiteral("pg_ctl"), QStringLiteral("-D"), dataDir_, QStringLiteral("-l"),
                 dir_->filePath(QStringLiteral("server.log")), QStringLiteral("-o"),
                 QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                     .arg(port_)
                     .arg(dir_->path()),
                 QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                 QStringLiteral("start")},
                &output);
    }
    // output holds only the last attempt's messages.
    if (!running_) {
        *error = QStringLiteral("the server did not start: ") + output;
        return false;
    }
    return true;
}

// Only a started server is stopped; -w waits until the shutdown has finished.
PostgresServer::~PostgresServer() {
    if (running_) {
        QString output;
        run({QStringLiteral("pg_ctl"), QStringLiteral("-D"), dataDir_, QStringLiteral("-m"),
             QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
            &output);
    }
}

// bw is the superuser initdb created. The postgres database exists in every new cluster.
QString PostgresServer::connectionString() const {
    return QStringLiteral("driver=QPSQL;host=127.0.0.1;port=%1;database=postgres;user=bw")
        .arg(port_);
}

} // namespace bw::test
