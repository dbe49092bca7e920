// bwreport calc: evaluate an expression in a report the way the report's objects do — after
// loading the template, binding data sources over a database and preparing the report's script.

#include "CommandLine.h"
#include "ReportDataOptions.h"

#include "core/Component.h"
#include "core/Error.h"
#include "platform/SqlDataset.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkReport.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <vector>

using namespace bw::cli;
using namespace bw::report;

namespace {

const char* usage =
    "Usage: bwreport calc TEMPLATE EXPRESSION [--db DATABASE --dataset NAME=SQL ...]\n\n"
    "Loads the report template, creates the data source NAME over the query SQL for every\n"
    "--dataset and binds it to the report's data-source entry of that name (adding one when\n"
    "the report has none), opens each at its first record, prepares the report's script\n"
    "(compiles it and runs its main block) and prints the value of EXPRESSION.\n\n"
    "EXPRESSION is what a text object holds between its brackets: a field\n"
    "(bwkDBDataset1.\"单位名称\"), a system or report variable (Page#, Total), or an\n"
    "expression in the report's script language (<bwkDBDataset1.\"Qty\"> * 2).\n"
    "Errors go to standard error with the exit status 1; a template with load errors is not\n"
    "evaluated.\n\n"
    "Options:\n"
    "  --db DATABASE       An SQLite file or a Qt Sql connection string such as\n"
    "                      \"driver=QPSQL;host=127.0.0.1;database=NAME;user=USER\".\n"
    "  --dataset NAME=SQL  A data source NAME reading the query SQL; may repeat.\n"
    "  -h, --help          Show this help.";

// The command line has no password prompt: a protected template fails to load.
class NoWindows : public TbwkReportWindows {};

// The string form of a result.
QString resultText(const bw::ScriptValue& value) {
    if (value.isNull() || value.isEmpty())
        return QString();
    return value.toWideString();
}

int runCalc(const QStringList& arguments) {
    CommandParser parser(QString::fromUtf8(usage));
    addDataOptions(parser);
    const int parsed = parser.parse(arguments, 2, 2);
    if (parsed != CommandParser::Proceed)
        return parsed;
    if (const QString wrong = checkDataOptions(parser); !wrong.isEmpty()) {
        printError(wrong + QStringLiteral("\n\n") + QString::fromUtf8(usage));
        return WrongUsage;
    }

    const QString templatePath = parser.positional().at(0);
    const QString expression = parser.positional().at(1);
    SetReportWindows(std::make_unique<NoWindows>());
    // The sources outlive the report, whose entries then simply drop them.
    std::vector<BoundSource> sources;
    auto report = std::make_unique<TbwkReport>();
    QStringList errors;
    int status = Done;
    try {
        if (!QFileInfo(templatePath).isFile())
            throw bw::FileError(QStringLiteral("Cannot open file \"%1\".")
                                    .arg(QDir::toNativeSeparators(templatePath)));
        // Load errors are printed here, not shown through the message box.
        report->EngineOptions.NewSilentMode = simSilent;
        sources = makeDataSources(parser);
        report->LoadFromFile(templatePath, true);
        // A template that did not load completely is not evaluated: its values could mislead.
        if (!report->Errors().isEmpty()) {
            for (const QString& error : report->Errors())
                printError(error);
            return Failed;
        }

        bindDataSources(*report, sources);
        // Expressions read the first record of each source.
        for (BoundSource& bound : sources) {
            bound.source->SetServedReport(report.get());
            bound.source->BeginRun();
            bound.source->Open();
            bound.source->First();
        }

        if (!report->PrepareScript())
            throw bw::Exception(report->CalcContext().ScriptError());
        report->CalcContext().RunMainBlock();
        const QString result = resultText(report->Calc(expression));
        std::fflush(stdout); // what the script printed comes first
        printOut(result);
    } catch (const bw::Exception& e) {
        std::fflush(stdout);
        errors << e.message();
        status = Failed;
    } catch (const std::bad_alloc&) {
        errors << bw::OutOfMemoryText();
        status = Failed;
    }
    // Errors the evaluation collected without raising (an unknown field, Get of an unknown
    // name), after the ones already listed.
    for (const QString& error : report->Errors())
        if (!errors.contains(error))
            errors << error;
    for (const QString& error : errors)
        printError(error);
    report.reset();
    return errors.isEmpty() ? status : Failed;
}

const bool registered =
    registerGroup({QStringLiteral("calc"),
                   QStringLiteral("Evaluate an expression in a report over a database."), runCalc});

} // namespace
