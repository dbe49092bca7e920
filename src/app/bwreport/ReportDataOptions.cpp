#include "ReportDataOptions.h"

#include "platform/SqlDataset.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkDataSetItems.h"
#include "report/model/TbwkReport.h"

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
    if (!datasets.isEmpty() && !parser.isSet(QStringLiteral("db")))
        return QStringLiteral("--dataset needs --db.");
    for (const QString& d : datasets)
        if (d.indexOf(u'=') <= 0 || d.section(u'=', 0, 0).trimmed().isEmpty())
            return QStringLiteral("--dataset takes NAME=SQL, not '%1'.").arg(d);
    return QString();
}

std::vector<BoundSource> makeDataSources(const CommandParser& parser) {
    const QStringList datasets = parser.values(QStringLiteral("dataset"));
    std::vector<BoundSource> sources(size_t(datasets.size()));
    if (datasets.isEmpty())
        return sources;
    const bw::platform::SqlConnection connection =
        bw::platform::SqlConnection::parse(parser.value(QStringLiteral("db")));
    for (qsizetype i = 0; i < datasets.size(); ++i) {
        const QString name = datasets[i].section(u'=', 0, 0).trimmed();
        BoundSource& bound = sources[size_t(i)];
        bound.query =
            std::make_unique<bw::platform::SqlDataset>(connection, datasets[i].section(u'=', 1));
        bound.own = std::make_unique<TbwkDBDataset>();
        bound.source = bound.own.get();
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
        if (auto* own = dynamic_cast<TbwkDBDataset*>(report.FindObject(name))) {
            own->SetDataSet(bound.query.get());
            bound.source = own;
        }
        TbwkDataSetItem* entry = report.DataSets().FindByName(name);
        if (!entry)
            entry = report.DataSets().Add();
        entry->SetDataSet(bound.source);
    }
}

} // namespace bw::cli
