// bwreport render: prepares a template over a database (or loads a prepared report) and writes
// the pages as a prepared-report file or as images.

#include "CommandLine.h"
#include "ReportDataOptions.h"

#include "core/Error.h"
#include "core/RunStopRequest.h"
#include "platform/SqlDataset.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkCommandLineWindows.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkReport.h"
#include "report/output/ReportOutput.h"
#include "report/pages/TbwkPreviewPages.h"

#include <QScopeGuard>
#include <cstdio>
#include <unistd.h>

using namespace bw::cli;
using namespace bw::report;

namespace {

// Implements the render command. It checks that exactly one output option is given and that --dpi,
// --file-cache and --timeout are valid. It then loads or prepares the report as print does and
// passes the prepared pages to the one writer that the output option selects. On a terminal,
// standard error carries a progress line that is rewritten in place and cleared when the function
// leaves. The run can be stopped through a RunStopRequest watched by TbwkCommandLineRun. A stopped
// or failed run records one error, and finishReportCommand turns the error list or page count into
// the exit status.
QString usage() {
    return QStringLiteral(
               "Usage: bwreport render FILE [--db DATABASE --dataset NAME=SQL ...]\n"
               "                        (--bwp OUT | --pdf OUT | --txt OUT | --xlsx OUT |\n"
               "                         --csv OUT | --html OUT | --png DIR [--dpi N])\n\n"
               "Prepares the report template FILE over the data sources given (or loads FILE\n"
               "when it is a prepared report, .bwp) and writes the prepared pages: as a\n"
               "prepared-report file OUT, as a PDF file OUT, as a text file OUT (dot-matrix\n"
               "reports only: each page's character grid, one line per cell row, pages\n"
               "separated by form feeds, UTF-8), as a spreadsheet (.xlsx: the text objects on\n"
               "the grid of their edges, all pages on one sheet), as comma-separated values\n"
               "(.csv: a line per row of text objects, UTF-8), as one web page (.html), or\n"
               "as one PNG image per page into the folder DIR (0001.png, 0002.png, ...). Prints "
               "\"pages: N\". Load, script and\n"
               "preparation errors go to standard error with the exit status 1, and nothing is\n"
               "written then. On a terminal a progress line shows the pages prepared. Ctrl-C,\n"
               "a termination signal or the time limit of --timeout stops the run with the\n"
               "exit status 1, and nothing is written (an existing OUT stays as it was).\n\n"
               "Options:\n") +
           dataOptionsUsage() +
           QStringLiteral(
               "  --bwp OUT           Write a prepared-report file.\n"
               "  --pdf OUT           Write a PDF file.\n"
               "  --txt OUT           Write a dot-matrix report's pages as text.\n"
               "  --xlsx OUT          Write a spreadsheet file.\n"
               "  --csv OUT           Write the texts as comma-separated values.\n"
               "  --html OUT          Write a web page.\n"
               "  --png DIR           Write PNG images into the folder DIR.\n"
               "  --dpi N             The resolution of the images (default 96).\n"
               "  --file-cache MB     Keep prepared pages in a temporary file beyond MB\n"
               "                      megabytes of memory (large reports).\n"
               "  --timeout SECONDS   Stop the run after that many seconds.\n"
               "  -h, --help          Show this help.");
}

int runRender(const QStringList& arguments) {
    CommandParser parser(usage());
    addDataOptions(parser);
    parser.addOption(
        {QStringLiteral("bwp"), QStringLiteral("A prepared-report file."), QStringLiteral("OUT")});
    parser.addOption(
        {QStringLiteral("png"), QStringLiteral("A folder of images."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("pdf"), QStringLiteral("A PDF file."), QStringLiteral("OUT")});
    parser.addOption(
        {QStringLiteral("txt"), QStringLiteral("A text file."), QStringLiteral("OUT")});
    parser.addOption(
        {QStringLiteral("xlsx"), QStringLiteral("A spreadsheet file."), QStringLiteral("OUT")});
    parser.addOption({QStringLiteral("csv"), QStringLiteral("A CSV file."), QStringLiteral("OUT")});
    parser.addOption(
        {QStringLiteral("html"), QStringLiteral("A web page."), QStringLiteral("OUT")});
    // --dpi has a default of 96, so value() yields a number text even when the option is absent.
    // Only --png uses it, but it is validated for every output.
    parser.addOption({QStringLiteral("dpi"), QStringLiteral("The resolution."), QStringLiteral("N"),
                      QStringLiteral("96")});
    parser.addOption(
        {QStringLiteral("file-cache"), QStringLiteral("The memory limit."), QStringLiteral("MB")});
    addTimeoutOption(parser);
    const int parsed = parser.parse(arguments, 1, 1);
    if (parsed != CommandParser::Proceed)
        return parsed;
    QString wrong = checkDataOptions(parser);
    const bool toBwp = parser.isSet(QStringLiteral("bwp"));
    const bool toPng = parser.isSet(QStringLiteral("png"));
    const bool toPdf = parser.isSet(QStringLiteral("pdf"));
    const bool toTxt = parser.isSet(QStringLiteral("txt"));
    const bool toXlsx = parser.isSet(QStringLiteral("xlsx"));
    const bool toCsv = parser.isSet(QStringLiteral("csv"));
    const bool toHtml = parser.isSet(QStringLiteral("html"));
    // The set output options are counted and anything but exactly one is rejected. No output
    // option gives 0, and --pdf together with --png gives 2.
    if (wrong.isEmpty() && int(toBwp) + int(toPng) + int(toPdf) + int(toTxt) + int(toXlsx) +
                                   int(toCsv) + int(toHtml) !=
                               1)
        wrong = QStringLiteral("Give one of --bwp, --pdf, --txt, --xlsx, --csv, --html and --png.");
    bool dpiOk = false;
    // The resolution must be a whole number from 1 to 2400, so "--dpi 0" or "--dpi 300dpi" fail
    // even when no PNG is written.
    const int dpi = parser.value(QStringLiteral("dpi")).toInt(&dpiOk);
    if (wrong.isEmpty() && (!dpiOk || dpi < 1 || dpi > 2400))
        wrong = QStringLiteral("--dpi takes a whole number from 1 to 2400.");
    bool cacheOk = true;
    // Without --file-cache the limit stays 0 and the cache is not switched on below. With it, any
    // whole number from 0 up is accepted as megabytes.
    const int memoryLimit = parser.isSet(QStringLiteral("file-cache"))
                                ? parser.value(QStringLiteral("file-cache")).toInt(&cacheOk)
                                : 0;
    if (wrong.isEmpty() && (!cacheOk || memoryLimit < 0))
        wrong = QStringLiteral("--file-cache takes a number of megabytes.");
    // timeoutOption is called last so that an earlier error keeps priority; it only fills wrong
    // when everything else passed.
    const double timeout = timeoutOption(parser, wrong);
    if (!wrong.isEmpty()) {
        printError(wrong + QStringLiteral("\n\n") + usage());
        return WrongUsage;
    }

    const QString fileName = parser.positional().at(0);
    // The engine is registered and the stop request built before the report is made, in the same
    // order as print. The run object watches the stop and is given the report next.
    RegisterReportEngine();
    bw::RunStopRequest stop(timeout);
    TbwkCommandLineRun runWindows(stop);

    std::vector<BoundSource> sources;
    auto report = std::make_unique<TbwkReport>();
    runWindows.SetRunningReport(report.get());
    report->EngineOptions.NewSilentMode = simSilent;
    // Only an explicit --file-cache turns the file cache on, with MaxMemSize set to the given
    // number, 0 included.
    if (parser.isSet(QStringLiteral("file-cache"))) {
        report->EngineOptions.UseFileCache = true;
        report->EngineOptions.MaxMemSize = memoryLimit;
    }
    // Progress is shown only when standard error is a terminal, so redirected or piped error
    // output gets no carriage-return lines.
    const bool terminal = isatty(STDERR_FILENO);
    if (terminal) {
        report->ShowProgress = true;
        // Each call rewrites the same line with a carriage return. While exporting, it shows the
        // page being exported; otherwise it shows the page reached and the DataLineThrough count
        // from the engine state. The trailing spaces cover what is left of a longer earlier line.
        report->OnProgress = [](TbwkReport& r, TbwkProgressType type, int page) {
            const int records = r.CalcContext().EngineState().DataLineThrough;
            std::fprintf(stderr,
                         type == ptExporting ? "\rexporting page %d   "
                                             : "\rpages %d, records %d   ",
                         page, records);
            std::fflush(stderr);
        };
    }
    // The guard runs when runRender leaves, by any path. On a terminal it returns to the line
    // start and erases to the end of the line (the ANSI sequence ESC [K), removing the progress
    // text.
    const auto endLine = qScopeGuard([terminal] {
        if (terminal) {
            std::fprintf(stderr, "\r\033[K");
            std::fflush(stderr);
        }
    });
    QStringList errors;
    int pageCount = 0;
    try {
        // The reference is taken before loading; loadOrPrepare fills these same pages, so Count
        // and the writers below see the prepared result.
        TbwkPreviewPages& pages = PreparedPages(*report);
        const bool prepared = loadOrPrepare(*report, fileName, parser, sources);
        // A stopped preparation or a Terminated report throws with the stop's message, so no
        // writer runs.
        if (!prepared || report->Terminated())
            throw bw::Exception(stop.message());
        pageCount = pages.Count();
        // Exactly one branch runs, because exactly one output option was checked above. --png
        // falls through to the last branch, the only writer that takes dpi.
        if (toBwp) {
            pages.SaveToFile(parser.value(QStringLiteral("bwp")));
        } else if (toPdf) {
            ExportPdfFile(pages, parser.value(QStringLiteral("pdf")));
        } else if (toTxt) {
            ExportTextFile(pages, parser.value(QStringLiteral("txt")));
        } else if (toXlsx) {
            ExportXlsxFile(pages, parser.value(QStringLiteral("xlsx")));
        } else if (toCsv) {
            ExportCsvFile(pages, parser.value(QStringLiteral("csv")));
        } else if (toHtml) {
            ExportHtmlFile(pages, parser.value(QStringLiteral("html")));
        } else {
            ExportPngFolder(pages, parser.value(QStringLiteral("png")), dpi);
        }
    } catch (const bw::Exception& e) {
        // A stopped export ends with its own "cancelled"; the command says why it stopped.
        errors << (report->Terminated() ? stop.message() : e.message());
    } catch (const std::bad_alloc&) {
        // Running out of memory anywhere in loading, preparing or writing becomes one error line
        // instead of ending the process.
        errors << bw::OutOfMemoryText();
    }
    // The report is detached from the run object before it is destroyed, because runWindows
    // outlives the report in this function.
    runWindows.SetRunningReport(nullptr);
    report.reset();
    return finishReportCommand(errors, pageCount);
}

// Registration runs during static initialization; the bool exists only to force the call.
const bool registered = registerGroup(
    {QStringLiteral("render"), QStringLiteral("Prepare a report and write its pages."), runRender});

} // namespace
