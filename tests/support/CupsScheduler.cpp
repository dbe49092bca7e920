#include "support/CupsScheduler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bw::test {
namespace {

QString& reason() {
    static QString text;
    return text;
}

bool writeFile(const QString& path, const QString& text, QFile::Permissions permissions = {}) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.toUtf8());
    file.close();
    return permissions == QFile::Permissions() || file.setPermissions(permissions);
}

// The backend of the test queue: it keeps each job's data and arguments in the output folder.
const char* const kBackend = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'direct bwspool "Unknown" "Test output folder"'; exit 0; }
out="${DEVICE_URI#bwspool:}"
printf '%s\n' "$1" "$2" "$3" "$4" "$5" > "$out/job-$1.args"
if [ -n "$6" ]; then cat "$6"; else cat; fi > "$out/job-$1.tmp" || exit 1
mv "$out/job-$1.tmp" "$out/job-$1.pdf"
)";

// Whether something listens on the loopback port.
bool listening(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

int jobNumber(const QString& fileName) {
    return fileName.mid(4, fileName.indexOf(u'.') - 4).toInt();
}

} // namespace

CupsScheduler* CupsScheduler::instance() {
    static std::unique_ptr<CupsScheduler> scheduler = [] {
        std::unique_ptr<CupsScheduler> s(new CupsScheduler);
        QString error;
        if (!s->start(&error)) {
            reason() = error;
            s.reset();
        }
        return s;
    }();
    return scheduler.get();
}

QString CupsScheduler::unavailableReason() {
    return reason();
}

bool CupsScheduler::start(QString* error) {
    const QString daemon = QStringLiteral("/usr/sbin/cupsd");
    if (!QFileInfo(daemon).isExecutable()) {
        *error = QStringLiteral("the printing scheduler is not installed (cups-daemon package)");
        return false;
    }
    // A folder the scheduler's unprivileged user can reach: the backend writes into it.
    dir_ = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/bw-cups-XXXXXX"));
    if (!dir_->isValid()) {
        *error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    const QString root = dir_->path();
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther);
    for (const char* sub : {"spool/tmp", "cache", "state", "log", "out", "ppd", "bin/backend"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root + QStringLiteral("/out"), QFile::Permissions(0x7777));
    // Filters and helper programs are the system's; the backend is the test queue's own.
    QFile::link(QStringLiteral("/usr/lib/cups/filter"), root + QStringLiteral("/bin/filter"));
    QFile::link(QStringLiteral("/usr/lib/cups/daemon"), root + QStringLiteral("/bin/daemon"));
    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther;
    bool written = writeFile(root + QStringLiteral("/bin/backend/bwspool"),
                             QString::fromLatin1(kBackend), executable);
    written = written && writeFile(root + QStringLiteral("/cups-files.conf"),
                                   QStringLiteral("ServerRoot %1\nServerBin %1/bin\n"
                                                  "RequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                                  "CacheDir %1/cache\nStateDir %1/state\n"
                                                  "ErrorLog %1/log/error_log\n"
                                                  "AccessLog %1/log/access_log\n"
                                                  "PageLog %1/log/page_log\n"
                                                  "Printcap %1/printcap\n")
                                       .arg(root));
    written =
        written &&
        writeFile(root + QStringLiteral("/printers.conf"),
                  QStringLiteral("<DefaultPrinter bwtest>\nInfo Test queue\nLocation Back office\n"
                                 "DeviceURI bwspool:%1/out\nState Idle\n"
                                 "Accepting Yes\nShared No\n"
                                 "Option media iso_a4_210x297mm\n"
                                 "</DefaultPrinter>\n"
                                 "<Printer bwrefusing>\nInfo Refusing queue\n"
                                 "DeviceURI bwspool:%1/out\nState Idle\n"
                                 "Accepting No\nShared No\n</Printer>\n")
                      .arg(root));
    if (!written) {
        *error = QStringLiteral("cannot write the scheduler's configuration");
        return false;
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = 20000 + int(QRandomGenerator::global()->bounded(30000));
        writeFile(root + QStringLiteral("/cupsd.conf"),
                  QStringLiteral("Listen 127.0.0.1:%1\nLogLevel info\nBrowsing No\n"
                                 "WebInterface No\nDefaultAuthType None\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                 "  </Limit>\n</Policy>\n")
                      .arg(port_));
        daemon_ = std::make_unique<QProcess>();
        daemon_->setProcessChannelMode(QProcess::MergedChannels);
        daemon_->setWorkingDirectory(root);
        daemon_->start(daemon, {QStringLiteral("-f"), QStringLiteral("-c"),
                                root + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                                root + QStringLiteral("/cups-files.conf")});
        if (!daemon_->waitForStarted(10000))
            break;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 15000 && daemon_->state() == QProcess::Running) {
            if (listening(port_))
                return true;
            QThread::msleep(100);
        }
        daemon_->kill();
        daemon_->waitForFinished(5000);
    }
    QFile log(root + QStringLiteral("/log/error_log"));
    log.open(QIODevice::ReadOnly);
    *error = QStringLiteral("the scheduler did not start: ") +
             QString::fromLocal8Bit(daemon_ ? daemon_->readAll() : QByteArray()) +
             QString::fromLocal8Bit(log.readAll().right(2000));
    daemon_.reset();
    return false;
}

CupsScheduler::~CupsScheduler() {
    if (daemon_ && daemon_->state() == QProcess::Running) {
        daemon_->terminate();
        if (!daemon_->waitForFinished(10000))
            daemon_->kill();
        daemon_->waitForFinished(5000);
    }
}

QString CupsScheduler::server() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

QProcessEnvironment CupsScheduler::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), server());
    return env;
}

QString CupsScheduler::outputFolder() const {
    return dir_->path() + QStringLiteral("/out");
}

QStringList CupsScheduler::jobFiles() const {
    QStringList names = QDir(outputFolder()).entryList({QStringLiteral("job-*.pdf")}, QDir::Files);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return jobNumber(a) < jobNumber(b); });
    for (QString& name : names)
        name = outputFolder() + u'/' + name;
    return names;
}

QStringList CupsScheduler::waitForJobs(int count) const {
    QElapsedTimer waited;
    waited.start();
    QStringList files = jobFiles();
    while (files.size() < count && waited.elapsed() < 60000) {
        QThread::msleep(100);
        files = jobFiles();
    }
    return files;
}

QMap<QString, QString> CupsScheduler::jobOptions(const QString& jobFile) const {
    QFile args(jobFile.left(jobFile.size() - 4) + QStringLiteral(".args"));
    QMap<QString, QString> options;
    if (!args.open(QIODevice::ReadOnly))
        return options;
    const QStringList lines = QString::fromUtf8(args.readAll()).split(u'\n');
    for (const QString& option : lines.value(4).split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = option.indexOf(u'=');
        if (equals < 0)
            options.insert(option, QStringLiteral("true"));
        else
            options.insert(option.left(equals), option.mid(equals + 1));
    }
    return options;
}

} // namespace bw::test
