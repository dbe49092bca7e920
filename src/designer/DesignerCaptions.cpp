/*
 * Looks up the designer's command captions, button hints and band type names in the report
 * resource table. Two static tables map command names to resource numbers. Each lookup first calls
 * LoadDesignerResources, so the designer and inspector blocks are in the table before Get runs. A
 * number becomes its decimal text to form the resource key. A command missing from the tables
 * gives its own name as a caption and an empty hint; band names use a "bt" key built from the
 * class name and otherwise fall back to the band's description.
 */
#include "designer/DesignerCaptions.h"

#include "report/model/TbwkBand.h"
#include "report/persist/Resources.h"

#include <QHash>

namespace bw::designer {

namespace {

// The resource number of each command's caption.
const QHash<QString, int>& captionNumbers() {
    // Built once, on the first call, as a function-local static and shared afterwards. Lookup is
    // by exact, case-sensitive command name, and the order of entries carries no meaning in a
    // hash. Numbers are not in command order, e.g. FileNew is 2301 but FileNewItems is 2420.
    static const QHash<QString, int> numbers = {{"MenuFile", 2300},
                                                {"FileNewItems", 2420},
                                                {"FileNew", 2301},
                                                {"FileNewPage", 2302},
                                                {"FileNewDialog", 2359},
                                                {"EditReplace", 2378},
                                                {"DesignerOptions", 2362},
                                                {"ViewOptions", 2363},
                                                {"OptionsUnits", 2364},
                                                {"OptionsGrid", 2365},
                                                {"OptionsDialogGrid", 2366},
                                                {"OptionsEditAfterInsert", 2367},
                                                {"OptionsBandCaptions", 2368},
                                                {"OptionsDropFields", 2369},
                                                {"OptionsStartup", 2370},
                                                {"OptionsFreeBands", 2371},
                                                {"OptionsLCDGrid", 2372},
                                                {"OptionsBandGap", 2373},
                                                {"OptionsScriptFont", 2374},
                                                {"OptionsMemoFont", 2375},
                                                {"OptionsUseObjectFont", 2376},
                                                {"OptionsDefaults", 2377},
                                                {"EditFind", 2360},
                                                {"EditFindNext", 2361},
                                                {"FileOpen", 2303},
                                                {"FileSave", 2304},
                                                {"FileSaveAs", 2305},
                                                {"FilePreview", 2306},
                                                {"FilePageSettings", 2307},
                                                {"FileExit", 2308},
                                                {"MenuEdit", 2309},
                                                {"EditUndo", 2310},
                                                {"EditRedo", 2311},
                                                {"EditCut", 2312},
                                                {"EditCopy", 2313},
                                                {"EditPaste", 2314},
                                                {"EditDelete", 2315},
                                                {"EditDeletePage", 2316},
                                                {"EditSelectAll", 2317},
                                                {"EditEdit", 2318},
                                                {"EditGroup", 2319},
                                                {"EditUngroup", 2320},
                                                {"EditBringToFront", 2322},
                                                {"EditSendToBack", 2323},
                                                {"MenuView", 2324},
                                                {"ViewRulers", 2325},
                                                {"ViewGuides", 2326},
                                                {"ViewDeleteGuides", 2327},
                                                {"ViewGrid", 2328},
                                                {"ViewAlignToGrid", 2329},
                                                {"MenuAlign", 2330},
                                                {"AlignLefts", 2331},
                                                {"AlignRights", 2332},
                                                {"AlignHCentres", 2333},
                                                {"AlignTops", 2334},
                                                {"AlignBottoms", 2335},
                                                {"AlignVCentres", 2336},
                                                {"AlignSameWidth", 2337},
                                                {"AlignSameHeight", 2338},
                                                {"AlignSpaceH", 2339},
                                                {"AlignSpaceV", 2340},
                                                {"AlignCentreH", 2341},
                                                {"AlignCentreV", 2342},
                                                {"MenuReport", 2343},
                                                {"InsertBand", 2344},
                                                {"AddChildBand", 2345},
                                                {"ToolSelect", 2346},
                                                {"ToolHand", 2347},
                                                {"ToolZoom", 2348},
                                                {"ToolText", 2349},
                                                {"ToolFormat", 2350},
                                                {"ToolWindowInspector", 2351},
                                                {"ToolWindowDataTree", 2352},
                                                {"ToolWindowReportTree", 2353},
                                                {"MenuRecent", 2354},
                                                {"PaletteMemo", 2355},
                                                {"PalettePicture", 2356},
                                                {"PaletteLine", 2357},
                                                {"PaletteShape", 2358},
                                                {"MenuToolbars", 2379},
                                                {"MenuHelp", 2380},
                                                {"HelpContents", 2381},
                                                {"HelpAbout", 2382},
                                                {"AboutText", 2383},
                                                {"ReportTabOrder", 2384},
                                                {"ReportData", 2385},
                                                {"ReportVariables", 2386},
                                                {"ReportStyles", 2387},
                                                {"ReportOptions", 2388},
                                                {"MenuRun", 2389},
                                                {"ScriptRun", 2390},
                                                {"ScriptStepInto", 2391},
                                                {"ScriptStepOver", 2392},
                                                {"ScriptRunToCursor", 2393},
                                                {"ScriptPause", 2394},
                                                {"ScriptStop", 2395},
                                                {"ScriptBreakpoint", 2396},
                                                {"ScriptEvaluate", 2397},
                                                {"ReportConnections", 2398},
                                                {"ToolbarStandard", 2399},
                                                {"ToolbarPalette", 2400},
                                                {"ToolbarText", 2401},
                                                {"ToolbarFrame", 2402}};
    return numbers;
}

// The resource number of the hint of each command whose button shows no caption.
const QHash<QString, int>& hintNumbers() {
    // Built like the caption table; no number here also appears among the captions, and the only
    // gap in 2404 to 2425 is 2420, which belongs to FileNewItems.
    static const QHash<QString, int> numbers = {
        {"TextBold", 2404},        {"TextItalic", 2405},      {"TextUnderline", 2406},
        {"TextAlignLeft", 2407},   {"TextAlignCenter", 2408}, {"TextAlignRight", 2409},
        {"TextAlignBlock", 2410},  {"TextAlignTop", 2411},    {"TextAlignMiddle", 2412},
        {"TextAlignBottom", 2413}, {"TextFontColor", 2414},   {"FrameTop", 2415},
        {"FrameBottom", 2416},     {"FrameLeft", 2417},       {"FrameRight", 2418},
        {"FrameAll", 2419},        {"FrameNone", 2421},       {"FrameShadow", 2422},
        {"FrameFillColor", 2423},  {"FrameColor", 2424},      {"FrameStyle", 2425}};
    return numbers;
}

} // namespace

void LoadDesignerResources() {
    // The lambda runs in a static initializer, which C++ runs once even with concurrent callers,
    // so the blocks are added only on the first call; the bool exists only to hold that single
    // run.
    static const bool loaded = [] {
        using Block = report::TbwkResources::BuiltInBlock;
        // Both blocks go into the one table returned by report::Resources(), which the lookups
        // below read.
        report::Resources().AddBuiltInBlock(Block::Designer);
        report::Resources().AddBuiltInBlock(Block::Inspector);
        return true;
    }();
    // The static is never read; this only silences the unused-variable warning.
    Q_UNUSED(loaded);
}

QString DesignerCaption(const QString& command) {
    // Loading first makes sure the numbered resources exist before Get, whatever the caller did
    // beforehand.
    LoadDesignerResources();
    // For example, "FileNew" finds 2301 and the caption is read from the resource keyed "2301",
    // while an unlisted "Foo" returns "Foo".
    const auto it = captionNumbers().constFind(command);
    // Both calls return the same static hash, so the iterator from the first compares correctly
    // with the end from the second.
    if (it == captionNumbers().constEnd())
        return command;
    return report::Resources().Get(QString::number(*it));
}

QString DesignerHint(const QString& command) {
    LoadDesignerResources();
    // Hints come only from the hint table, so a command listed only among captions, such as
    // FileOpen, gets an empty hint.
    const auto it = hintNumbers().constFind(command);
    return it == hintNumbers().constEnd() ? QString()
                                          : report::Resources().Get(QString::number(*it));
}

QString BandTypeName(const report::TbwkBand& band) {
    LoadDesignerResources();
    // The name comes from the band's class info; a name "TbwkXyz" becomes "Xyz", which gives the
    // key "btXyz".
    QString name = band.classInfo()->Name;
    // Only a leading "Tbwk" is removed; any other name is used whole.
    if (name.startsWith(QLatin1String("Tbwk")))
        name.remove(0, 4);
    const QString key = QStringLiteral("bt") + name;
    // Exists is tested first, so a band type without a "bt" resource falls back to GetDescription.
    return report::Resources().Exists(key) ? report::Resources().Get(key) : band.GetDescription();
}

} // namespace bw::designer
