#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace bw::test {

// What a run of one of the project's programs printed and returned.
struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

// Runs a built program to its end (a hang fails the test) and collects its UTF-8 output.
inline ToolRun runTool(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment, int timeoutMs = 60000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(timeoutMs)) << program.toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

inline ToolRun runTool(const QString& program, const QStringList& arguments,
                       int timeoutMs = 60000) {
    return runTool(program, arguments, QProcessEnvironment::systemEnvironment(), timeoutMs);
}

// The bwreport tool of the build folder a test binary of tests/<area>/ runs from; empty when it
// is not built there.
inline QString bwreportPath() {
    const QString path =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../../src/app/bwreport/bwreport");
    return QFileInfo(path).isExecutable() ? QFileInfo(path).canonicalFilePath() : QString();
}

} // namespace bw::test
