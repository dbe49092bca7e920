// bwreport-gui: the report library's command-line tool with every command group and every script
// module (bwreport, the front, hands it what it cannot run itself). Each command group lives in
// its own source file and registers itself (see CommandLine.h); this file only dispatches.

#include "CommandLine.h"
#include "platform/HeadlessRun.h"
#include "platform/QtTranslations.h"
#include "report/model/ReportScriptModule.h"
#include "report/persist/Resources.h"
#include "script/guimodules/ScriptModules.h"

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

// The application object a command starts with. The script commands start with a core
// application, which spares them the GUI's set-up and its tear-down (which loads the whole font
// configuration); a run whose program uses the drawing or report classes makes it a GUI
// application before it runs (ensureGuiApplication). With a display "script run" gets a widget
// application at once, and so the forms and controls; every other command draws without a
// window.
enum class ApplicationKind { Core, Gui, Widgets };

// What a command that shows a window of its own says when there is no display; none for the
// other commands and for any command's --help.
const char* displayNeededBy(int argc, char* argv[]) {
    if (argc < 2)
        return nullptr;
    for (int i = 2; i < argc; ++i)
        if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0)
            return nullptr;
    if (qstrcmp(argv[1], "design") == 0)
        return "The designer needs a display.";
    if (qstrcmp(argv[1], "preview") == 0)
        return "The preview needs a display.";
    return nullptr;
}

ApplicationKind applicationKind(int argc, char* argv[]) {
    const auto is = [&](int i, const char* word) {
        return argc > i && qstrcmp(argv[i], word) == 0;
    };
    if (displayNeededBy(argc, argv))
        return ApplicationKind::Widgets;
    if (is(1, "script") && is(2, "run") && bw::platform::HasDisplay())
        return ApplicationKind::Widgets;
    if (is(1, "script"))
        return ApplicationKind::Core;
    return ApplicationKind::Gui;
}

std::unique_ptr<QCoreApplication> makeApplication(ApplicationKind kind, int& argc, char* argv[]) {
    switch (kind) {
    case ApplicationKind::Core:
        return std::make_unique<QCoreApplication>(argc, argv);
    case ApplicationKind::Gui:
        return std::make_unique<QGuiApplication>(argc, argv);
    case ApplicationKind::Widgets:
        return std::make_unique<QApplication>(argc, argv);
    }
    Q_UNREACHABLE();
}

int* applicationArgc = nullptr;
char** applicationArgv = nullptr;
std::unique_ptr<QCoreApplication>* application = nullptr;

} // namespace

namespace {

void ensureGuiApplication() {
    Q_ASSERT(application && *application);
    if (qobject_cast<QGuiApplication*>(application->get()))
        return;
    application->reset();
    *application = std::make_unique<QGuiApplication>(*applicationArgc, applicationArgv);
}

} // namespace

int main(int argc, char* argv[]) {
    // The designer and the preview show windows of their own; "script run" may show a script's
    // forms when there is a display; every other command runs headless.
    const char* needsDisplay = displayNeededBy(argc, argv);
    if (needsDisplay && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !bw::platform::HasDisplay()) {
        printError(QString::fromLatin1(needsDisplay));
        return Failed;
    }
    const ApplicationKind kind = applicationKind(argc, argv);
    if (kind != ApplicationKind::Widgets)
        bw::platform::PrepareHeadlessRun();
    std::unique_ptr<QCoreApplication> app = makeApplication(kind, argc, argv);
    if (kind == ApplicationKind::Widgets)
        bw::platform::InstallQtTranslations();
    applicationArgc = &argc;
    applicationArgv = argv;
    application = &app;
    setScriptGuiAccess({.runInGui = nullptr, .ensureGuiApplication = ensureGuiApplication});
    bw::script::RegisterGuiScriptModules();
    bw::report::RegisterReportScriptModule();
    // The library's texts first, so every message the commands print is the library's own; the
    // script engine's messages follow them.
    bw::report::Resources().FeedScriptMessages();
    const QStringList arguments = app->arguments().mid(1);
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
            return runGroup(group, arguments.mid(1));
    printError(QStringLiteral("Unknown command group '%1'.\n\n").arg(first) + toolHelp());
    return WrongUsage;
}
