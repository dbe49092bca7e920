#pragma once

#include "CommandLine.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace bw::platform {
class SqlDataset;
}
namespace bw::report {
class TbwkDBDataset;
class TbwkReport;
} // namespace bw::report

// The data options shared by the commands that run a report over a database:
// "--db DATABASE" and "--dataset NAME=SQL", repeatable.
namespace bw::cli {

void addDataOptions(CommandParser& parser);
// The usage lines of the two options.
QString dataOptionsUsage();
// Checks the options; an error message (with the usage) when they are wrong, else empty.
QString checkDataOptions(const CommandParser& parser);

// A data source of the command line with the query it reads. Destroy them after the report:
// the report's entries simply drop a source that goes.
struct BoundSource {
    std::unique_ptr<bw::platform::SqlDataset> query;
    std::unique_ptr<bw::report::TbwkDBDataset> own; // none when the template has that source
    bw::report::TbwkDBDataset* source = nullptr;
};

// The data sources of the --dataset options, made before the template loads so that its bands
// and pages find them by name. Throws bw::Exception when the database cannot be opened.
std::vector<BoundSource> makeDataSources(const CommandParser& parser);

// Binds the sources to the report's data-source entries of their names (a new entry when the
// report has none); a data-source object of the template with that name reads the query too.
void bindDataSources(bw::report::TbwkReport& report, std::vector<BoundSource>& sources);

// "--timeout SECONDS" of the commands that prepare a report.
void addTimeoutOption(CommandParser& parser);
// The option's seconds, 0 when it is not given; a bad value sets wrong (when it is empty).
double timeoutOption(const CommandParser& parser, QString& wrong);

// Fills the report's prepared pages from FILE: loads it when it is a prepared report (.bwp,
// plain or compressed), else loads the template, binds the sources and prepares the report.
// Returns false when the preparation was stopped (Terminated); throws bw::Exception with the
// load or preparation errors.
bool loadOrPrepare(bw::report::TbwkReport& report, const QString& fileName,
                   const CommandParser& parser, std::vector<BoundSource>& sources);

// The end of a command that prepares a report: prints each error on a line of its own and
// returns Failed, or prints "pages: COUNT" and returns Done.
int finishReportCommand(const QStringList& errors, int pageCount);

} // namespace bw::cli
