/*
 * Loads and saves the designer settings and the recent-font list in an ini file, each under its
 * own kSection. Load replaces missing or out-of-range values with defaults or clamps them, so
 * every field is usable afterwards. Save writes the same keys back, storing lists as comma text
 * that Load's parser reads. Recent files are kept oldest first and capped at kRecentFiles; recent
 * fonts are kept newest first and capped at kCount.
 */
#include "designer/DesignerSettings.h"

#include "core/IniFile.h"
#include "core/Numbers.h"

#include <algorithm>
#include <cmath>

namespace bw::designer {

using bw::numbers::formatFloat;
using bw::numbers::tryParseFloat;

namespace {

const QString section = QString::fromLatin1(TbwkDesignerSettings::kSection);

// A missing key reads as an empty string, so a missing key and an unparsable value both give the
// fallback.
double readFloat(const IniFile& ini, const QString& key, double fallback) {
    return tryParseFloat(ini.readString(section, key, QString())).value_or(fallback);
}

// Comma text: items separated by commas, an item with a comma, blank or quote in double quotes.
QString commaText(const QStringList& items) {
    QStringList quoted;
    for (QString item : items) {
        if (item.contains(u',') || item.contains(u' ') || item.contains(u'"')) {
            item.replace(QLatin1String("\""), QLatin1String("\"\""));
            item = u'"' + item + u'"';
        }
        quoted << item;
    }
    return quoted.join(u',');
}

// A quote switches quoting on or off anywhere in an item, and "" inside quotes gives one quote.
// For example, a,"b,c",,d parses to a, b,c, an empty item and d, and the empty item is then
// removed. Empty text gives an empty list.
QStringList fromCommaText(const QString& text) {
    QStringList items;
    QString item;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                item += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                item += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    // Appends the last item. A text that ends in a comma appends an empty item here, which
    // removeAll drops.
    if (!item.isEmpty() || !items.isEmpty())
        items << item;
    items.removeAll(QString());
    return items;
}

} // namespace

double TbwkDesignerSettings::LimitZoom(double zoom) {
    // NaN fails zoom > 0, so NaN, zero, negative and infinite values all give 1; large values are
    // capped, so 35 becomes 20.
    if (!(zoom > 0) || !std::isfinite(zoom))
        return 1;
    return std::min(zoom, 20.0);
}

// An existing name moves to the end. The end is the newest entry, and when the list is too long
// the oldest entries are dropped from the front.
void TbwkDesignerSettings::AddRecentFile(const QString& fileName) {
    if (fileName.isEmpty())
        return;
    RecentFiles.removeAll(fileName);
    RecentFiles.append(fileName);
    while (RecentFiles.size() > kRecentFiles)
        RecentFiles.removeFirst();
}

void TbwkDesignerSettings::Load(const IniFile& ini) {
    Scale = LimitZoom(readFloat(ini, "Scale", 1));
    ShowGrid = ini.readBool(section, "ShowGrid", true);
    GridAlign = ini.readBool(section, "GridAlign", true);
    ShowRulers = ini.readBool(section, "ShowRulers", true);
    ShowGuides = ini.readBool(section, "ShowGuides", true);
    // Grid[0] is in centimetres, Grid[1] in inches, Grid[2] in pixels and Grid[3] is the dialog
    // step. A zero or negative step falls back to its default.
    const double defaults[4] = {0.1, 0.1, 4, 4};
    for (int i = 0; i < 4; ++i) {
        const double step = readFloat(ini, QStringLiteral("Grid%1").arg(i + 1), defaults[i]);
        Grid[i] = step > 0 ? step : defaults[i];
    }
    const int units = ini.readInteger(section, "Units", 0);
    // Stored values outside 0 to 3 become centimetres.
    Units = units >= 0 && units <= 3 ? TbwkDesignerUnits(units) : TbwkDesignerUnits::Centimetres;
    ScriptFontName = ini.readString(section, "ScriptFontName", QStringLiteral("Courier New"));
    ScriptFontSize = ini.readInteger(section, "ScriptFontSize", 10);
    MemoFontName = ini.readString(section, "MemoFontName", QStringLiteral("Arial"));
    MemoFontSize = ini.readInteger(section, "MemoFontSize", 10);
    UseObjectFont = ini.readBool(section, "UseObjectFont", true);
    // Colours are stored as signed ints and converted back to uint32_t, so the bit pattern
    // survives the round trip.
    WorkspaceColor = uint32_t(ini.readInteger(section, "WorkspaceColor", int(0xFF000005)));
    ToolsColor = uint32_t(ini.readInteger(section, "ToolsColor", int(0xFF000005)));
    GridLCD = ini.readBool(section, "GridLCD", false);
    EditAfterInsert = ini.readBool(section, "EditAfterInsert", false);
    RecentFiles = fromCommaText(ini.readString(section, "RecentFiles", QString()));
    // A long stored list is trimmed from the front, so the oldest entries are dropped.
    while (RecentFiles.size() > kRecentFiles)
        RecentFiles.removeFirst();
    FreeBands = ini.readBool(section, "FreeBands", false);
    // A gap beyond what a page can hold would stack bands off every page.
    BandsGap = std::clamp(ini.readInteger(section, "BandsGap", 4), 0, 1000);
    ShowBandCaptions = ini.readBool(section, "ShowBandCaptions", true);
    DropFields = ini.readBool(section, "DropFields", true);
    ShowStartup = ini.readBool(section, "ShowStartup", true);
    WatchList = fromCommaText(ini.readString(section, "WatchList", QString()));
}

void TbwkDesignerSettings::Save(IniFile& ini) const {
    ini.writeString(section, "Scale", formatFloat(Scale));
    ini.writeBool(section, "ShowGrid", ShowGrid);
    ini.writeBool(section, "GridAlign", GridAlign);
    ini.writeBool(section, "ShowRulers", ShowRulers);
    ini.writeBool(section, "ShowGuides", ShowGuides);
    for (int i = 0; i < 4; ++i)
        ini.writeString(section, QStringLiteral("Grid%1").arg(i + 1), formatFloat(Grid[i]));
    ini.writeInteger(section, "Units", int(Units));
    ini.writeString(section, "ScriptFontName", ScriptFontName);
    ini.writeInteger(section, "ScriptFontSize", ScriptFontSize);
    ini.writeString(section, "MemoFontName", MemoFontName);
    ini.writeInteger(section, "MemoFontSize", MemoFontSize);
    ini.writeBool(section, "UseObjectFont", UseObjectFont);
    ini.writeInteger(section, "WorkspaceColor", int(WorkspaceColor));
    ini.writeInteger(section, "ToolsColor", int(ToolsColor));
    ini.writeBool(section, "GridLCD", GridLCD);
    ini.writeBool(section, "EditAfterInsert", EditAfterInsert);
    // LocalizedOI is always written as false, and Load never reads it.
    ini.writeBool(section, "LocalizedOI", false);
    ini.writeString(section, "RecentFiles", commaText(RecentFiles));
    ini.writeBool(section, "FreeBands", FreeBands);
    ini.writeInteger(section, "BandsGap", BandsGap);
    ini.writeBool(section, "ShowBandCaptions", ShowBandCaptions);
    ini.writeBool(section, "DropFields", DropFields);
    ini.writeBool(section, "ShowStartup", ShowStartup);
    ini.writeString(section, "WatchList", commaText(WatchList));
}

// exists is optional. Slots that are empty, or whose font fails the check, are skipped and later
// fonts move up; a missing type reads as 1.
void TbwkRecentFonts::Load(const IniFile& ini, const std::function<bool(const QString&)>& exists) {
    Fonts.clear();
    const QString fonts = QString::fromLatin1(kSection);
    for (int i = 0; i < kCount; ++i) {
        const QString name = ini.readString(fonts, QStringLiteral("Font%1").arg(i));
        if (name.isEmpty() || (exists && !exists(name)))
            continue;
        Fonts.append({name, ini.readInteger(fonts, QStringLiteral("FontType%1").arg(i), 1)});
    }
}

// A name already in the list moves to the front and keeps its stored type, ignoring the type
// argument. A new name is prepended and the list is trimmed from the end.
void TbwkRecentFonts::Choose(const QString& name, int type) {
    for (qsizetype i = 0; i < Fonts.size(); ++i) {
        if (Fonts[i].name == name) {
            Fonts.move(i, 0);
            return;
        }
    }
    Fonts.prepend({name, type});
    while (Fonts.size() > kCount)
        Fonts.removeLast();
}

// Always writes kCount slots. Unused slots get a default Entry, and because its name is empty,
// Load skips them.
void TbwkRecentFonts::Save(IniFile& ini) const {
    const QString fonts = QString::fromLatin1(kSection);
    for (int i = 0; i < kCount; ++i) {
        const Entry entry = i < Fonts.size() ? Fonts[i] : Entry();
        ini.writeString(fonts, QStringLiteral("Font%1").arg(i), entry.name);
        ini.writeInteger(fonts, QStringLiteral("FontType%1").arg(i), entry.type);
    }
}

} // namespace bw::designer
