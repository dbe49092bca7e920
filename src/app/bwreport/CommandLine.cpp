/*
 * Implements the command-line plumbing shared by every command group: output as UTF-8, one message
 * per line, flushed at once; a group registry filled by static registrars in other source files;
 * dispatch of a group and of its subcommands; the process-wide script GUI access; and the option
 * parser each command builds. Every path that reports to the user, whether parse errors, unknown
 * commands or running out of memory, goes through printOut or printError. Each path ends with one
 * of the ExitCode values.
 */
#include "CommandLine.h"

#include "core/Error.h"

#include <cstdio>
#include <new>

namespace bw::cli {

namespace {

// A newline is added only when the text lacks one, so "a" and "a\n" both print as one line.
// Flushing after each write keeps stdout and stderr in the order they were written when both go to
// the same terminal or file.
void write(FILE* stream, const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (!bytes.endsWith('\n'))
        bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// A function-local static is built on first use, so registrars in other source files that run
// during static initialization find the list ready whatever order the files initialize in.
QList<CommandGroup>& registry() {
    static QList<CommandGroup> list;
    return list;
}

} // namespace

void printOut(const QString& text) {
    write(stdout, text);
}

void printError(const QString& text) {
    write(stderr, text);
}

int runGroup(const CommandGroup& group, const QStringList& arguments) {
    try {
        return group.run(arguments);
    } catch (const std::bad_alloc&) {
        // Standard output is flushed first so anything the command already printed appears before
        // the out-of-memory message.
        std::fflush(stdout);
        printError(bw::OutOfMemoryText());
        return Failed;
    }
}

int runSubcommand(const QString& groupName, const QString& groupHelp, const QStringList& arguments,
                  const QList<std::pair<QStringList, CommandRunner>>& commands) {
    if (arguments.isEmpty()) {
        printError(groupHelp);
        return WrongUsage;
    }
    const QString& command = arguments.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        printOut(groupHelp);
        return Done;
    }
    // The first entry whose names contain the command runs. It receives the command as typed, so
    // one runner can serve several aliases.
    for (const auto& [names, run] : commands)
        if (names.contains(command))
            return run(command, arguments.mid(1));
    printError(QStringLiteral("Unknown command '%1 %2'.\n\n").arg(groupName, command) + groupHelp);
    return WrongUsage;
}

bool registerGroup(const CommandGroup& group) {
    registry().append(group);
    return true;
}

const QList<CommandGroup>& groups() {
    return registry();
}

namespace {
// The same construct-on-first-use static as the registry, so setScriptGuiAccess from main and any
// later reader share one object.
ScriptGuiAccess& guiAccess() {
    static ScriptGuiAccess access;
    return access;
}
} // namespace

void setScriptGuiAccess(ScriptGuiAccess access) {
    guiAccess() = std::move(access);
}

const ScriptGuiAccess& scriptGuiAccess() {
    return guiAccess();
}

CommandParser::CommandParser(QString usage) : usage_(std::move(usage)) {
    // Single-dash words parse as long options, so "-db" means "--db" rather than the letters d and
    // b.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser_.addOption(QCommandLineOption(QStringList{"h", "help"}, "Show this help."));
}

int CommandParser::parse(const QStringList& arguments, int minPositional, int maxPositional) {
    // QCommandLineParser takes the first element as the program name, so one is prepended; without
    // it the first real argument would be swallowed.
    if (!parser_.parse(QStringList{QStringLiteral("bwreport")} + arguments)) {
        printError(parser_.errorText() + QStringLiteral("\n\n") + usage_);
        return WrongUsage;
    }
    if (parser_.isSet(QStringLiteral("help"))) {
        printOut(usage_);
        return Done;
    }
    const qsizetype count = parser_.positionalArguments().size();
    // For calc (2, 2), one argument gives "Missing argument." and three give "Too many arguments."
    if (count < minPositional || count > maxPositional) {
        printError((count < minPositional ? QStringLiteral("Missing argument.")
                                          : QStringLiteral("Too many arguments.")) +
                   QStringLiteral("\n\n") + usage_);
        return WrongUsage;
    }
    return Proceed;
}

} // namespace bw::cli
