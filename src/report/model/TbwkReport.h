#pragma once

#include "core/ErrorList.h"
#include "core/ScriptValue.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkComponent.h"
#include "report/model/TbwkDataSetItems.h"
#include "report/model/TbwkReportOptions.h"
#include "report/model/TbwkStyles.h"
#include "report/model/TbwkVariables.h"

#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QTimer;

namespace bw {
class IniFile;
}

namespace bw::script {
class TktScript;
}

namespace bw::report {

class TbwkCalcContext;
class TbwkReportComponent;

// The root of a report tree and the object applications use: pages, the data-source list,
// variables, styles, the script, four option groups and the errors of the last operation. It
// loads and saves templates, prepares the report, shows it and opens the designer; the engine,
// script, preview, designer, progress and password windows it reaches through the interfaces
// of ReportServices.h.
class TbwkReport : public TbwkComponent {
    BW_DECLARE_CLASS

public:
    static constexpr const char* kVersion = "4.8.27";

    explicit TbwkReport(bw::Component* AOwner = nullptr);
    ~TbwkReport() override;

    // ---- published properties
    QString Version() const { return QString::fromLatin1(kVersion); }
    // Setting it always stores the library's version.
    void SetVersion(const QString&) {}
    const QString& ParentReport() const { return parentReport_; }
    // Loads the ancestor template (see the .cpp); an empty name ends the inheritance.
    void SetParentReport(const QString& name);
    TbwkComponent* DataSet() const { return dataSet_; }
    void SetDataSet(TbwkComponent* source);
    QString DataSetName() const;
    void SetDataSetName(const QString& name);
    bool DotMatrixReport = false;
    TbwkEngineOptions EngineOptions;
    QString IniFile = QStringLiteral("\\Software\\Bellwork");
    bool OldStyleProgress = false;
    TbwkCustomPreview* Preview() const { return preview_; }
    void SetPreview(TbwkCustomPreview* control);
    TbwkPreviewOptions PreviewOptions;
    TbwkPrintOptions PrintOptions;
    TbwkReportOptions ReportOptions;
    QString ScriptLanguage = QStringLiteral("ZuruzaRozuzo");
    QStringList ScriptText{QStringLiteral("begin"), QString(), QStringLiteral("end.")};
    bool ShowProgress = true;
    bool StoreInDFM = true;
    QString OnRunDialogs, OnStartReport, OnStopReport, OnReportPrint;

    // ---- host callbacks (never stored)
    std::function<void(TbwkReport&)> OnBeginDoc, OnEndDoc, OnAfterScriptCompile;
    std::function<void(TbwkReportComponent*)> OnBeforePrint, OnAfterPrint;
    std::function<void(const QString& varName, QVariant& value)> OnGetValue;
    std::function<void(TbwkComponent* page)> OnManualBuild;
    std::function<void(TbwkComponent*view, int button, int shift, bool&modified)> OnClickObject,
        OnDblClickObject;
    std::function<void(TbwkComponent* view)> OnMouseOverObject;
    std::function<void(TbwkReport&)> OnPreview;
    std::function<void(TbwkPreviewWindow*)> OnClosePreview;
    std::function<void(TbwkReport&)> OnPrintReport, OnAfterPrintReport;
    std::function<void(TbwkComponent* page, int copyNo)> OnPrintPage;
    std::function<void(TbwkReport&, TbwkProgressType, int)> OnProgressStart, OnProgress,
        OnProgressStop;
    // Loads an ancestor template into the report instead of the file lookup.
    std::function<void(TbwkReport&, const QString& templateName)> OnLoadTemplate;

    // ---- owned parts
    TbwkDataSetItems& DataSets() { return dataSets_; }
    const TbwkDataSetItems& DataSets() const { return dataSets_; }
    // Sources enabled for the designer.
    QList<Ref<TbwkComponent>> EnabledDataSets;
    TbwkVariables& Variables() { return variables_; }
    TbwkStyles& Styles() { return styles_; }
    // None clears the report's set; otherwise it copies the set and applies it.
    void SetStyles(const TbwkStyles* styles);
    // Sorted ignoring letter case, without duplicates.
    const QStringList& Errors() const { return errors_.lines(); }
    void AddError(const QString& message);
    void ClearErrors() { errors_.clear(); }
    // The names of the system variables (SystemVariables.h), in the designer's order.
    const QStringList& SystemVariables() const;

