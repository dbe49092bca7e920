#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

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

} // namespace bw::designer
