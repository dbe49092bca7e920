// bwreport: the report library's command-line tool. Each command group lives in its own
// source file and registers itself (see CommandLine.h); this file only dispatches.

#include "CommandLine.h"
#include "platform/HeadlessRun.h"
#include "report/persist/Resources.h"
#include "script/modules/ScriptModules.h"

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

// "script run" may show a script's forms: with a display it gets a widget application (and so
// the forms and controls); every other command draws without a window.
bool wantsWidgets(int argc, char* argv[]) {
    return argc >= 3 && qstrcmp(argv[1], "script") == 0 && qstrcmp(argv[2], "run") == 0 &&
           bw::platform::HasDisplay();
}

} // namespace

int main(int argc, char* argv[]) {
    // The designer is the one command that shows a window of its own; "script run" may show a
    // script's forms when there is a display; every other command runs headless.
    const bool design = argc > 1 && qstrcmp(argv[1], "design") == 0;
    if (design && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !bw::platform::HasDisplay()) {
        printError(QStringLiteral("The designer needs a display."));
        return Failed;
    }
    const bool widgets = design || wantsWidgets(argc, argv);
    if (!widgets)
        bw::platform::PrepareHeadlessRun();
    const std::unique_ptr<QGuiApplication> application =
        widgets ? std::make_unique<QApplication>(argc, argv)
                : std::make_unique<QGuiApplication>(argc, argv);
    QGuiApplication& app = *application;
    bw::script::RegisterGuiScriptModules();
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
