#pragma once

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryDir;

namespace bw::test {

// A printing scheduler of the test run's own: configured in a temporary folder, listening on a
// loopback port, stopped when the tests end. Every queue's jobs land in the output folder as
// job-N.pdf with job-N.args beside them (one line each: job id, user, title, copies, options,
// queue).
// Raw queues: "bwtest", the default, whose default paper is A4 (a job that names no paper shows
// as one on A4), and "bwrefusing", which accepts no jobs. Queues with a printer description
// (papers, duplex, resolution), the first paper their default: "bwoffice" (A4, Letter, Legal,
// A5, A3; location "Second floor"), "bwwide" (A3, A4, Tabloid, Letter; "Print room") and
// "bwletter" (Letter, Legal, Executive; "Front desk"). Programs reach it through environment().
// Needs Debian's cups-daemon package; when it is missing, `instance()` is null and
// `unavailableReason()` says why.
class CupsScheduler {
public:
    static CupsScheduler* instance();
    static QString unavailableReason();

    ~CupsScheduler();
    // What CUPS_SERVER names: the scheduler's loopback address and port.
    QString server() const;
    // The calling process's environment with the scheduler as the printing server.
    QProcessEnvironment environment() const;
    QString outputFolder() const;
    // The PDF files of the jobs that arrived, oldest first.
    QStringList jobFiles() const;
    // Waits until count jobs arrived in all (a minute at most); their files, oldest first.
    QStringList waitForJobs(int count) const;
    // The job attributes the scheduler handed to the queue with a job's file (job-N.pdf), by
    // name: copies, media, orientation-requested, ...
    QMap<QString, QString> jobOptions(const QString& jobFile) const;
    // The queue that printed a job's file.
    QString jobQueue(const QString& jobFile) const;
    // The requests the scheduler answered so far, of any client (-1 when it stopped answering).
    int requestCount() const;
    // Makes the scheduler the printing server of this process, also for the printing system's
    // client library when it was already in use.
    void useInThisProcess() const;

private:
    CupsScheduler() = default;
    bool start(QString* error);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> daemon_;
    int port_ = 0;
};

} // namespace bw::test