    // ---- run-time state
    QString FileName;
    bool Modified = false;
    bool Terminated() const { return terminated_; }
    // Setting it also stops a running script.
    void SetTerminated(bool value);
    QString ActiveObjectName;
    QStringList DrillDownState;
    // The ancestor report of an inherited report (a copy of the ancestor's tree), or none.
    TbwkReport* AncestorReport() const { return ancestor_.get(); }
    bool DesignerOpen() const { return designerOpen_; }
    // The runner's state for this report (see ReportServices.h), none until the runner sets it.
    TbwkReportRunState* RunState() const { return runState_.get(); }
    void SetRunState(std::unique_ptr<TbwkReportRunState> state) { runState_ = std::move(state); }
    TbwkPreviewWindow* PreviewWindow() const { return previewWindow_; }

    // ---- operations
    void Clear() override;
    // Clear and read the file; false (report empty, no message) when the file does not exist,
    // unless exceptionIfNotFound, which throws bw::FileError.
    bool LoadFromFile(const QString& fileName, bool exceptionIfNotFound = false);
    void LoadFromStream(QIODevice& stream) override;
    // Reads back a snapshot the program itself made of this report (the designer's undo and
    // redo): no password is asked and the errors are only collected.
    void ReloadFromStream(QIODevice& stream);
    // Atomic: a failed save leaves the old file. ParentReport is first stored in the form that
    // works beside the file: a Windows path with a drive letter becomes its file name, an
    // absolute path becomes relative to the file's folder.
    void SaveToFile(const QString& fileName);
    // The password is written in its stored form; a preview control is never written.
    void SaveToStream(QIODevice& stream,
                      TbwkSaveOptions options = TbwkSaveOption::Children) override;

    bool PrepareReport(bool clearLastReport = true);
    void ShowReport(bool clearLastReport = true);
    void ShowPreparedReport();
    void DesignReport(bool modal = true, bool mdiChild = false);
    bool DesignPreviewPage();
    // Turns the report into a child of a template; objects whose names the template has too are
    // dropped or renamed as conflicts says (Ask asks through ReportWindows, where cancelling
    // keeps the report as it was). True when the inheritance was made.
    bool InheritFromTemplate(const QString& templateName,
                             TbwkInheritConflicts conflicts = TbwkInheritConflicts::Ask);

    // Reports the errors by EngineOptions.NewSilentMode (message box, nothing, exception).
    void ShowErrors(const QString& text);

    // ---- calculation: names, expressions and script events (see TbwkCalcContext.h)
    TbwkCalcContext& CalcContext() { return *calc_; }
    // The report's script, with the built-in functions.
    bw::script::TktScript& Script();
    // Resolves a plain name (Alias."Field", system, report, global and script variables).
    bool GetValue(const QString& name, ScriptValue& value);
    // Evaluates a name or expression; errors raise TbwkCalcError ("Object: message", also in
    // Errors).
    ScriptValue Calc(const QString& expr);
    ScriptValue Calc(const QString& expr, bw::script::TktScript& script);
    // Calc for a running script: errors read "Error in Calc expression: ..." and are only raised.
    ScriptValue CalcFromScript(const QString& expr);
    // Registers the report's objects and functions with its script and compiles ScriptText;
    // false with clScrError in Errors when it does not compile.
    bool PrepareScript();
    void DoNotifyEvent(TbwkComponent* object, const QString& eventName, bool always = false);
    void DoParamEvent(const QString& eventName, QList<ScriptValue>& args, bool always = false);
    // The host's OnBeforePrint / OnAfterPrint, then the object's procedure of that event.
    void DoBeforePrint(TbwkReportComponent* object);
    void DoAfterPrint(TbwkReportComponent* object);
    // A click on a view in the preview: its OnPreviewClick (OnPreviewDblClick) procedure with
    // (view, button, shift, Modified), then the host's OnClickObject (OnDblClickObject).
    void DoPreviewClick(TbwkReportComponent* view, int button, int shift, bool& modified,
                        bool doubleClick);

