// bwreport script tree|check|run: compile a script file to its syntax tree, report its first
// syntax error as "line:column: message", or compile and run it.

#include "CommandLine.h"

#include "core/Error.h"
#include "core/RunStopRequest.h"
#include "core/TextCodec.h"
#include "script/TktILParser.h"
#include "script/TktMessages.h"
#include "script/TktScript.h"
#include "script/coremodules/TktRTTIModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <cstdio>

using namespace bw::cli;

namespace {

// Implements the script command group. tree and check share runCommand, which reads the file,
// loads a dialect and builds a syntax tree; tree also prints that tree as XML. run compiles and
// runs the program with the standard modules. The dialect comes from --dialect, or else from the
// file's extension. When scriptGuiAccess offers a GUI hand-off, three kinds of program are handed
// to it instead of running here: one at a path that is not a regular file, one that fails to
// compile, and one that resolves any name from the graphics, forms, report, dialog or rich-text
// slots. With --timeout, a per-line hook stops the program once the stop request fires.
const QString dialectOption = QStringLiteral("dialect");

QString groupHelp() {
    return QStringLiteral("Usage: bwreport script COMMAND FILE [--dialect NAME]\n\n"
                          "Commands:\n"
                          "  tree   Print the syntax tree of the script as XML.\n"
                          "  check  Check the script's syntax; print \"line:column: message\" for "
                          "the first error.\n"
                          "  run    Compile and run the script; ShowMessage prints to standard "
                          "output.\n\n"
                          "\"bwreport script COMMAND --help\" shows the options of a command.");
}

QString commandHelp(const QString& command, const QString& what) {
    return QStringLiteral(
               "Usage: bwreport script %1 FILE [--dialect NAME]\n\n%2\n\n"
               "Options:\n"
               "  --dialect NAME  The script's dialect: ZuruzaRozuzo, V++Evevir, ZavedUvozid or\n"
               "                  JScript. Without it the file extension chooses (.pas, .cpp, "
               ".vb,\n"
               "                  .js; anything else ZuruzaRozuzo). A first line \"#language "
               "NAME\"\n"
               "                  overrides both.\n"
               "  -h, --help      Show this help.")
        .arg(command, what);
}

// The suffix is lowercased first, so "A.CPP" selects V++Evevir. An unknown or missing suffix falls
// back to ZuruzaRozuzo.
QString dialectForFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("cpp"))
        return QStringLiteral("V++Evevir");
    if (suffix == QLatin1String("vb"))
        return QStringLiteral("ZavedUvozid");
    if (suffix == QLatin1String("js"))
        return QStringLiteral("JScript");
    return QStringLiteral("ZuruzaRozuzo");
}

