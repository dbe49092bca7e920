/*
 * Turns a connection text into an SqlConnection and back into a short label. parse accepts either
 * a bare SQLite file path or a ';'-separated key=value list. describe builds a readable summary
 * that leaves the password out.
 */
#include "platform/SqlConnection.h"

#include <QStringList>

namespace bw::platform {

SqlConnection SqlConnection::parse(const QString& text) {
    SqlConnection c;
    // Text without "driver=" keeps the default QSQLITE driver and is used whole as the file path,
    // including any ';' it contains.
    if (!text.contains(QStringLiteral("driver="), Qt::CaseInsensitive)) {
        c.database = text;
        return c;
    }
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        // Only the first '=' splits a part, so a value such as "a=b" stays whole. A part without
        // '=' is skipped, as is any key this parser does not know.
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == u"driver")
            c.driver = value.toUpper();
        else if (key == u"database" || key == u"dbname" || key == u"data source")
            c.database = value;
        else if (key == u"host")
            c.host = value;
        else if (key == u"port")
            c.port = value.toInt();
        else if (key == u"user" || key == u"username")
            c.user = value;
        else if (key == u"password")
            c.password = value;
        else if (key == u"options")
            c.options = value;
    }
    return c;
}

QString SqlConnection::describe() const {
    if (driver == u"QSQLITE")
        return database;
    // For example, QPSQL with user u, host h, port 5432 and database d gives "QPSQL u@h:5432/d".
    return QStringLiteral("%1 %2@%3:%4/%5").arg(driver, user, host).arg(port).arg(database);
}

} // namespace bw::platform
