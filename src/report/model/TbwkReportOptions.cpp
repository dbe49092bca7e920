/*
 * Defines the report's persisted option groups: engine, preview, print and report information.
 * Each group registers its properties, enumeration names and defaults with the class system,
 * Assign copies values between two instances, and Reset sets fields back. Assign and Reset each
 * touch a chosen subset of fields, and fields outside it keep their current values.
 * CurrentDateTimeValue gives the day-count time stamps kept in CreateDate and LastChange.
 */
#include "report/model/TbwkReportOptions.h"

#include "core/PropData.h"
#include "report/persist/Resources.h"

#include <QDateTime>

namespace bw::report {

// Returns whole days since the epoch plus the elapsed fraction of the local day: at noon the
// fraction is 43200000 / 86400000 = 0.5, at 06:00 it is 0.25. Dates before the epoch give negative
// day counts.
double CurrentDateTimeValue() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate epoch(1899, 12, 30);
    const qint64 days = epoch.daysTo(now.date());
    return double(days) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

// ---- engine options --------------------------------------------------------------------------

const ClassInfo& TbwkEngineOptions::staticClassInfo() {
    using T = TbwkEngineOptions;
    // Each defaultValue applies to the property registered just before it, with 1 and 0 for
    // booleans. SilentMode is written through SetSilentMode, and TempDir has no default.
    static const ClassInfo info =
        ClassBuilder<T>("TbwkEngineOptions", &Persistent::staticClassInfo())
            .creatable()
            .boolean("ConvertNulls", &T::ConvertNulls, &T::ConvertNulls)
            .defaultValue(1)
            .boolean("DoublePass", &T::DoublePass, &T::DoublePass)
            .defaultValue(0)
            .integer("MaxMemSize", &T::MaxMemSize, &T::MaxMemSize)
            .defaultValue(10)
            .boolean("PrintIfEmpty", &T::PrintIfEmpty, &T::PrintIfEmpty)
            .defaultValue(1)
            .boolean("SilentMode", &T::SilentMode, &T::SetSilentMode)
            .defaultValue(0)
            .enumeration("NewSilentMode", "TbwkSilentMode",
                         {"simMessageBoxes", "simSilent", "simReThrow"}, &T::NewSilentMode,
                         &T::NewSilentMode)
            .defaultValue(simMessageBoxes)
            .string("TempDir", &T::TempDir, &T::TempDir)
            .boolean("UseFileCache", &T::UseFileCache, &T::UseFileCache)
            .defaultValue(0)
            .build();
    return info;
}

// Copies ten fields, ThreadSafeMode, UseGlobalDataSetList and DestroyForms among them, although
// those three are not registered above; SilentMode is not copied.
void TbwkEngineOptions::Assign(const TbwkEngineOptions& o) {
    ConvertNulls = o.ConvertNulls;
    DoublePass = o.DoublePass;
    MaxMemSize = o.MaxMemSize;
    PrintIfEmpty = o.PrintIfEmpty;
    NewSilentMode = o.NewSilentMode;
    TempDir = o.TempDir;
    UseFileCache = o.UseFileCache;
    ThreadSafeMode = o.ThreadSafeMode;
    UseGlobalDataSetList = o.UseGlobalDataSetList;
    DestroyForms = o.DestroyForms;
}

// Only ConvertNulls and DoublePass are set, to their registered defaults.
void TbwkEngineOptions::Reset() {
    ConvertNulls = true;
    DoublePass = false;
}

// ---- preview options -------------------------------------------------------------------------

const ClassInfo& TbwkPreviewOptions::staticClassInfo() {
    using T = TbwkPreviewOptions;
    // Buttons is a set property, holding any combination of the listed names.
    static const ClassInfo info =
        ClassBuilder<T>("TbwkPreviewOptions", &Persistent::staticClassInfo())
            .creatable()
            .boolean("AllowEdit", &T::AllowEdit, &T::AllowEdit)
            .defaultValue(1)
            .set("Buttons", "TbwkPreviewButtons",
                 {"pbPrint", "pbLoad", "pbSave", "pbExport", "pbZoom", "pbFind", "pbOutline",
                  "pbPageSetup", "pbTools", "pbEdit", "pbNavigator", "pbExportQuick", "pbNoClose",
                  "pbNoFullScreen", "pbNoEmail"},
                 &T::Buttons, &T::Buttons)
            .boolean("DoubleBuffered", &T::DoubleBuffered, &T::DoubleBuffered)
            .defaultValue(1)
            .boolean("Maximized", &T::Maximized, &T::Maximized)
            .defaultValue(1)
            .boolean("MDIChild", &T::MDIChild, &T::MDIChild)
            .defaultValue(0)
            .boolean("Modal", &T::Modal, &T::Modal)
            .defaultValue(1)
            .boolean("OutlineExpand", &T::OutlineExpand, &T::OutlineExpand)
            .defaultValue(1)
            .boolean("OutlineVisible", &T::OutlineVisible, &T::OutlineVisible)
            .defaultValue(0)
            .integer("OutlineWidth", &T::OutlineWidth, &T::OutlineWidth)
            .defaultValue(120)
            .integer("PagesInCache", &T::PagesInCache, &T::PagesInCache)
            .defaultValue(50)
            .boolean("ThumbnailVisible", &T::ThumbnailVisible, &T::ThumbnailVisible)
            .defaultValue(0)
            .boolean("ShowCaptions", &T::ShowCaptions, &T::ShowCaptions)
            .defaultValue(0)
            .floating("Zoom", &T::Zoom, &T::Zoom)
            .enumeration("ZoomMode", "TbwkZoomMode",
                         {"zmDefault", "zmWholePage", "zmPageWidth", "zmManyPages"}, &T::ZoomMode,
                         &T::ZoomMode)
            .defaultValue(zmDefault)
            .boolean("PictureCacheInFile", &T::PictureCacheInFile, &T::PictureCacheInFile)
            .defaultValue(0)
            .build();
    return info;
}

// The outline, cache and thumbnail group is copied through AssignTemplateValues, which can also be
// called alone.
void TbwkPreviewOptions::Assign(const TbwkPreviewOptions& o) {
    AllowEdit = o.AllowEdit;
    Buttons = o.Buttons;
    DoubleBuffered = o.DoubleBuffered;
    Maximized = o.Maximized;
    MDIChild = o.MDIChild;
    Modal = o.Modal;
    ShowCaptions = o.ShowCaptions;
    Zoom = o.Zoom;
    ZoomMode = o.ZoomMode;
    PictureCacheInFile = o.PictureCacheInFile;
    AssignTemplateValues(o);
}

// Resets just the group AssignTemplateValues copies, to the values registered as defaults: hidden
// outline 120 wide and expanded, 50 cached pages, no thumbnails.
void TbwkPreviewOptions::Reset() {
    OutlineVisible = false;
    OutlineWidth = 120;
    OutlineExpand = true;
    PagesInCache = 50;
    ThumbnailVisible = false;
}

void TbwkPreviewOptions::AssignTemplateValues(const TbwkPreviewOptions& o) {
    OutlineVisible = o.OutlineVisible;
    OutlineWidth = o.OutlineWidth;
    OutlineExpand = o.OutlineExpand;
    PagesInCache = o.PagesInCache;
    ThumbnailVisible = o.ThumbnailVisible;
}

// ---- print options ---------------------------------------------------------------------------

TbwkPrintOptions::TbwkPrintOptions() {
    // Printer starts as the prDefault resource string, the same value Reset sets.
    Printer = Resources().Get(QStringLiteral("prDefault"));
}

const ClassInfo& TbwkPrintOptions::staticClassInfo() {
    using T = TbwkPrintOptions;
    // SwapPageSize is marked notStored; PageNumbers, Printer and PrintOnSheet register no default.
    static const ClassInfo info =
        ClassBuilder<T>("TbwkPrintOptions", &Persistent::staticClassInfo())
            .creatable()
            .integer("Copies", &T::Copies, &T::Copies)
            .defaultValue(1)
            .boolean("Collate", &T::Collate, &T::Collate)
            .defaultValue(1)
            .string("PageNumbers", &T::PageNumbers, &T::PageNumbers)
            .string("Printer", &T::Printer, &T::Printer)
            .enumeration("PrintMode", "TbwkPrintMode",
                         {"pmDefault", "pmSplit", "pmJoin", "pmScale"}, &T::PrintMode,
                         &T::PrintMode)
            .defaultValue(pmDefault)
            .integer("PrintOnSheet", &T::PrintOnSheet, &T::PrintOnSheet)
            .enumeration("PrintPages", "TbwkPrintPages", {"ppAll", "ppOdd", "ppEven"},
                         &T::PrintPages, &T::PrintPages)
            .defaultValue(ppAll)
            .boolean("Reverse", &T::Reverse, &T::Reverse)
            .defaultValue(0)
            .boolean("ShowDialog", &T::ShowDialog, &T::ShowDialog)
            .defaultValue(1)
            .boolean("SwapPageSize", &T::SwapPageSize, &T::SwapPageSize)
            .notStored()
            .build();
    return info;
}

// Sets every registered property except SwapPageSize back to its default, and also clears
// PagesOnSheet, which is not registered.
void TbwkPrintOptions::Reset() {
    Copies = 1;
    Collate = true;
    PageNumbers.clear();
    Printer = Resources().Get(QStringLiteral("prDefault"));
    PrintMode = pmDefault;
    PrintOnSheet = 0;
    PrintPages = ppAll;
    Reverse = false;
    ShowDialog = true;
    PagesOnSheet = 0;
}

// ---- report options --------------------------------------------------------------------------

const ClassInfo& TbwkReportPicture::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkReportPicture>("TbwkReportPicture", &Persistent::staticClassInfo())
            .creatable()
            .build();
    return info;
}

