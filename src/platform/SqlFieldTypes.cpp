/*
 * Turns a column reported by a Qt SQL driver into a field definition by building a declaration
 * string and passing it to fieldDefFromDeclaration, so that columns read through Qt are typed the
 * same way as declared SQL types. For the QPSQL driver, the column's type number picks the
 * declaration first. When that gives no known type, the metatype of the values the driver returns
 * picks a generic declaration instead.
 */
#include "platform/SqlDatasetParts.h"

#include <QSqlField>

namespace bw::platform::sqldataset {

FieldDef fieldDefFromQt(const QSqlField& f, const QString& driver) {
    FieldDef def;
    // Only the QPSQL driver's type numbers are read. Any other driver goes straight to the
    // metatype check below.
    if (driver == u"QPSQL") {
        // PostgreSQL type numbers of the columns' declared types.
        QString declared;
        switch (f.typeID()) {
        case 16:
            declared = QStringLiteral("boolean");
            break;
        case 17:
            declared = QStringLiteral("bytea");
            break;
        case 20:
            declared = QStringLiteral("bigint");
            break;
        case 21:
            declared = QStringLiteral("smallint");
            break;
        case 23:
            declared = QStringLiteral("integer");
            break;
        case 25:
            declared = QStringLiteral("text");
            break;
        case 700:
        case 701:
            declared = QStringLiteral("double");
            break;
        case 790:
            declared = QStringLiteral("money");
            break;
        case 1042:
        case 1043:
            // Fixed and variable character types both become varchar, carrying the driver's length
            // when it reports one: a length of 20 gives varchar(20), and a length of 0 or less
            // gives plain varchar.
            declared = f.length() > 0 ? QStringLiteral("varchar(%1)").arg(f.length())
                                      : QStringLiteral("varchar");
            break;
        case 1082:
            declared = QStringLiteral("date");
            break;
        case 1083:
            declared = QStringLiteral("time");
            break;
        case 1114:
        case 1184:
            declared = QStringLiteral("timestamp");
            break;
        case 1700:
            // The driver's length and precision become the numeric declaration, with a negative
            // precision counted as 0. Length 10 with precision 2 gives numeric(10,2); length 10
            // with precision -1 gives numeric(10,0).
            declared = f.length() > 0 ? QStringLiteral("numeric(%1,%2)")
                                            .arg(f.length())
                                            .arg(std::max(f.precision(), 0))
                                      : QStringLiteral("numeric");
            break;
        default:
            break;
        }
        def = fieldDefFromDeclaration(f.name(), declared);
    }
    // Reached whenever the declared type is still unknown. Unsigned metatypes share the
    // declaration of their signed width, and float and double both become double.
    if (def.type == FieldType::Unknown) {
        switch (f.metaType().id()) {
        case QMetaType::QString:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("text"));
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("integer"));
            break;
        case QMetaType::Short:
        case QMetaType::UShort:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("smallint"));
            break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("bigint"));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("double"));
            break;
        case QMetaType::Bool:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("boolean"));
            break;
        case QMetaType::QDate:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("date"));
            break;
        case QMetaType::QTime:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("time"));
            break;
        case QMetaType::QDateTime:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("timestamp"));
            break;
        case QMetaType::QByteArray:
            def = fieldDefFromDeclaration(f.name(), QStringLiteral("blob"));
            break;
        // A metatype with no mapping keeps only the column's name, leaving the rest of the
        // definition as FieldDef starts it.
        default:
            def.name = f.name();
            break;
        }
        // This runs only on the metatype path. A string column takes the driver's positive length
        // as both its storage size and its display width.
        if (def.type == FieldType::String && f.length() > 0) {
            def.size = f.length();
            def.displayWidth = def.size;
        }
    }
    return def;
}

} // namespace bw::platform::sqldataset
