// bwreport: the report library's command-line tool. Each command group lives in its own
// source file and registers itself (see CommandLine.h); this file only dispatches.

#include "CommandLine.h"
#include "platform/HeadlessRun.h"
#include "report/persist/Resources.h"

#include <QApplication>
#include <QGuiApplication>
#include <memory>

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
    // The designer is the one command that shows a window; every other one runs headless.
    const bool design = argc > 1 && qstrcmp(argv[1], "design") == 0;
    if (design && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        printError(QStringLiteral("The designer needs a display."));
        return Failed;
    }
    if (!design)
        bw::platform::PrepareHeadlessRun();
    std::unique_ptr<QGuiApplication> application =
        design ? std::make_unique<QApplication>(argc, argv)
               : std::make_unique<QGuiApplication>(argc, argv);
    QGuiApplication& app = *application;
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
