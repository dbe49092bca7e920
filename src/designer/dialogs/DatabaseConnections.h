#pragma once

#include <QList>
#include <QString>

// The named database connections a standalone designer offers its reports: values of the
// settings key "\Software\Bellwork\Connections", machine-wide (system connections) and per user.
namespace bw::designer {

struct TbwkConnection {
    enum class Kind { System, User };
    QString Name;
    Kind kind = Kind::User;
    QString Type = QStringLiteral("ADO Database");
    QString Text; // the connection text handed to the database layer
};

// The machine-wide connections first, then the user's.
QList<TbwkConnection> ReadConnections();
// Rewrites both keys: each is emptied and gets the "ADO Database" entries of its kind. Throws
// bw::Exception when a store cannot be written (the machine-wide one may be read-only).
void WriteConnections(const QList<TbwkConnection>& connections);

} // namespace bw::designer
