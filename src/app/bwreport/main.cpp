// bwreport: the report library's command-line tool. Each command group lives in its own
// source file and registers itself (see CommandLine.h); this file only dispatches.

#include "CommandLine.h"
#include "platform/HeadlessRun.h"
#include "report/persist/Resources.h"

#include <QGuiApplication>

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
    bw::platform::PrepareHeadlessRun();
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
