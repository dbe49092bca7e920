/*
 * Implements the helpers shared by the report commands: the data and timeout options, loading, and
 * the final status. A command adds the options, then checks them. loadOrPrepare then either loads
 * a prepared report straight into the report's pages, or makes one SQL-backed data source per
 * --dataset, loads the template, binds the sources by name and prepares it. The BoundSource vector
 * owns the queries and any source objects made here, and bindDataSources may redirect a source to
 * an object of the template.
 */
#include "ReportDataOptions.h"

#include "core/Error.h"
#include "core/RunStopRequest.h"
#include "platform/SqlDataset.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkDataSetItems.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace bw::report;

namespace bw::cli {

void addDataOptions(CommandParser& parser) {
    parser.addOption(QCommandLineOption(QStringLiteral("db"), QStringLiteral("The database."),
                                        QStringLiteral("DATABASE")));
    parser.addOption(QCommandLineOption(QStringLiteral("dataset"),
                                        QStringLiteral("A data source over a query."),
                                        QStringLiteral("NAME=SQL")));
}

QString dataOptionsUsage() {
    return QStringLiteral(
        "  --db DATABASE       An SQLite file or a Qt Sql connection string such as\n"
        "                      \"driver=QPSQL;host=127.0.0.1;database=NAME;user=USER\".\n"
        "  --dataset NAME=SQL  A data source NAME reading the query SQL; may repeat.\n");
}

QString checkDataOptions(const CommandParser& parser) {
    const QStringList datasets = parser.values(QStringLiteral("dataset"));
    // --dataset without --db is rejected before the shape of the entries is checked.
    if (!datasets.isEmpty() && !parser.isSet(QStringLiteral("db")))
        return QStringLiteral("--dataset needs --db.");
    for (const QString& d : datasets)
        if (d.indexOf(u'=') <= 0 || d.section(u'=', 0, 0).trimmed().isEmpty())
            return QStringLiteral("--dataset takes NAME=SQL, not '%1'.").arg(d);
    return QString();
}

void addTimeoutOption(CommandParser& parser) {
    parser.addOption(QCommandLineOption(QStringLiteral("timeout"),
                                        QStringLiteral("Stop the run after that many seconds."),
                                        QStringLiteral("SECONDS")));
}

double timeoutOption(const CommandParser& parser, QString& wrong) {
    if (!parser.isSet(QStringLiteral("timeout")))
        return 0;
    // A bad value sets wrong only when no earlier check already has, and it yields 0 either way.
    const std::optional<double> seconds =
        bw::RunStopRequest::parseSeconds(parser.value(QStringLiteral("timeout")));
    if (!seconds && wrong.isEmpty())
        wrong = QStringLiteral("--timeout takes a number of seconds above 0, not '%1'.")
                    .arg(parser.value(QStringLiteral("timeout")));
    return seconds.value_or(0);
}

std::vector<BoundSource> makeDataSources(const CommandParser& parser) {
    const QStringList datasets = parser.values(QStringLiteral("dataset"));
    // The vector holds one default entry per --dataset, in option order. The --db text is only
    // parsed into a connection when there is at least one entry.
    std::vector<BoundSource> sources(size_t(datasets.size()));
    if (datasets.isEmpty())
        return sources;
    const bw::platform::SqlConnection connection =
        bw::platform::SqlConnection::parse(parser.value(QStringLiteral("db")));
    for (qsizetype i = 0; i < datasets.size(); ++i) {
        const QString name = datasets[i].section(u'=', 0, 0).trimmed();
        BoundSource& bound = sources[size_t(i)];
        // The query is everything after the first '=', so SQL containing '=' stays whole.
        // "t=SELECT * FROM x WHERE a=1" names the source t and keeps the full query.
        bound.query =
            std::make_unique<bw::platform::SqlDataset>(connection, datasets[i].section(u'=', 1));
        bound.own = std::make_unique<TbwkDBDataset>();
        bound.source = bound.own.get();
        // The object name is set only when the name is a valid identifier, while the user name
        // always carries it. bindDataSources looks sources up by that user name.
        if (bw::Component::IsValidIdent(name))
            bound.source->SetName(name);
        bound.source->SetUserName(name);
        bound.source->SetDataSet(bound.query.get());
    }
    return sources;
}

void bindDataSources(TbwkReport& report, std::vector<BoundSource>& sources) {
    for (BoundSource& bound : sources) {
        const QString name = bound.source->UserName();
        // When the template has a TbwkDBDataset object of that name, that object reads the query
        // instead, and bound.source points to it from then on.
        if (auto* own = dynamic_cast<TbwkDBDataset*>(report.FindObject(name))) {
            own->SetDataSet(bound.query.get());
            bound.source = own;
        }
        // An existing data-set entry of that name is reused; otherwise a new entry is added.
        // Either way, the entry is pointed at the bound source.
        TbwkDataSetItem* entry = report.DataSets().FindByName(name);
        if (!entry)
            entry = report.DataSets().Add();
        entry->SetDataSet(bound.source);
    }
}

namespace {

// A prepared report is recognised by the .bwp extension or, for other names, by its first 512
// bytes: the gzip magic bytes or a preparedreport tag. A file that cannot be opened counts as a
// template.
bool isPreparedReport(const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".bwp"), Qt::CaseInsensitive))
        return true;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(512);
    return head.startsWith("\x1f\x8b") || head.contains("<preparedreport");
}

} // namespace

bool loadOrPrepare(TbwkReport& report, const QString& fileName, const CommandParser& parser,
                   std::vector<BoundSource>& sources) {
    // A missing path or a folder fails first, with the path in native form in the message.
    if (!QFileInfo(fileName).isFile())
        throw bw::FileError(
            QStringLiteral("Cannot open file \"%1\".").arg(QDir::toNativeSeparators(fileName)));
    if (isPreparedReport(fileName)) {
        // A prepared report goes straight into the pages. The sources stay untouched and no
        // preparation runs.
        PreparedPages(report).LoadFromFile(fileName, true);
        return true;
    }
    // The sources are made before the template loads and are stored in the caller's vector, which
    // is declared before the report and so outlives it.
    sources = makeDataSources(parser);
    report.LoadFromFile(fileName, true);
    // Load errors collected on the report become a single exception, one error per line.
    if (!report.Errors().isEmpty())
        throw bw::Exception(report.Errors().join(u'\n'));
    bindDataSources(report, sources);
    const bool prepared = report.PrepareReport();
    // The stop is checked before the result, so a stopped preparation returns false rather than
    // throwing its errors.
    if (report.Terminated())
        return false;
    if (!prepared)
        throw bw::Exception(report.Errors().isEmpty()
                                ? QStringLiteral("The report was not prepared.")
                                : report.Errors().join(u'\n'));
    return true;
}

int finishReportCommand(const QStringList& errors, int pageCount) {
    if (!errors.isEmpty()) {
        for (const QString& error : errors)
            printError(error);
        return Failed;
    }
    printOut(QStringLiteral("pages: %1").arg(pageCount));
    return Done;
}

} // namespace bw::cli
