// bwreport: the report library's command-line tool. Each command group lives in its own
// source file and registers itself (see CommandLine.h); this file only dispatches.

#include "CommandLine.h"
#include "report/persist/Resources.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <unistd.h>

using namespace bw::cli;

namespace {

QString toolHelp() {
    QString text = QStringLiteral("Usage: bwreport GROUP COMMAND [ARGUMENTS] [OPTIONS]\n\n"
                                  "Command groups:\n");
    for (const CommandGroup& group : groups())
        text += QStringLiteral("  %1  %2\n").arg(group.name, -10).arg(group.summary);
    text += QStringLiteral("\n\"bwreport GROUP --help\" lists the commands of a group.");
    return text;
}

} // namespace

int main(int argc, char* argv[]) {
    // The tool draws (pages into images and files) but never shows a window: without a choice
    // of its own it needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's font and platform set-up want a private runtime folder and warn on standard error
    // when the session gives none; a tool's error output must hold only its own messages.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray folder =
            QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(uint(getuid()));
        if (QDir().mkpath(QString::fromLocal8Bit(folder)))
            QFile::setPermissions(QString::fromLocal8Bit(folder),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", folder);
    }
    QGuiApplication app(argc, argv);
    // The library's texts first, so every message the commands print is the library's own; the
    // script engine's messages follow them.
    bw::report::Resources().FeedScriptMessages();
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        printError(toolHelp());
        return WrongUsage;
    }
    const QString& first = arguments.first();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        printOut(toolHelp());
        return Done;
    }
    for (const CommandGroup& group : groups())
        if (group.name == first)
            return group.run(arguments.mid(1));
    printError(QStringLiteral("Unknown command group '%1'.\n\n").arg(first) + toolHelp());
    return WrongUsage;
}