// The last argument is true only when Data is non-empty; reading replaces Data with the bytes
// read.
void TbwkReportPicture::DefineProperties(PropDataFiler& filer) {
    filer.defineBinaryProperty(
        "Data", [this](const QByteArray& bytes) { Data = bytes; }, [this] { return Data; },
        !Data.isEmpty());
}

TbwkReportOptions::TbwkReportOptions() {
    // Both dates get the same time stamp from one call.
    CreateDate = LastChange = CurrentDateTimeValue();
}

const ClassInfo& TbwkReportOptions::staticClassInfo() {
    using T = TbwkReportOptions;
    // CreateDate and LastChange are floating values typed TDateTime, in the day-count form
    // CurrentDateTimeValue gives; Picture is a sub-object whose bytes go through
    // TbwkReportPicture::DefineProperties.
    static const ClassInfo info =
        ClassBuilder<T>("TbwkReportOptions", &Persistent::staticClassInfo())
            .creatable()
            .string("Author", &T::Author, &T::Author)
            .boolean("Compressed", &T::Compressed, &T::Compressed)
            .defaultValue(0)
            .string("ConnectionName", &T::ConnectionName, &T::ConnectionName)
            .floating("CreateDate", &T::CreateDate, &T::CreateDate, "TDateTime")
            .floating("LastChange", &T::LastChange, &T::LastChange, "TDateTime")
            .stringList("Description", &T::Description, &T::Description)
            .string("InitString", &T::InitString, &T::InitString)
            .string("Name", &T::Name, &T::Name)
            .string("Password", &T::Password, &T::Password)
            .subObject("Picture", &T::Picture, &TbwkReportPicture::staticClassInfo())
            .string("VersionBuild", &T::VersionBuild, &T::VersionBuild)
            .string("VersionMajor", &T::VersionMajor, &T::VersionMajor)
            .string("VersionMinor", &T::VersionMinor, &T::VersionMinor)
            .string("VersionRelease", &T::VersionRelease, &T::VersionRelease)
            .build();
    return info;
}

// The connection, name and password fields, AcceptedPassword included, are always cleared; with
// InfoOnly set, the author, dates, description, picture and version fields keep their values.
void TbwkReportOptions::Reset() {
    ConnectionName.clear();
    InitString.clear();
    Name.clear();
    Password.clear();
    AcceptedPassword.clear();
    if (InfoOnly)
        return;
    Author.clear();
    Compressed = false;
    // Both dates get the same new time stamp.
    CreateDate = LastChange = CurrentDateTimeValue();
    Description.clear();
    Picture.Data.clear();
    VersionBuild.clear();
    VersionMajor.clear();
    VersionMinor.clear();
    VersionRelease.clear();
}

} // namespace bw::report
