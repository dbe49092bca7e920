// bwreport design: the report designer on a template, as a program of its own.
#include "CommandLine.h"
#include "ReportDataOptions.h"
#include "WindowedCommand.h"

#include "designer/TbwkDesigner.h"
#include "platform/SqlDataset.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkReport.h"

#include <QFileInfo>
#include <memory>

using namespace bw::cli;
using namespace bw::report;

namespace {

// The text ends at "Options:" because the constructor below appends the data options' own lines to
// it.
const char* usage =
    "Usage: bwreport design [FILE] [--db DATABASE --dataset NAME=SQL ...]\n\n"
    "Opens the report designer on the template FILE (a new report when FILE is not given; a\n"
    "FILE that does not exist yet is where Save writes the new report). The designer saves\n"
    "the template itself, atomically. Data sources given with --dataset are offered to the\n"
    "report by their names, as a program's data sources are. Needs a display.\n\n"
    "Options:\n";

int runDesign(const QStringList& arguments) {
    CommandParser parser(QString::fromUtf8(usage) + dataOptionsUsage());
    addDataOptions(parser);
    // FILE is optional: zero arguments opens a new report, and one names the template.
    if (const int status = parser.parse(arguments, 0, 1); status != CommandParser::Proceed)
        return status;
    if (const QString wrong = checkDataOptions(parser); !wrong.isEmpty()) {
        printError(wrong + QStringLiteral("\n\n") + QString::fromUtf8(usage));
        return WrongUsage;
    }
    // A database alone gives the report nothing to read: it needs a named query.
    if (parser.isSet(QStringLiteral("db")) && parser.values(QStringLiteral("dataset")).isEmpty()) {
        printError(QStringLiteral(
            "--db gives the report no data by itself: name a data source with --dataset "
            "NAME=SQL, for example --dataset Goods=\"SELECT * FROM goods\"; the report and "
            "its data tree know it as Goods."));
        return WrongUsage;
    }
    // The argument checks come first, so wrong usage is reported even where there is no display.
    if (!startWindowedCommand(QStringLiteral("The designer needs a display.")))
        return Failed;

    // The sources and the designer are declared before the report, so they are destroyed after it.
    std::vector<BoundSource> sources;
    auto designer = std::make_unique<bw::designer::TbwkDesigner>();
    auto report = std::make_unique<TbwkReport>();
    try {
        sources = makeDataSources(parser);
        if (!parser.positional().isEmpty()) {
            const QString file = parser.positional().first();
            // A missing file is not loaded, but its name is still set, so Save writes the new
            // report there.
            if (QFileInfo(file).exists())
                report->LoadFromFile(file, true);
            report->FileName = file;
        }
        bindDataSources(*report, sources);
    } catch (const bw::Exception& e) {
        printError(e.message());
        return Failed;
    }
    report->DesignReport(true, false);
    // The report is released explicitly, while the designer and the data sources it was bound to
    // still exist.
    report.reset();
    return Done;
}

const bool registered =
    registerGroup({QStringLiteral("design"),
                   QStringLiteral("Open the report designer on a template."), runDesign});

} // namespace
