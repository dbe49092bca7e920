// bwreport preview: the preview window on a template prepared over a database, or on a prepared
// report; what opening a .bwp file from a file manager runs.
#include "CommandLine.h"
#include "ReportDataOptions.h"
#include "WindowedCommand.h"

#include "core/Error.h"
#include "platform/SqlDataset.h"
#include "platform/UiServices.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"

#include <QDir>
#include <memory>
#include <new>

using namespace bw::cli;
using namespace bw::report;

namespace {

QString usage() {
    return QStringLiteral(
               "Usage: bwreport preview FILE [--db DATABASE --dataset NAME=SQL ...]\n\n"
               "Opens the preview window on FILE: a report template is prepared first over the\n"
               "data sources given, as render does, a prepared report (.bwp) is shown as it is.\n"
               "Prints \"pages: N\" when the window opens and returns when it closes; load,\n"
               "script and preparation errors go to standard error and into a message box,\n"
               "with the exit status 1. Needs a display.\n\n"
               "Options:\n") +
           dataOptionsUsage() + QStringLiteral("  -h, --help          Show this help.");
}

int runPreview(const QStringList& arguments) {
    CommandParser parser(usage());
    addDataOptions(parser);
    if (const int status = parser.parse(arguments, 1, 1); status != CommandParser::Proceed)
        return status;
    if (const QString wrong = checkDataOptions(parser); !wrong.isEmpty()) {
        printError(wrong + QStringLiteral("\n\n") + usage());
        return WrongUsage;
    }
    if (!startWindowedCommand(QStringLiteral("The preview needs a display.")))
        return Failed;

    const QString file = parser.positional().first();
    std::vector<BoundSource> sources;
    auto report = std::make_unique<TbwkReport>();
    report->EngineOptions.NewSilentMode = simSilent;
    QString error;
    try {
        if (!loadOrPrepare(*report, file, parser, sources))
            error = QStringLiteral("Stopped.");
    } catch (const bw::Exception& e) {
        error = e.message();
    } catch (const std::bad_alloc&) {
        error = bw::OutOfMemoryText();
    }
    if (!error.isEmpty()) {
        // Named, as the window may have been opened from a file manager.
        error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), error);
        printError(error);
        bw::platform::ui().showError(error);
        return Failed;
    }
    printOut(QStringLiteral("pages: %1").arg(PreparedPages(*report).Count()));
    // The window stays until it is closed, whatever the template's own preview options say;
    // its messages show as message boxes from now on.
    report->PreviewOptions.Modal = true;
    report->EngineOptions.NewSilentMode = simMessageBoxes;
    report->ShowPreparedReport();
    report.reset();
    return Done;
}

const bool registered =
    registerGroup({QStringLiteral("preview"),
                   QStringLiteral("Show a report in the preview window."), runPreview});

} // namespace
