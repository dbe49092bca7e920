#pragma once

#include "platform/Dataset.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>

class QSqlField;

// What the sources of SqlDataset share (opening, the SQLite reader, editing); not part of the
// platform's interface.
namespace bw::platform::sqldataset {

// A table name quoted for the connection's driver.
inline QString quoteName(const QSqlDatabase& db, const QString& name) {
    return db.driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

// The field definition of a column a Qt driver reports.
FieldDef fieldDefFromQt(const QSqlField& field, const QString& driver);

} // namespace bw::platform::sqldataset
