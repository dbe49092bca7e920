/*
 * Reads and writes named connections kept in two INI settings files, one machine-wide and one per
 * user, under the same store path and section. Each key in the section is a connection name and
 * its value is the connection text. Every connection read back gets the type "ADO Database".
 */
#include "designer/dialogs/DatabaseConnections.h"

#include "core/IniFile.h"
#include "platform/SettingsLocation.h"

namespace bw::designer {

namespace {

const QString kStore = QStringLiteral("\\Software\\Bellwork");
const QString kSection = QStringLiteral("Connections");
const QString kAdoType = QStringLiteral("ADO Database");

QString storeOf(TbwkConnection::Kind kind) {
    // System connections use the machine-wide settings file; all others use the user's.
    return kind == TbwkConnection::Kind::System ? platform::SystemSettingsFilePath(kStore)
                                                : platform::SettingsFilePath(kStore);
}

} // namespace

QList<TbwkConnection> ReadConnections() {
    QList<TbwkConnection> connections;
    // The system store is read first, so system connections come before the user's in the result.
    for (const TbwkConnection::Kind kind :
         {TbwkConnection::Kind::System, TbwkConnection::Kind::User}) {
        const IniFile ini(storeOf(kind));
        for (const QString& name : ini.keys(kSection))
            connections.append({name, kind, kAdoType, ini.readString(kSection, name)});
    }
    return connections;
}

void WriteConnections(const QList<TbwkConnection>& connections) {
    for (const TbwkConnection::Kind kind :
         {TbwkConnection::Kind::System, TbwkConnection::Kind::User}) {
        IniFile ini(storeOf(kind));
        // Remembering the old keys means a section that has just become empty is still saved. A
        // store that had no connections and gets none is not written at all.
        const QStringList before = ini.keys(kSection);
        ini.eraseSection(kSection);
        bool any = false;
        for (const TbwkConnection& c : connections) {
            // Connections of any other type, or of the other kind, are dropped from this store.
            if (c.kind != kind || c.Type != kAdoType)
                continue;
            ini.writeString(kSection, c.Name, c.Text);
            any = true;
        }
        if (any || !before.isEmpty())
            ini.save();
    }
}

} // namespace bw::designer
