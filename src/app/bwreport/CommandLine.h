#pragma once

#include <QByteArray>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <functional>

// The command-line contract shared by every command group of bwreport: exit codes, UTF-8
// output, option parsing and the group registry.
namespace bw::cli {

enum ExitCode { Done = 0, Failed = 1, WrongUsage = 2 };

// Results and information go to standard output, errors to standard error, always as UTF-8.
void printOut(const QString& text);
void printError(const QString& text);

// A group of commands ("script", "template", ...). run receives the arguments after the group
// name and returns the exit code.
struct CommandGroup {
    QString name;
    QString summary;
    std::function<int(const QStringList& arguments)> run;
};

// Runs the group with the arguments after its name. Running out of memory anywhere in a command
// ends it with the library's message and Failed, never by ending the process abnormally.
int runGroup(const CommandGroup& group, const QStringList& arguments);

// Runs the command named by the first argument with the arguments after it: no command shows
// the group's help as wrong usage, "--help" shows it as done, an unknown name is wrong usage.
using CommandRunner = std::function<int(const QString& command, const QStringList& arguments)>;
int runSubcommand(const QString& groupName, const QString& groupHelp, const QStringList& arguments,
                  const QList<std::pair<QStringList, CommandRunner>>& commands);

// How a script run comes by the drawing, dialog, form, report and rich-text classes. The script
// commands run in both executables of the tool; each one's main sets this before any command.
struct ScriptGuiAccess {
    // bwreport (the front) has stand-ins for those modules' names only: a program that names
    // one of them, or that does not compile there, runs again in bwreport-gui. runInGui does
    // that with the command line the front started with; it returns only when it fails, with
    // the exit code (the reason printed).
    std::function<int()> runInGui;
    // bwreport-gui makes its application a GUI application (fonts, images, printing) unless it
    // is one already. The script commands start with a core application; a run calls this once
    // it knows that its program draws. Nothing made under the core application may live on
    // through the call.
    std::function<void()> ensureGuiApplication;
};
void setScriptGuiAccess(ScriptGuiAccess access);
const ScriptGuiAccess& scriptGuiAccess();

// Adds a group; called from a static registrar in the group's source file.
bool registerGroup(const CommandGroup& group);
const QList<CommandGroup>& groups();

// One command's options and positional arguments. Options may come before or after the
// arguments, "--opt value" and "--opt=value" mean the same, and "--help" shows usage.
class CommandParser {
public:
    // usage: the text shown by --help, starting with the usage line.
    explicit CommandParser(QString usage);
    void addOption(const QCommandLineOption& option) { parser_.addOption(option); }
    // Parses the arguments; returns Proceed when the command should run, otherwise the exit
    // code to return right away (help shown, or wrong usage reported).
    static constexpr int Proceed = -1;
    int parse(const QStringList& arguments, int minPositional, int maxPositional);
    QString value(const QString& option) const { return parser_.value(option); }
    // Every value of an option given more than once.
    QStringList values(const QString& option) const { return parser_.values(option); }
    bool isSet(const QString& option) const { return parser_.isSet(option); }
    QStringList positional() const { return parser_.positionalArguments(); }

private:
    QString usage_;
    QCommandLineParser parser_;
};

} // namespace bw::cli
