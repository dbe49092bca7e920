// bwreport data: what a report data source reads from a database — the field names, their types
// and widths, then every record through the data source's own navigation.

#include "CommandLine.h"

#include "core/Error.h"
#include "platform/SqlDataset.h"
#include "report/model/TbwkDBDataset.h"

using namespace bw::cli;
using namespace bw::report;

namespace {

const char* usage =
    "Usage: bwreport data --db DATABASE --sql TEXT\n\n"
    "Reads the records of the query TEXT through a report data source and prints them\n"
    "tab-separated: a line of field names, a line of \"type(width)\" per field, then one line\n"
    "per record (null as an empty field; tab, line breaks and backslash inside values are\n"
    "written as \\t, \\n, \\r and \\\\).\n\n"
    "DATABASE is an SQLite file or a Qt Sql connection string such as\n"
    "\"driver=QPSQL;host=127.0.0.1;port=5432;database=NAME;user=USER;password=SECRET\".\n\n"
    "Options:\n"
    "  --db DATABASE  The database.\n"
    "  --sql TEXT     The query.\n"
    "  -h, --help     Show this help.";

// Unknown and any value the switch does not list fall through to "Unknown" after it.
QString typeName(bw::platform::FieldType type) {
    using bw::platform::FieldType;
    switch (type) {
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::Memo:
        return QStringLiteral("Memo");
    case FieldType::SmallInt:
        return QStringLiteral("SmallInt");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::LargeInt:
        return QStringLiteral("LargeInt");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Currency:
        return QStringLiteral("Currency");
    case FieldType::Bcd:
        return QStringLiteral("BCD");
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::Time:
        return QStringLiteral("Time");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::Blob:
        return QStringLiteral("Blob");
    case FieldType::Unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

QString escaped(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\t', QStringLiteral("\\t"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\r', QStringLiteral("\\r"));
    return text;
}

int runData(const QStringList& arguments) {
    CommandParser parser(QString::fromUtf8(usage));
    parser.addOption(QCommandLineOption(QStringLiteral("db"), QStringLiteral("The database."),
                                        QStringLiteral("DATABASE")));
    parser.addOption(QCommandLineOption(QStringLiteral("sql"), QStringLiteral("The query."),
                                        QStringLiteral("TEXT")));
    // No positional arguments are accepted; the database and the query come only as options.
    const int parsed = parser.parse(arguments, 0, 0);
    if (parsed != CommandParser::Proceed)
        return parsed;
    // Neither option has a default, so both must be given explicitly.
    if (!parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("sql"))) {
        printError(QStringLiteral("Both --db and --sql are needed.\n\n") +
                   QString::fromUtf8(usage));
        return WrongUsage;
    }
    try {
        // The dataset is declared before the source that points to it, so the source is destroyed
        // first and never outlives it.
        bw::platform::SqlDataset dataset(
            bw::platform::SqlConnection::parse(parser.value(QStringLiteral("db"))),
            parser.value(QStringLiteral("sql")));
        TbwkDBDataset source;
        source.SetName(QStringLiteral("Data"));
        source.SetDataSet(&dataset);
        // The source is started and opened before the field list is read, so the names come from
        // the executed query.
        source.BeginRun();
        source.Open();
        QStringList fields;
        source.GetFieldList(fields);
        QStringList types;
        for (const QString& field : fields) {
            // The field's position in the dataset selects its definition for the type name. The
            // width comes from the report data source, so both lines describe what the report
            // would see.
            const int index = dataset.fieldIndex(field);
            types.append(QStringLiteral("%1(%2)")
                             .arg(typeName(dataset.fieldDefs().at(size_t(index)).type))
                             .arg(source.FieldDisplayWidth(field)));
        }
        printOut(fields.join(u'\t'));
        printOut(types.join(u'\t'));
        // Records are walked through the data source's own First, Next and Eof. An empty result
        // prints only the names and types lines.
        for (source.First(); !source.Eof(); source.Next()) {
            QStringList values;
            for (const QString& field : fields)
                values.append(escaped(source.FieldDisplayText(field)));
            printOut(values.join(u'\t'));
        }
        source.EndRun();
        return Done;
    } catch (const bw::Exception& e) {
        printError(e.message());
        return Failed;
    }
}

// The bool exists only so registerGroup runs during static initialization, before main reads
// groups().
const bool registered = registerGroup(
    {QStringLiteral("data"), QStringLiteral("Print what a report data source reads."), runData});

} // namespace