    // ---- data sources
    // The source of the DataSets entry whose source's user name is alias (ASCII case ignored).
    TbwkComponent* GetDataset(const QString& alias) const;
    // Splits Alias."Field": the data source and the field name; false when the text has not
    // that form or the alias is unknown.
    bool GetDatasetAndField(const QString& text, TbwkComponent*& dataset, QString& field) const;
    // The bound entries of DataSets: user name and source, skipping user data sources when asked.
    QList<QPair<QString, TbwkComponent*>> GetDataSetList(bool omitUserDatasets = false) const;
    // With UseGlobalDataSetList the global list of sources, otherwise the enabled list.
    QList<TbwkComponent*> GetActiveDataSetList() const;
    // The lookup of a data source by name (DataSetName of the report, pages, bands, entries).
    // Entry is the asking entry, which is skipped in the report's own list.
    TbwkComponent* FindDataSource(const QString& name,
                                  const TbwkDataSetItem* entry = nullptr) const;
    // Replaces the global list of data sources (DataSetList in TbwkDataSet.h) for lookups and
    // the designer's list; none goes back to it.
    using GlobalDataSourcesFn = std::function<QList<TbwkComponent*>()>;
    static void SetGlobalDataSources(GlobalDataSourcesFn list);

    // ---- pages, settings, folders
    TbwkComponent* Pages(int index) const;
    int PagesCount() const { return int(Objects().size()); }
    // The settings store named by IniFile: "\Software\X\Y" maps to $XDG_CONFIG_HOME/X/Y.ini
    // (subkeys as sections), any other name is an INI file of that name.
    std::unique_ptr<bw::IniFile> GetIniFile() const;
    // The program's folder with a final "/"; a program sets its own (the voucher's app folder).
    static QString GetApplicationFolder();
    static void SetApplicationFolder(const QString& folder);

    // ---- progress notifications
    void ProgressStart(TbwkProgressType type);
    void Progress(TbwkProgressType type, int page);
    void ProgressStop(TbwkProgressType type);

    // ---- hooks of the component tree
    QString GetDescription() const override;
    void AppendErrors(const QStringList& errors) override;
    void SetLoadingSerializer(TbwkXMLSerializer* serializer) override;
    TbwkXMLSerializer* LoadingSerializer() const override;
    bool ThreadSafeLoads() const override { return EngineOptions.ThreadSafeMode; }
    AncestorLookupFn AncestorLookup() const override;
    void DefineProperties(PropDataFiler& filer) override;

private:
    // Normal: a user's load (asks for the password, reports errors). Reload: the report's own
    // snapshot back. Ancestor: an ancestor template read into this report. Copy: a snapshot
    // into another report, whose tree already holds the ancestors' objects, so ParentReport
    // is only kept, not loaded.
    enum class LoadKind { Normal, Reload, Ancestor, Copy };
    void loadTemplate(QIODevice& stream, LoadKind kind);
    void ensureDataPage();
    void loadAncestor(const QString& name);
    QString findAncestorFile(const QString& name) const;
    void clearAncestorMarks();
    bool runPreparation();
    // Shows the collected errors under the "clErrors" heading, by ShowErrors.
    void reportErrors();
    void copyTreeInto(TbwkReport& target, LoadKind kind);

    QString parentReport_;
    Ref<TbwkComponent> dataSet_;
    QString dataSetName_;
    Ref<TbwkCustomPreview> preview_;
    TbwkDataSetItems dataSets_{this};
    TbwkVariables variables_;
    TbwkStyles styles_{this};
    bw::ErrorList errors_;
    bool terminated_ = false;
    bool designerOpen_ = false;
    TbwkPreviewWindow* previewWindow_ = nullptr;
    std::unique_ptr<TbwkProgressWindow> progressWindow_;
    std::unique_ptr<TbwkReport> ancestor_;
    std::unique_ptr<TbwkReportRunState> runState_;
    std::unique_ptr<TbwkCalcContext> calc_;
    // Ancestor files being loaded (canonical paths), to stop a chain that loops.
    QStringList ancestorChain_;
    LoadKind loadKind_ = LoadKind::Normal;
    QList<TbwkXMLSerializer*> loadingSerializers_;
    std::unique_ptr<QTimer> timer_;
};

} // namespace bw::report
