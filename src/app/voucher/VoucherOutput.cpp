/*
 * Makes the voucher pages without a window and writes or prints them. withVoucherPages loads the
 * start state, opens the record table, sets up the named data source and report, prepares the
 * pages and passes them to a callback. renderVouchers and printVouchers supply those callbacks. A
 * RunStopRequest carrying the time limit is linked in through a command-line run object, and each
 * stop is reported with the stop's own message.
 */
#include "app/voucher/VoucherOutput.h"

#include "app/voucher/VoucherFiles.h"
#include "app/voucher/VoucherReport.h"
#include "app/voucher/VoucherTable.h"
#include "core/Error.h"
#include "core/RunStopRequest.h"
#include "platform/SqlDataset.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkCommandLineWindows.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkReport.h"
#include "report/output/ReportOutput.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/printing/TbwkPrinters.h"

#include <QDir>
#include <QScopeGuard>
#include <functional>

namespace bw::voucher {

namespace {

// Prepares the voucher pages and hands them to output; the report and its data source live
// only for the call.
int withVoucherPages(const QString& folder, double timeoutSeconds,
                     const std::function<void(report::TbwkPreviewPages&)>& output) {
    VoucherFiles files(folder);
    const VoucherFiles::StartState state = files.loadStartState();
    // A goods or settings error ends the run before the table or the template is touched.
    if (!state.goodsError.isEmpty())
        throw Exception(state.goodsError);
    VoucherTable table(QDir(folder).filePath(QStringLiteral("data.db")));
    table.open();
    report::RegisterReportEngine();
    // The source exists before the template loads: the template finds it by name.
    report::TbwkDBDataset source;
    source.SetName(QStringLiteral("bwkDBDataset1"));
    source.SetDataSet(&table.dataset());
    RunStopRequest stop(timeoutSeconds);
    // The run object holds the stop request and is told which report is running, so a stop can end
    // that report.
    report::TbwkCommandLineRun runWindows(stop);
    report::TbwkReport report;
    report.SetName(QStringLiteral("bwkReport1"));
    runWindows.SetRunningReport(&report);
    // The report is declared after the run object and is destroyed before it, so this guard clears
    // the link first while the report still exists.
    const auto noRunningReport =
        qScopeGuard([&runWindows] { runWindows.SetRunningReport(nullptr); });
    const QString error = loadVoucherTemplate(report, folder, state.fields.validity, state.goods);
    if (!error.isEmpty())
        throw Exception(error);
    // Preparing runs silently, so its errors end up in Errors() for the message below rather than
    // being shown.
    report.EngineOptions.NewSilentMode = report::simSilent;
    const bool prepared = report.PrepareReport();
    // Termination is checked before the prepared result, so a stopped run says why it stopped
    // instead of passing on the errors the stop left behind.
    if (report.Terminated())
        throw Exception(stop.message());
    if (!prepared)
        throw Exception(report.Errors().join(u'\n'));
    report::TbwkPreviewPages& pages = report::PreparedPages(report);
    try {
        output(pages);
    } catch (const Exception&) {
        // A stopped export or print ends with its own "cancelled"; say why it stopped.
        if (report.Terminated())
            throw Exception(stop.message());
        throw;
    }
    // A stop during output that threw nothing still fails the run, so no page count is printed for
    // a stopped run.
    if (report.Terminated())
        throw Exception(stop.message());
    // This is the count of all prepared pages, even when --pages prints only some of them.
    return pages.Count();
}

} // namespace

int renderVouchers(const QString& folder, const VoucherRenderTarget& target) {
    return withVoucherPages(folder, target.timeoutSeconds, [&](report::TbwkPreviewPages& pages) {
        // The command line lets exactly one target through: the PDF file if set, else the PNG
        // folder, else the preview file.
        if (!target.pdf.isEmpty())
            report::ExportPdfFile(pages, target.pdf);
        else if (!target.pngFolder.isEmpty())
            report::ExportPngFolder(pages, target.pngFolder, 96);
        else
            pages.SaveToFile(target.bwp);
    });
}

int printVouchers(const QString& folder, const VoucherPrintRequest& request) {
    // The printer is selected on the shared printers object, and the callback reads its name back,
    // so an empty request keeps whichever printer is current.
    report::TbwkPrinters& printers = report::TbwkPrinters::Instance();
    if (!request.printer.isEmpty())
        printers.SelectPrinter(request.printer);
    return withVoucherPages(folder, request.timeoutSeconds, [&](report::TbwkPreviewPages& pages) {
        report::TbwkReport& report = pages.Report();
        report::TbwkPrintOptions& options = report.PrintOptions;
        options.ShowDialog = false;
        options.Printer = printers.Printer().Name;
        options.PageNumbers = request.pages;
        options.Copies = request.copies;
        // Errors are cleared first, so a false Print result reports only the print's own errors; a
        // false result caused by a stop is left to withVoucherPages, which gives the stop message.
        report.ClearErrors();
        if (!pages.Print() && !report.Terminated())
            throw Exception(report.Errors().join(u'\n'));
    });
}

} // namespace bw::voucher
