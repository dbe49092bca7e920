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
// loopback port, stopped when the tests end. It has two queues: "bwtest", the default, whose
// jobs land in the output folder as job-N.pdf with job-N.args beside them (one line each:
// job id, user, title, copies, options), and "bwrefusing", which accepts no jobs. The default
// paper of "bwtest" is A4, so a job that names no paper shows as one on A4. Programs
// reach it through environment(). Needs Debian's cups-daemon package; when it is missing,
// `instance()` is null and `unavailableReason()` says why.
class CupsScheduler {
public:
    static CupsScheduler* instance();
    static QString unavailableReason();

    ~CupsScheduler();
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

private:
    CupsScheduler() = default;
    bool start(QString* error);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> daemon_;
    int port_ = 0;
};

} // namespace bw::test
