// bwreport: the front of the report library's command-line tool. It links Qt's core library
// only and runs the script commands itself; every other command, and a script whose program
// needs the drawing, dialog, form, report or rich-text classes, runs in bwreport-gui beside it
// (see CMakeLists.txt), which this process becomes with the same command line.

#include "CommandLine.h"
#include "GuiModuleStandIns.h"
#include "script/TktMessages.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

using namespace bw::cli;

namespace {

// The command line as the process started with it (the application object may take arguments
// out of argv).
std::vector<char*> commandLine;

// Becomes bwreport-gui with the command line this process started with; returns only when
// that fails, with the reason printed.
int runInGui() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path gui = self.parent_path() / "bwreport-gui";
    if (!error) {
        std::fflush(stdout);
        std::fflush(stderr);
        commandLine[0] = const_cast<char*>(gui.c_str());
        execv(gui.c_str(), commandLine.data());
    }
    const int reason = error ? error.value() : errno;
    printError(
        QStringLiteral("Cannot start %1: %2")
            .arg(QFile::decodeName(gui.c_str()), QString::fromLocal8Bit(std::strerror(reason))));
    return Failed;
}

} // namespace

int main(int argc, char* argv[]) {
    commandLine.assign(argv, argv + argc + 1);
    // Only the script commands run here.
    if (argc < 2 || std::strcmp(argv[1], "script") != 0)
        return runInGui();
    QCoreApplication app(argc, argv);
    setScriptGuiAccess({.runInGui = runInGui, .ensureGuiApplication = nullptr});
    RegisterGuiModuleStandIns();
    // The library's texts for the script engine's messages, as bwreport-gui has them from its
    // string resources.
    bw::script::useChineseMessages();
    const QStringList arguments = app.arguments().mid(1);
    for (const CommandGroup& group : groups())
        if (group.name == arguments.first())
            return runGroup(group, arguments.mid(1));
    return runInGui();
}
