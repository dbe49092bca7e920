#pragma once

#include "core/PropertyRegistry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The four option groups of a report document. Each is a published sub-object of the report
// (template attributes "EngineOptions.X", "PreviewOptions.X", ...) with its own reset rule: a
// report's Clear resets only what the group's Reset names, because hosts set the rest once and
// expect it to survive loading templates.
namespace bw::report {

enum TbwkSilentMode : int { simMessageBoxes, simSilent, simReThrow };

enum TbwkPreviewButton : int {
    pbPrint = 1 << 0,
    pbLoad = 1 << 1,
    pbSave = 1 << 2,
    pbExport = 1 << 3,
    pbZoom = 1 << 4,
    pbFind = 1 << 5,
    pbOutline = 1 << 6,
    pbPageSetup = 1 << 7,
    pbTools = 1 << 8,
    pbEdit = 1 << 9,
    pbNavigator = 1 << 10,
    pbExportQuick = 1 << 11,
    pbNoClose = 1 << 12,
    pbNoFullScreen = 1 << 13,
    pbNoEmail = 1 << 14,
};
// The first twelve buttons: print through quick export.
inline constexpr int kDefaultPreviewButtons = 0xFFF;

enum TbwkZoomMode : int { zmDefault, zmWholePage, zmPageWidth, zmManyPages };
enum TbwkPrintMode : int { pmDefault, pmSplit, pmJoin, pmScale };
enum TbwkPrintPages : int { ppAll, ppOdd, ppEven };
enum TbwkDuplexMode : int { dmNone, dmVertical, dmHorizontal, dmSimplex };

class TbwkEngineOptions : public Persistent {
    BW_DECLARE_CLASS

public:
    bool ConvertNulls = true;
    bool DoublePass = false;
    int MaxMemSize = 10;
    bool PrintIfEmpty = true;
    TbwkSilentMode NewSilentMode = simMessageBoxes;
    QString TempDir;
    bool UseFileCache = false;
    // Not published.
    bool ThreadSafeMode = false;
    bool UseGlobalDataSetList = true;
    bool DestroyForms = true;

    // The boolean view of NewSilentMode: true is simSilent, false simMessageBoxes.
    bool SilentMode() const { return NewSilentMode == simSilent; }
    void SetSilentMode(bool value) { NewSilentMode = value ? simSilent : simMessageBoxes; }

    void Assign(const TbwkEngineOptions& other);
    // ConvertNulls true and DoublePass false; nothing else.
    void Reset();
};

class TbwkPreviewOptions : public Persistent {
    BW_DECLARE_CLASS

public:
    bool AllowEdit = true;
    int Buttons = kDefaultPreviewButtons;
    bool DoubleBuffered = true;
    bool Maximized = true;
    bool MDIChild = false;
    bool Modal = true;
    bool OutlineExpand = true;
    bool OutlineVisible = false;
    int OutlineWidth = 120;
    int PagesInCache = 50;
    bool ThumbnailVisible = false;
    bool ShowCaptions = false;
    double Zoom = 1.0;
    TbwkZoomMode ZoomMode = zmDefault;
    bool PictureCacheInFile = false;

    void Assign(const TbwkPreviewOptions& other);
    // The five outline, cache and thumbnail values only.
    void Reset();
    // Takes the five values Reset names from other (what a loaded template may change).
    void AssignTemplateValues(const TbwkPreviewOptions& other);
};

class TbwkPrintOptions : public Persistent {
    BW_DECLARE_CLASS

public:
    TbwkPrintOptions();

    int Copies = 1;
    bool Collate = true;
    QString PageNumbers;
    QString Printer; // the resource text prDefault
    TbwkPrintMode PrintMode = pmDefault;
    int PrintOnSheet = 0;
    TbwkPrintPages PrintPages = ppAll;
    bool Reverse = false;
    bool ShowDialog = true;
    bool SwapPageSize = false; // published, never stored
    // Not published: the duplex mode chosen in the print dialog, and a file the output goes to
    // instead of the printer (empty: the printer).
    TbwkDuplexMode Duplex = dmNone;
    QString OutputFile;
    int PagesOnSheet = 0;

    // Every value back to its default except the duplex mode and SwapPageSize.
    void Reset();
};

// The report's picture: its encoded "Data" (graphic class name and stored form, see
// PropDataValues.h), kept as the stored bytes and decoded by whatever shows it.
class TbwkReportPicture : public Persistent {
    BW_DECLARE_CLASS

public:
    QByteArray Data;
    void DefineProperties(PropDataFiler& filer) override;
};

class TbwkReportOptions : public Persistent {
    BW_DECLARE_CLASS

public:
    TbwkReportOptions();

    QString Author;
    bool Compressed = false; // stored, but templates are always plain XML
    QString ConnectionName;
    double CreateDate = 0; // days since 1899-12-30, time as fraction
    double LastChange = 0;
    QStringList Description;
    QString InitString;
    QString Name;
    QString Password;
    TbwkReportPicture Picture;
    QString VersionBuild, VersionMajor, VersionMinor, VersionRelease;
    // Not published.
    QString AcceptedPassword; // the last password accepted for this report
    QString HiddenPassword;   // put into Password before each load
    bool InfoOnly = false;    // loads keep only the descriptive fields

    // Clears ConnectionName, InitString, Name, Password and AcceptedPassword; and, unless
    // InfoOnly is set, the descriptive fields (dates to now).
    void Reset();
};

// The current local time as days since 1899-12-30.
double CurrentDateTimeValue();

} // namespace bw::report