// Script files are UTF-8 or GBK; the engine reads code page 936.
QByteArray readScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw bw::FileError(QStringLiteral("Cannot open file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    // Bytes that are not valid UTF-8 are taken to be GBK already and pass through unchanged. Pure
    // ASCII is valid UTF-8, so it goes through the decode and re-encode path.
    if (bw::codec::isValidUtf8(bytes))
        return bw::codec::encode936(bw::codec::decodeFile(bytes));
    return bytes;
}

int runCommand(const QString& command, const QStringList& arguments) {
    // Any command other than tree is treated as check; runScriptGroup only routes tree and check
    // here.
    const bool tree = command == QLatin1String("tree");
    CommandParser parser(commandHelp(command, tree
                                                  ? QStringLiteral("Prints the syntax tree of "
                                                                   "the script as XML.")
                                                  : QStringLiteral("Checks the script's syntax "
                                                                   "and prints the first error.")));
    parser.addOption(
        QCommandLineOption(dialectOption, QStringLiteral("The script's dialect."), "NAME"));
    const int status = parser.parse(arguments, 1, 1);
    if (status != CommandParser::Proceed)
        return status;

    const QString path = parser.positional().first();
    const QString dialect =
        parser.isSet(dialectOption) ? parser.value(dialectOption) : dialectForFile(path);
    try {
        const QByteArray source = readScript(path);
        bw::script::TktCompileContext context;
        // Units are looked for first in the folder that holds the script.
        context.unitSearchPath = {QFileInfo(path).absolutePath(), QString()};
        bw::script::TktILParser scriptParser(context);
        scriptParser.loadDialect(dialect);
        // A syntax error prints the compile context's error and returns Failed. check prints
        // nothing on success and returns Done.
        if (!scriptParser.makeSyntaxTree(source)) {
            printError(context.error.toString());
            return Failed;
        }
        if (tree) {
            bw::script::TktXMLDocument out;
            out.autoIndent = true;
            out.root().assign(scriptParser.syntaxTree().root());
            QByteArray xml = out.saveToBytes();
            // The CRLF line ends of the saved XML become LF, and the bytes are decoded from code
            // page 936 before printing.
            xml.replace("\r\n", "\n");
            printOut(bw::codec::decode936(xml));
        }
        return Done;
    } catch (const bw::Exception& e) {
        printError(e.message());
        return Failed;
    }
}

int runProgramCommand(const QStringList& arguments) {
    CommandParser parser(commandHelp(
        QStringLiteral("run"),
        QStringLiteral("Compiles and runs the script. ShowMessage prints its argument and a line\n"
                       "feed. With --timeout SECONDS a run still going after that time is\n"
                       "stopped and the exit status is 1.")));
    parser.addOption(
        QCommandLineOption(dialectOption, QStringLiteral("The script's dialect."), "NAME"));
    parser.addOption(QCommandLineOption(QStringLiteral("timeout"),
                                        QStringLiteral("Stop the run after that many seconds."),
                                        QStringLiteral("SECONDS")));
    const int status = parser.parse(arguments, 1, 1);
    if (status != CommandParser::Proceed)
        return status;
    // Unlike render and print, a bad --timeout is reported here on its own with WrongUsage,
    // without the usage text.
    double timeout = 0;
    if (parser.isSet(QStringLiteral("timeout"))) {
        const std::optional<double> seconds =
            bw::RunStopRequest::parseSeconds(parser.value(QStringLiteral("timeout")));
        if (!seconds) {
            printError(QStringLiteral("The timeout must be a number of seconds above 0, not "
                                      "\"%1\".")
                           .arg(parser.value(QStringLiteral("timeout"))));
            return WrongUsage;
        }
        timeout = *seconds;
    }

    const QString path = parser.positional().first();
    const QString dialect =
        parser.isSet(dialectOption) ? parser.value(dialectOption) : dialectForFile(path);
    // A program that may run again in bwreport-gui must be there to read again: one from a pipe
    // or a device goes there unread.
    const ScriptGuiAccess& gui = scriptGuiAccess();
    // When a GUI hand-off exists and the path is not a regular file, the program is handed over
    // without being read here.
    if (gui.runInGui && !QFileInfo(path).isFile())
        return gui.runInGui();
    try {
        bw::script::TktScript script;
        script.text = readScript(path);
        script.syntaxType = dialect;
        script.unitSearchPath = {QFileInfo(path).absolutePath(), QString()};
        // The standard modules (the built-in library first); ShowMessage prints to standard
        // output.
        bw::script::addStandardModules(script);
        // A program that names nothing of the drawing, dialog or report classes runs under the
        // core application the command started with.
        using bw::script::TktModuleSlot;
        // The items registered in these five slots are collected so the name-resolution hook below
        // can tell whether the program uses any of them.
        const QSet<const bw::script::TktCustomVariable*> drawingItems =
            bw::script::standardModuleItems(
                script,
                {TktModuleSlot::Graphics, TktModuleSlot::FormsAndControls,
                 TktModuleSlot::ReportClasses, TktModuleSlot::Dialogs, TktModuleSlot::RichText});
        bool draws = false;
        // The hook only ever switches draws to true. It is removed right after compiling, so it is
        // not called once draws and drawingItems go out of scope.
        script.onNameResolved = [&](const bw::script::TktCustomVariable& item) {
            draws = draws || drawingItems.contains(&item);
        };
        const bool compiled = script.compileProgram();
        script.onNameResolved = nullptr;
        // With a GUI hand-off, both a drawing program and one that fails to compile go to the GUI,
        // so compile errors are reported there. Without a hand-off, compile errors are printed
        // below.
        if (gui.runInGui && (draws || !compiled))
            return gui.runInGui();
        if (!compiled) {
            printError(script.compileError().toString());
            return Failed;
        }
        // Without a hand-off, a drawing program still runs here, once the GUI application has been
        // ensured.
        if (draws) {
            Q_ASSERT(gui.ensureGuiApplication);
            gui.ensureGuiApplication();
        }
        // The time limit works through the engine's own stop: every statement and every pass of
        // a loop reports its line, and once a stop is requested every report stops the whole
        // program again (a procedure's activation clears its stop when it returns, so the one
        // that called it would run on). Without a limit no line is watched, which keeps
        // statements at full speed; Ctrl-C then ends the process as usual, as nothing is written.
        std::optional<bw::RunStopRequest> stop;
        if (timeout > 0) {
            stop.emplace(timeout);
            // The hook captures stop and script by reference; both live until runProgram returns.
            script.onRunLine = [&](bw::script::TktScript&, const QString&, const QByteArray&) {
                if (stop->requested())
                    script.stopProgram();
            };
        }
        // Standard output is flushed before any exception propagates, so the ShowMessage output
        // printed so far appears ahead of the error printed by the outer catch.
        try {
            script.runProgram();
        } catch (...) {
            std::fflush(stdout);
            throw;
        }
        std::fflush(stdout);
        // A stop that came from the time limit quotes the seconds exactly as typed; any other stop
        // source gives the plain message. Both return Failed.
        if (stop && stop->requested()) {
            printError(stop->timedOut() ? QStringLiteral("The run was stopped after %1 seconds.")
                                              .arg(parser.value(QStringLiteral("timeout")))
                                        : QStringLiteral("The run was stopped."));
            return Failed;
        }
        return Done;
    } catch (const bw::Exception& e) {
        printError(e.message());
        return Failed;
    } catch (const std::bad_alloc&) {
        // Output printed before memory ran out is flushed ahead of the error message, as on the
        // other error paths.
        std::fflush(stdout);
        printError(bw::OutOfMemoryText());
        return Failed;
    }
}

// tree and check go to runCommand together with the command name. run drops the name and passes
// only the remaining arguments.
int runScriptGroup(const QStringList& arguments) {
    return runSubcommand(QStringLiteral("script"), groupHelp(), arguments,
                         {{{QStringLiteral("tree"), QStringLiteral("check")}, runCommand},
                          {{QStringLiteral("run")}, [](const QString&, const QStringList& rest) {
                               return runProgramCommand(rest);
                           }}});
}

const bool registered = registerGroup(
    {QStringLiteral("script"), QStringLiteral("Check, show and run scripts."), runScriptGroup});

} // namespace
