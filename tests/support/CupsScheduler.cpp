/*
 * Runs a private CUPS scheduler for the tests. start() builds a whole configuration tree in a
 * temporary folder (queues, printer descriptions and a shell backend), launches cupsd in the
 * foreground on a free loopback port and waits until it answers there. instance() creates it once
 * per process; when start fails, it keeps the failure text in reason() instead. A job sent to any
 * queue reaches the backend, which leaves job-N.pdf and job-N.args in the out folder, and the job
 * accessors read those files back. requestCount relies on the access log, and uses marker requests
 * to know the log has caught up.
 */
#include "support/CupsScheduler.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bw::test {
namespace {

// Shared by instance() and unavailableReason(); it stays empty unless start() failed.
QString& reason() {
    static QString text;
    return text;
}

// Writes text as UTF-8 over any earlier content. An empty permission set leaves the file's default
// mode. Returns false when the file cannot be opened or its permissions cannot be set.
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
printf '%s\n' "$1" "$2" "$3" "$4" "$5" "$PRINTER" > "$out/job-$1.args"
if [ -n "$6" ]; then cat "$6"; else cat; fi > "$out/job-$1.tmp" || exit 1
mv "$out/job-$1.tmp" "$out/job-$1.pdf"
)";

// A loopback port nothing listens on now, as the system hands it out.
int freePort() {
    // Binding to port 0 lets the system pick an unused port, which getsockname reads back. The
    // socket is closed before returning, so the port is free only at this moment. Returns 0 when
    // any step fails.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Whether something listens on the loopback port.
bool listening(int port) {
    // A connect that succeeds means a listener accepted. A refused connect, or a socket that
    // cannot be made, gives false.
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

// A PostScript printer description of the papers given (the first is the default), with
// duplex and a resolution, as a driver would install it. PDF goes to the backend as it is, so
// the queue needs no filters.
struct QueuePaper {
    // The paper's name as it appears in the option choices, e.g. "A4".
    const char* keyword;
    int width, height; // points
};

// Builds the PPD text. The header names the model, and the cupsFilter line passes PDF to the
// backend unchanged. Then come PageSize and PageRegion with every paper and the first as default,
// followed by the imageable areas, paper dimensions, duplex and resolution.
QString printerDescription(const QString& model, std::initializer_list<QueuePaper> papers) {
    QString ppd = QStringLiteral("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n"
                                 "*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
                                 "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BWTEST.PPD\"\n"
                                 "*Manufacturer: \"Bellwork\"\n*Product: \"(%1)\"\n"
                                 "*ModelName: \"%1\"\n*ShortNickName: \"%1\"\n"
                                 "*NickName: \"%1\"\n*PSVersion: \"(3010.000) 0\"\n"
                                 "*LanguageLevel: \"3\"\n*ColorDevice: False\n"
                                 "*DefaultColorSpace: Gray\n*FileSystem: False\n"
                                 "*Throughput: \"20\"\n*LandscapeOrientation: Plus90\n"
                                 "*TTRasterizer: Type42\n*cupsFilter: \"application/pdf 0 -\"\n")
                      .arg(model);
    const QString first = QString::fromLatin1(papers.begin()->keyword);
    // Emits one PickOne option with one choice per paper; value turns a paper into that choice's
    // PostScript code.
    const auto option = [&](const char* name, const char* text, auto value) {
        ppd += QStringLiteral("*OpenUI *%1/%2: PickOne\n*OrderDependency: 10 AnySetup *%1\n"
                              "*Default%1: %3\n")
                   .arg(QLatin1String(name), QLatin1String(text), first);
        for (const QueuePaper& paper : papers)
            ppd += QStringLiteral("*%1 %2/%2: \"%3\"\n")
                       .arg(QLatin1String(name), QLatin1String(paper.keyword), value(paper));
        ppd += QStringLiteral("*CloseUI: *%1\n").arg(QLatin1String(name));
    };
    const auto setPageDevice = [](const QueuePaper& paper) {
        return QStringLiteral("<</PageSize[%1 %2]/ImagingBBox null>>setpagedevice")
            .arg(paper.width)
            .arg(paper.height);
    };
    option("PageSize", "Media Size", setPageDevice);
    option("PageRegion", "Media Size", setPageDevice);
    // Every paper gets an 18-point margin on each side: A4, 595 by 842, becomes "18 18 577 824".
    ppd += QStringLiteral("*DefaultImageableArea: %1\n").arg(first);
    for (const QueuePaper& paper : papers)
        ppd += QStringLiteral("*ImageableArea %1/%1: \"18 18 %2 %3\"\n")
                   .arg(QLatin1String(paper.keyword))
                   .arg(paper.width - 18)
                   .arg(paper.height - 18);
    ppd += QStringLiteral("*DefaultPaperDimension: %1\n").arg(first);
    for (const QueuePaper& paper : papers)
        ppd += QStringLiteral("*PaperDimension %1/%1: \"%2 %3\"\n")
                   .arg(QLatin1String(paper.keyword))
                   .arg(paper.width)
                   .arg(paper.height);
    ppd += QStringLiteral(
        "*OpenUI *Duplex/2-Sided Printing: PickOne\n*OrderDependency: 10 AnySetup *Duplex\n"
        "*DefaultDuplex: None\n*Duplex None/Off: \"<</Duplex false>>setpagedevice\"\n"
        "*Duplex DuplexNoTumble/Long Edge: \"<</Duplex true/Tumble false>>setpagedevice\"\n"
        "*Duplex DuplexTumble/Short Edge: \"<</Duplex true/Tumble true>>setpagedevice\"\n"
        "*CloseUI: *Duplex\n*DefaultResolution: 600dpi\n*DefaultFont: Courier\n"
        "*Font Courier: Standard \"(002.004S)\" Standard ROM\n");
    return ppd;
}

// Reads N out of "job-N.pdf". For "job-12.pdf" the dot is at index 6, so mid(4, 2) gives "12". A
// name without a number gives 0.
int jobNumber(const QString& fileName) {
    return fileName.mid(4, fileName.indexOf(u'.') - 4).toInt();
}

} // namespace

// The static is initialized once, on the first call. If start fails, the pointer is reset and
// every later call returns null, with the failure kept in reason(). The scheduler lives until
// static destruction at exit, when its destructor stops the daemon.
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
    // The scheduler's unprivileged user must be able to enter the root and read its files, so
    // group and others get read and execute.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther);
    for (const char* sub : {"spool/tmp", "cache", "state", "log", "out", "ppd", "bin/backend"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // 0x7777 sets every read, write and execute flag for owner, user, group and others. This lets
    // the backend create job files here whatever user the scheduler runs it as.
    QFile::setPermissions(root + QStringLiteral("/out"), QFile::Permissions(0x7777));
    // Filters and helper programs are the system's; the backend is the test queue's own.
    QFile::link(QStringLiteral("/usr/lib/cups/filter"), root + QStringLiteral("/bin/filter"));
    // ServerBin points at root/bin, so the system's daemon helpers must be reachable under it as
    // well.
    QFile::link(QStringLiteral("/usr/lib/cups/daemon"), root + QStringLiteral("/bin/daemon"));
    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther;
    // The backend must be executable or the scheduler cannot run it. written carries the first
    // failure on, and every later write is skipped once one has failed.
    bool written = writeFile(root + QStringLiteral("/bin/backend/bwspool"),
                             QString::fromLatin1(kBackend), executable);
    // Points every path the scheduler writes to into the temporary tree, so nothing of the system
    // installation changes.
    written = written && writeFile(root + QStringLiteral("/cups-files.conf"),
                                   QStringLiteral("ServerRoot %1\nServerBin %1/bin\n"
                                                  "RequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                                  "CacheDir %1/cache\nStateDir %1/state\n"
                                                  "ErrorLog %1/log/error_log\n"
                                                  "AccessLog %1/log/access_log\n"
                                                  "PageLog %1/log/page_log\n"
                                                  "Printcap %1/printcap\n")
                                       .arg(root));
    // The raw queues first, then those with a printer description (papers, duplex), each where
    // it stands.
    QString printers = QStringLiteral("<DefaultPrinter bwtest>\nInfo Test queue\n"
                                      "Location Back office\nDeviceURI bwspool:%1/out\n"
                                      "State Idle\nAccepting Yes\nShared No\n"
                                      "Option media iso_a4_210x297mm\n</DefaultPrinter>\n"
                                      "<Printer bwrefusing>\nInfo Refusing queue\n"
                                      "DeviceURI bwspool:%1/out\nState Idle\n"
                                      "Accepting No\nShared No\n</Printer>\n")
                           .arg(root);
    struct DescribedQueue {
        const char* name;
        const char* location;
        QString description;
    };
    // Sizes in points, width by height.
    const QueuePaper a3{"A3", 842, 1191}, a4{"A4", 595, 842}, a5{"A5", 420, 595},
        letter{"Letter", 612, 792}, legal{"Legal", 612, 1008}, executive{"Executive", 522, 756},
        tabloid{"Tabloid", 792, 1224};
    const DescribedQueue described[] = {
        {"bwoffice", "Second floor",
         printerDescription(QStringLiteral("Office Laser"), {a4, letter, legal, a5, a3})},
        {"bwwide", "Print room",
         printerDescription(QStringLiteral("Wide Format"), {a3, a4, tabloid, letter})},
        {"bwletter", "Front desk",
         printerDescription(QStringLiteral("Letter Laser"), {letter, legal, executive})},
    };
    // Each described queue gets ppd/<name>.ppd, named after the queue, plus its own printers.conf
    // entry pointing at the same backend and output folder.
    for (const DescribedQueue& queue : described) {
        const QString name = QString::fromLatin1(queue.name);
        written =
            written && writeFile(root + QStringLiteral("/ppd/") + name + QStringLiteral(".ppd"),
                                 queue.description);
        printers += QStringLiteral("<Printer %1>\nInfo %1\nLocation %2\n"
                                   "MakeModel Bellwork test printer\n"
                                   "DeviceURI bwspool:%3/out\nState Idle\nAccepting Yes\n"
                                   "Shared No\n</Printer>\n")
                        .arg(name, QString::fromLatin1(queue.location), root);
    }
    written = written && writeFile(root + QStringLiteral("/printers.conf"), printers);
    if (!written) {
        *error = QStringLiteral("cannot write the scheduler's configuration");
        return false;
    }
    const QString errorLog = root + QStringLiteral("/log/error_log");
    // Up to five tries, each with a fresh port, log and configuration. A daemon that cannot even
    // start ends the loop at once.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A port the system says is free; should another program take it before the scheduler
        // does, the scheduler logs so and the next attempt takes another.
        port_ = freePort();
        // Removing the old log keeps an earlier attempt's listen error from being read as this
        // attempt's.
        QFile::remove(errorLog);
        // Every request goes into the access log, which requestCount() reads: kept whole.
        writeFile(root + QStringLiteral("/cupsd.conf"),
                  QStringLiteral("Listen 127.0.0.1:%1\nLogLevel info\nAccessLogLevel all\n"
                                 "MaxLogSize 0\nBrowsing No\n"
                                 "WebInterface No\nDefaultAuthType None\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                 "  </Limit>\n</Policy>\n")
                      .arg(port_));
        // The -f option keeps cupsd in the foreground, so this QProcess owns it and can kill it;
        // -c and -s point it at this tree's two configuration files.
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
        // Polls every 20 ms for up to 30 s while the daemon runs. port_ is 0 when freePort failed,
        // which skips straight to the kill.
        while (port_ > 0 && waited.elapsed() < 30000 && daemon_->state() == QProcess::Running) {
            if (listening(port_)) {
                // A listener on the port may be another program. The scheduler's own error log
                // tells the two apart, and in that case this attempt is dropped.
                QFile log(errorLog);
                if (log.open(QIODevice::ReadOnly) &&
                    log.readAll().contains("Unable to open listen socket"))
                    break; // the port is another program's
                return true;
            }
            QThread::msleep(20);
        }
        // The daemon is killed before the next attempt, so two daemons never share the tree.
        daemon_->kill();
        daemon_->waitForFinished(5000);
    }
    // Explains the last failure with the daemon's merged output followed by the last 2000 bytes of
    // its error log.
    QFile log(root + QStringLiteral("/log/error_log"));
    log.open(QIODevice::ReadOnly);
    *error = QStringLiteral("the scheduler did not start: ") +
             QString::fromLocal8Bit(daemon_ ? daemon_->readAll() : QByteArray()) +
             QString::fromLocal8Bit(log.readAll().right(2000));
    daemon_.reset();
    return false;
}

// Asks the daemon to stop and waits up to 10 s before killing it. This body runs before dir_ is
// destroyed, so the folder goes only once the daemon has exited.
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

// The environment variable also covers child processes started later.
void CupsScheduler::useInThisProcess() const {
    qputenv("CUPS_SERVER", server().toUtf8());
    // The client library keeps the server it found first.
    cupsSetServer(server().toUtf8().constData());
}

int CupsScheduler::requestCount() const {
    // The scheduler answers one request after the other and logs each as it ends: once a
    // marker request of this call is in the log, every request answered before it is too.
    static int markers = 0;
    // Each call gets its own marker. The trailing space matched below keeps "/bw-count-1" from
    // matching a log line of "/bw-count-12".
    const QByteArray marker = "/bw-count-" + QByteArray::number(++markers);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // When the socket or connect fails, no marker is sent, so the wait below runs its full 30 s
    // and returns -1.
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const QByteArray request = "GET " + marker +
                                   " HTTP/1.1\r\nHost: localhost\r\n"
                                   "Connection: close\r\n\r\n";
        if (::write(fd, request.constData(), size_t(request.size())) == request.size()) {
            char answer[512];
            // Reads until the scheduler closes the connection, as Connection: close asks, so the
            // request is answered before the log is read.
            while (::read(fd, answer, sizeof answer) > 0) {
            }
        }
    }
    if (fd >= 0)
        ::close(fd);
    QFile log(dir_->path() + QStringLiteral("/log/access_log"));
    QElapsedTimer waited;
    waited.start();
    // Rereads the whole log every 10 ms for up to 30 s.
    while (waited.elapsed() < 30000) {
        if (log.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = log.readAll().split('\n');
            log.close();
            if (std::any_of(lines.begin(), lines.end(),
                            [&](const QByteArray& line) { return line.contains(marker + ' '); }))
                return int(std::count_if(lines.begin(), lines.end(), [](const QByteArray& line) {
                    return !line.isEmpty() && !line.contains("/bw-count-");
                }));
        }
        QThread::msleep(10);
    }
    return -1; // the scheduler stopped answering
}

QProcessEnvironment CupsScheduler::environment() const {
    // The rest of the calling environment passes through unchanged.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), server());
    return env;
}

QString CupsScheduler::outputFolder() const {
    return dir_->path() + QStringLiteral("/out");
}

// Only .pdf names match. The backend writes job-N.tmp and renames it, so every listed file is
// complete. Sorting by number puts job-10 after job-9, which a plain name sort would not.
QStringList CupsScheduler::jobFiles() const {
    QStringList names = QDir(outputFolder()).entryList({QStringLiteral("job-*.pdf")}, QDir::Files);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return jobNumber(a) < jobNumber(b); });
    for (QString& name : names)
        name = outputFolder() + u'/' + name;
    return names;
}

