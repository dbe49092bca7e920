// bwreport template check|resave|draw: load a report template the way the designer does, report
// every collected load error, and show the object tree, save the tree again or draw a page.

#include "CommandLine.h"
#include "TemplateDrawCommand.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "core/TextFile.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkComponent.h"
#include "report/model/TbwkReport.h"
#include "report/model/TemplateInspection.h"
#include "report/persist/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <optional>

using namespace bw::cli;
using namespace bw::report;

namespace {

// The group's help, shown by runSubcommand; it covers all three commands, while each command's
// options come from commandHelp or, for draw, from its own usage text.
QString groupHelp() {
    return QStringLiteral(
        "Usage: bwreport template COMMAND FILE...\n\n"
        "Commands:\n"
        "  check FILE      Load the template; print the load errors on standard error, the\n"
        "                  object tree and the report's settings on standard output.\n"
        "  resave IN OUT   Load IN and save it to OUT in the current format (only when it\n"
        "                  loaded without errors, so nothing is lost).\n"
        "  draw FILE       Draw a page of the template, without data, into a PNG image.\n\n"
        "Each exits with 1 when loading collected errors. A protected template needs\n"
        "--password TEXT; without it the load fails with \"Invalid password\".\n"
        "\"bwreport template COMMAND --help\" shows the options of a command.");
}

// Only check and resave reach this function (runTemplateGroup routes draw elsewhere), so any
// command other than check gets the resave text.
QString commandHelp(const QString& command) {
    if (command == QLatin1String("check"))
        return QStringLiteral("Usage: bwreport template check FILE\n\n"
                              "Loads the template FILE, prints the collected load errors one per\n"
                              "line on standard error, then the object tree on standard output:\n"
                              "one line per object in document order, its class and name (the\n"
                              "root its class only), indented two blanks per level. After the\n"
                              "tree of a report come its settings, one \"name = value\" per line:\n"
                              "the options, the data-source entries, variables and styles.\n\n"
                              "Options:\n"
                              "  --password TEXT  The password of a protected template.\n"
                              "  -h, --help       Show this help.");
    return QStringLiteral("Usage: bwreport template resave IN OUT\n\n"
                          "Loads the template IN and writes it to OUT in the current format.\n"
                          "When loading collected errors, they are printed on standard error,\n"
                          "OUT is not written (what failed to load would be lost) and the exit\n"
                          "status is 1.\n\n"
                          "Options:\n"
                          "  --password TEXT  The password of a protected template.\n"
                          "  -h, --help       Show this help.");
}

// There is no prompt on the command line: the password comes from --password, and without it
// the prompt counts as cancelled.
class CommandLineWindows : public TbwkReportWindows {
public:
    explicit CommandLineWindows(std::optional<QString> password) : password_(std::move(password)) {}
    // The report argument is not looked at: every prompt during a run gets the same answer, either
    // the --password text or none.
    std::optional<QString> AskPassword(TbwkReport&) override { return password_; }

private:
    std::optional<QString> password_;
};

// Runs check or resave. It parses the options, installs the password source, loads FILE (or IN)
// and prints each collected load error, then either prints the tree and settings or writes OUT.
// Load errors are collected rather than thrown; a bw::Exception from reading or loading ends the
// run with Failed.
int runCommand(const QString& command, const QStringList& arguments) {
    const bool check = command == QLatin1String("check");
    CommandParser parser(commandHelp(command));
    parser.addOption(QCommandLineOption(QStringLiteral("password"),
                                        QStringLiteral("The password of a protected template."),
                                        QStringLiteral("TEXT")));
    // check takes exactly one file and resave exactly two (the minimum and maximum are equal). Any
    // result other than Proceed, such as after --help or a wrong count, is returned as the exit
    // code.
    const int parsed = parser.parse(arguments, check ? 1 : 2, check ? 1 : 2);
    if (parsed != CommandParser::Proceed)
        return parsed;
    const QStringList files = parser.positional();
    // Installed before the load, which is where a protected template asks for its password; a
    // --password given as an empty string still counts as given.
    SetReportWindows(std::make_unique<CommandLineWindows>(
        parser.isSet(QStringLiteral("password"))
            ? std::optional<QString>(parser.value(QStringLiteral("password")))
            : std::nullopt));
    try {
        const QByteArray bytes = bw::textfile::readAll(files.at(0));
        TbwkLoadedTemplate loaded = LoadTemplate(bytes, QFileInfo(files.at(0)).absoluteFilePath());
        const QStringList& errors = loaded.Errors;
        TbwkComponent* root = loaded.Root.get();
        // Errors go to standard error first, for every command, before any tree is printed or any
        // file is saved.
        for (const QString& error : errors)
            printError(error);

        if (check) {
            if (root)
                for (const QString& line : TemplateTreeLines(*root))
                    printOut(line);
            // Settings are printed only when the root is a TbwkReport; any other root class gets
            // its tree alone, and a null root prints nothing.
            if (auto* report = dynamic_cast<TbwkReport*>(root))
                for (const QString& line : ReportSettingLines(*report))
                    printOut(line);
        } else if (root && !errors.isEmpty()) {
            // What failed to load (an unknown class, a missing ancestor, a wrong password that
            // cleared the report) is missing from the tree: writing it would lose it.
            printError(QStringLiteral("\"%1\" was not written: the template did not load "
                                      "without errors.")
                           .arg(QDir::toNativeSeparators(files.at(1))));
        } else if (root) {
            // The lambda keeps a raw pointer to the root; loaded owns it and lives until the end
            // of the try block, past this call.
            bw::SaveFileAtomically(files.at(1),
                                   [root](QIODevice& out) { root->SaveToStream(out); });
        } else {
            // A load with no root and no collected error also reaches this branch; the exit status
            // below is then Failed as well.
            printError(QStringLiteral("Nothing could be loaded; \"%1\" was not written.")
                           .arg(QDir::toNativeSeparators(files.at(1))));
        }
        // Done needs both a root and no errors. A resave whose load collected one error writes
        // nothing and fails, and a check of a file that yields no root fails even when no error
        // was printed.
        return errors.isEmpty() && root ? Done : Failed;
    } catch (const bw::Exception& e) {
        printError(e.message());
        return Failed;
    }
}

int runTemplateGroup(const QStringList& arguments) {
    // check and resave share runCommand, which receives the command name; draw gets an adapter
    // that drops the name and hands the remaining arguments to runTemplateDraw.
    return runSubcommand(QStringLiteral("template"), groupHelp(), arguments,
                         {{{QStringLiteral("check"), QStringLiteral("resave")}, runCommand},
                          {{QStringLiteral("draw")}, [](const QString&, const QStringList& rest) {
                               return runTemplateDraw(rest);
                           }}});
}

// Initialising this namespace-scope constant registers the group during static initialization,
// before main starts.
const bool registered = registerGroup(
    {QStringLiteral("template"), QStringLiteral("Check report templates and save them again."),
     runTemplateGroup});

} // namespace
