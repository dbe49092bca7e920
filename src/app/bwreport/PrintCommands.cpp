// bwreport printers and bwreport print: the system's printers, and printing a template over a
// database (or a prepared report) through one of them.

#include "CommandLine.h"
#include "ReportDataOptions.h"

#include "core/Error.h"
#include "core/RunStopRequest.h"
#include "platform/SqlDataset.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkCommandLineWindows.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/printing/TbwkPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QScopeGuard>
#include <new>

using namespace bw::cli;
using namespace bw::report;

namespace {

// Implements two commands that register themselves during static initialization. printers lists
// the entries of the TbwkPrinters singleton. print parses and checks its options, loads or
// prepares the report through loadOrPrepare, copies the options into the report's PrintOptions and
// prints the prepared pages. Any option error returns WrongUsage with the usage text before report
// work starts. The print run feeds a RunStopRequest into a TbwkCommandLineRun that has the report
// attached, and a stopped run shows up as report->Terminated(). All load, preparation and print
// errors are collected into one list, which finishReportCommand prints.
int runPrinters(const QStringList& arguments) {
    CommandParser parser(QStringLiteral(
        "Usage: bwreport printers\n\n"
        "Lists the printers of the system, the default one marked with \"(default)\". A system\n"
        "without printers lists its virtual printer, which measures but prints nothing.\n\n"
        "Options:\n"
        "  -h, --help  Show this help."));
    // The command takes no positional arguments. Any parse result other than Proceed, such as help
    // having been shown or a wrong argument, is returned as the exit status.
    const int parsed = parser.parse(arguments, 0, 0);
    if (parsed != CommandParser::Proceed)
        return parsed;
    TbwkPrinters& printers = TbwkPrinters::Instance();
    // Only the entry whose index equals ActiveIndex gets the " (default)" suffix, so at most one
    // line carries it.
    for (int i = 0; i < printers.Count(); ++i) {
        const TbwkCustomPrinter* printer = printers.Items(i);
        printOut(printer->Name +
                 (i == printers.ActiveIndex() ? QStringLiteral(" (default)") : QString()));
    }
    return Done;
}

QString printUsage() {
    return QStringLiteral(
               "Usage: bwreport print FILE [--db DATABASE --dataset NAME=SQL ...] [OPTIONS]\n\n"
               "Prepares the report template FILE over the data sources given (or loads FILE\n"
               "when it is a prepared report, .bwp) and prints it. Prints \"pages: N\" and the\n"
               "sheets printed. A printer that does not exist, a system without printers or a\n"
               "job the printer refuses is an error with the exit status 1.\n\n"
               "Options:\n") +
           dataOptionsUsage() +
           QStringLiteral(
               "  --printer NAME      The printer (default: the system's default printer).\n"
               "  --pages TEXT        The pages, as 1,3,5-12 (default: all).\n"
               "  --copies N          Copies, 1 to 999.\n"
               "  --collate           Print the whole report once per copy.\n"
               "  --reverse           Print the last page first.\n"
               "  --odd, --even       Only the odd or the even pages.\n"
               "  --mode MODE         default, split, join or scale.\n"
               "  --sheet PAPER       The sheet of split, join and scale: a paper code (9)\n"
               "                      or name (A4).\n"
               "  --output FILE       Print into FILE instead of the printer.\n"
               "  --timeout SECONDS   Stop the run after that many seconds; Ctrl-C stops it\n"
               "                      too. A stopped run prints nothing.\n"
               "  -h, --help          Show this help.");
}

// A paper code or name; 0 when it names no paper.
int paperCode(const QString& text) {
    // A numeric text is taken as a paper code as it stands. It must be positive and either 256 or
    // a code that QPageSize maps to a known size. For example, "9" returns 9 (A4), while "0" or
    // "-3" return 0.
    bool numeric = false;
    const int code = text.toInt(&numeric);
    if (numeric)
        return code > 0 && (code == 256 || QPageSize::id(code) != QPageSize::Custom) ? code : 0;
    // A non-numeric text is matched case-insensitively against each size's display name and key,
    // up to but excluding LastPageSize. The Windows paper code of the first match is returned, so
    // "a4" yields the same code as "9".
    for (int id = 0; id < QPageSize::LastPageSize; ++id) {
        const auto pageId = QPageSize::PageSizeId(id);
        if (QPageSize::name(pageId).compare(text, Qt::CaseInsensitive) == 0 ||
            QPageSize::key(pageId).compare(text, Qt::CaseInsensitive) == 0)
            return QPageSize::windowsId(pageId);
    }
    // A text that matches no size gives 0, which runPrint reports as a wrong --sheet.
    return 0;
}

int runPrint(const QStringList& arguments) {
    CommandParser parser(printUsage());
    addDataOptions(parser);
    // These six options each take one value, with the option name doubling as its description. The
    // four options below are flags with no value.
    for (const char* name : {"printer", "pages", "copies", "mode", "sheet", "output"})
        parser.addOption(
            {QString::fromLatin1(name), QString::fromLatin1(name), QStringLiteral("VALUE")});
    for (const char* name : {"collate", "reverse", "odd", "even"})
        parser.addOption({QString::fromLatin1(name), QString::fromLatin1(name)});
    addTimeoutOption(parser);
    const int parsed = parser.parse(arguments, 1, 1);
    if (parsed != CommandParser::Proceed)
        return parsed;
    // The checks run in order and each one only runs while wrong is still empty, so wrong ends up
    // holding the first problem found. timeoutOption also leaves an earlier message in place.
    QString wrong = checkDataOptions(parser);
    const double timeout = timeoutOption(parser, wrong);
    bool copiesOk = true;
    // Without --copies the count is 1. With it, a value that is not a number clears copiesOk, so
    // "--copies x" and "--copies 0" both fail the range check below.
    const int copies = parser.isSet(QStringLiteral("copies"))
                           ? parser.value(QStringLiteral("copies")).toInt(&copiesOk)
                           : 1;
    if (wrong.isEmpty() && (!copiesOk || copies < 1 || copies > 999))
        wrong = QStringLiteral("--copies takes a number from 1 to 999.");
    if (wrong.isEmpty() && parser.isSet(QStringLiteral("odd")) &&
        parser.isSet(QStringLiteral("even")))
        wrong = QStringLiteral("Give --odd or --even, not both.");
    const QString modeText = parser.value(QStringLiteral("mode"));
    // The index of the mode text in this list is cast to TbwkPrintMode further down. An absent
    // --mode gives an empty text, whose index -1 is clamped to 0.
    const QStringList modes{"default", "split", "join", "scale"};
    if (wrong.isEmpty() && !modeText.isEmpty() && !modes.contains(modeText))
        wrong = QStringLiteral("--mode takes default, split, join or scale.");
    int sheet = 0;
    if (wrong.isEmpty() && parser.isSet(QStringLiteral("sheet"))) {
        sheet = paperCode(parser.value(QStringLiteral("sheet")));
        if (sheet == 0)
            wrong = QStringLiteral("--sheet names no paper size: '%1'.")
                        .arg(parser.value(QStringLiteral("sheet")));
    }
    if (!wrong.isEmpty()) {
        printError(wrong + QStringLiteral("\n\n") + printUsage());
        return WrongUsage;
    }

    // The engine is registered and the stop request is built before the report exists. The stop
    // request gets 0 when no --timeout was given, and the run object that the report is attached
    // to next watches it.
    RegisterReportEngine();
    bw::RunStopRequest stop(timeout);
    TbwkCommandLineRun runWindows(stop);
    std::vector<BoundSource> sources;
    auto report = std::make_unique<TbwkReport>();
    runWindows.SetRunningReport(report.get());
    report->EngineOptions.NewSilentMode = simSilent;
    QStringList errors;
    int pageCount = 0;
    try {
        TbwkPrinters& printers = TbwkPrinters::Instance();
        // Without --printer the singleton's current selection stays in place. Either way, its name
        // is copied into the print options below.
        if (parser.isSet(QStringLiteral("printer")))
            printers.SelectPrinter(parser.value(QStringLiteral("printer")));
        // The reference is taken before loading. loadOrPrepare fills these same pages, so Count
        // and Print below see the prepared result.
        TbwkPreviewPages& pages = PreparedPages(*report);
        // A stopped preparation (false) or a Terminated report throws with the stop's message.
        // Control then goes to the catch below and Print is never reached.
        if (!loadOrPrepare(*report, parser.positional().at(0), parser, sources) ||
            report->Terminated())
            throw bw::Exception(stop.message());
        pageCount = pages.Count();
        TbwkPrintOptions& options = report->PrintOptions;
        // The printer is named explicitly, so the options carry the selection made above rather
        // than asking through a dialog.
        options.ShowDialog = false;
        options.Printer = printers.Printer().Name;
        options.PageNumbers = parser.value(QStringLiteral("pages"));
        options.Copies = copies;
        options.Collate = parser.isSet(QStringLiteral("collate"));
        options.Reverse = parser.isSet(QStringLiteral("reverse"));
        options.PrintPages = parser.isSet(QStringLiteral("odd"))    ? ppOdd
                             : parser.isSet(QStringLiteral("even")) ? ppEven
                                                                    : ppAll;
        options.PrintMode = TbwkPrintMode(std::max(0, int(modes.indexOf(modeText))));
        // Without --sheet the sheet code 9 is used. With it, the code checked by paperCode is
        // used, which is never 0 at this point.
        options.PrintOnSheet = sheet != 0 ? sheet : 9;
        options.OutputFile = parser.value(QStringLiteral("output"));
        // Errors from loading and preparation are cleared first, so a failed Print reports only
        // its own errors, joined one per line.
        report->ClearErrors();
        if (!pages.Print() || report->Terminated())
            throw bw::Exception(report->Terminated() ? stop.message()
                                                     : report->Errors().join(u'\n'));
    } catch (const bw::Exception& e) {
        // When the report is Terminated, the stop's message replaces whatever was thrown, so the
        // command states why the run stopped.
        errors << (report->Terminated() ? stop.message() : e.message());
    } catch (const std::bad_alloc&) {
        errors << bw::OutOfMemoryText();
    }
    // The report is detached from the run object before it is destroyed, because runWindows lives
    // until the end of the function, longer than the report.
    runWindows.SetRunningReport(nullptr);
    report.reset();
    return finishReportCommand(errors, pageCount);
}

// Both registrations run during static initialization; the bools exist only to force the calls.
const bool printersRegistered = registerGroup(
    {QStringLiteral("printers"), QStringLiteral("List the system's printers."), runPrinters});
const bool printRegistered = registerGroup(
    {QStringLiteral("print"), QStringLiteral("Prepare a report and print it."), runPrint});

} // namespace