// Polls every 100 ms. After a minute it returns whatever is there, so the result may hold fewer
// than count files, or more.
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

namespace {

// The lines of the file the backend wrote beside a job's file.
QStringList jobArguments(const QString& jobFile) {
    // Swaps the four characters of ".pdf" for ".args". A missing file gives an empty list.
    QFile args(jobFile.left(jobFile.size() - 4) + QStringLiteral(".args"));
    if (!args.open(QIODevice::ReadOnly))
        return {};
    // The lines come in the backend's order: job id, user, title, copies, options, queue. The
    // trailing newline leaves an empty last entry.
    return QString::fromUtf8(args.readAll()).split(u'\n');
}

} // namespace

QString CupsScheduler::jobQueue(const QString& jobFile) const {
    // value gives an empty string when the file had fewer lines.
    return jobArguments(jobFile).value(5);
}

QMap<QString, QString> CupsScheduler::jobOptions(const QString& jobFile) const {
    QMap<QString, QString> options;
    // Options are separated by spaces and split at the first '=', so "copies=2 collate" gives
    // copies → 2 and collate → true. A repeated name keeps its last value.
    for (const QString& option : jobArguments(jobFile).value(4).split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = option.indexOf(u'=');
        if (equals < 0)
            options.insert(option, QStringLiteral("true"));
        else
            options.insert(option.left(equals), option.mid(equals + 1));
    }
    return options;
}

} // namespace bw::test
