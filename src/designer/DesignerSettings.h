#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

namespace bw {
class IniFile;
}

namespace bw::designer {

// The units the designer measures in.
enum class TbwkDesignerUnits : int { Centimetres = 0, Inches = 1, Pixels = 2, Characters = 3 };

// The designer window's settings kept between runs, in section "Form4.TbwkDesignerForm" of the
// report's settings store; a missing key takes its default.
struct TbwkDesignerSettings {
    static constexpr const char* kSection = "Form4.TbwkDesignerForm";
    static constexpr int kRecentFiles = 8;

    double Scale = 1;
    bool ShowGrid = true, GridAlign = true, ShowRulers = true, ShowGuides = true;
    // Grid steps: centimetres, inches, pixels, dialog pages.
    double Grid[4] = {0.1, 0.1, 4, 4};
    TbwkDesignerUnits Units = TbwkDesignerUnits::Centimetres;
    QString ScriptFontName = QStringLiteral("Courier New");
    int ScriptFontSize = 10;
    QString MemoFontName = QStringLiteral("Arial");
    int MemoFontSize = 10;
    bool UseObjectFont = true;
    uint32_t WorkspaceColor = 0xFF000005, ToolsColor = 0xFF000005; // the window colour
    bool GridLCD = false, EditAfterInsert = false;
    QStringList RecentFiles;
    bool FreeBands = false;
    int BandsGap = 4;
    bool ShowBandCaptions = true, DropFields = true, ShowStartup = true;
    QStringList WatchList;

    // A zoom the designer takes: 0 (or less, or not a number) becomes 1, above 20 becomes 20.
    static double LimitZoom(double zoom);
    // Moves a file to the end (the newest place) of the recent list, dropping the oldest beyond
    // eight.
    void AddRecentFile(const QString& fileName);

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};

// The five fonts chosen last in the font box, most recent first, kept in section "MRUFont" of
// the settings store as "Font0".."Font4" (names) and "FontType0".."FontType4" (1 a scalable
// font, 2 a printer's font; 0 for an empty pair).
struct TbwkRecentFonts {
    static constexpr int kCount = 5;
    static constexpr const char* kSection = "MRUFont";

    struct Entry {
        QString name;
        int type = 0;
        bool operator==(const Entry&) const = default;
    };
    QList<Entry> Fonts;

    // Entries whose font no longer exists are left out.
    void Load(const IniFile& ini, const std::function<bool(const QString&)>& exists);
    // A new font goes on top (the fifth drops out); a recent one moves to the top.
    void Choose(const QString& name, int type);
    // Rewrites all five pairs; pairs beyond the recent fonts become empty with type 0.
    void Save(IniFile& ini) const;
};

} // namespace bw::designer
