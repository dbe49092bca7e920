#pragma once

#include "designer/DesignerContext.h"
#include "designer/DesignerSettings.h"
#include "report/model/ReportServices.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QStackedWidget;
class QTimer;
class QToolBar;

namespace bw {
class IniFile;
}

namespace bw::report {
class TbwkComponent;
class TbwkFont;
class TbwkPage;
class TbwkPictureCache;
class TbwkPictureView;
class TbwkReport;
} // namespace bw::report

namespace bw::designer {

class TDesignerWorkspace;
class TbwkClipboard;
class TbwkDataTreeForm;
class TbwkEvaluateForm;
class TbwkScriptDebugger;
class TbwkSyntaxMemo;
class TbwkWatchWindow;
class TbwkDesigner;
class TbwkObjectInspector;
enum class TbwkDesignerRestriction : int;
enum class TbwkDebugState;
class TbwkReportTreeForm;
class TbwkScrollBox;
class TbwkUndoBuffer;
struct TbwkDesignerFormPrivate;

// Where an alignment command puts the selected objects (the first selected is the reference).
enum class TbwkAlignment {
    Lefts,
    Rights,
    HorizontalCentres,
    Tops,
    Bottoms,
    VerticalCentres,
    SameWidth,
    SameHeight,
    SpaceHorizontally,
    SpaceVertically,
    CentreHorizontally,
    CentreVertically,
};

// Whether settings applied to the window keep its toolbars and tool windows where they are or
// put them back into the built-in arrangement.
enum class TbwkLayout { Current, BuiltIn };

// What a question about unsaved changes is answered with, and whether a close goes on.
enum class TbwkCloseDecision { Close, Stay };

// The visual editor of a report template: one page at a time in the workspace with rulers (or
// the script on the code tab), the object palette, toolbars, the status bar and the places
// where the tool windows dock. It keeps the undo history, works the clipboard, opens, saves and
// previews the report, and keeps its settings in the report's settings store between runs.
// The report opens it through its window services (DesignReport).
class TbwkDesignerForm : public QMainWindow,
                         public report::TbwkDesignerWindow,
                         public DesignerContext {
    Q_OBJECT

public:
    explicit TbwkDesignerForm(report::TbwkReport& report,
                              TbwkDesignTarget target = TbwkDesignTarget::Report,
                              QWidget* parent = nullptr);
    ~TbwkDesignerForm() override;

    // ---- the report's interface
    void PostInitialisation() override;
    void ShowModal() override;
    void ShowNonModal(std::function<void()> closed) override;

    QWidget* Window() override { return this; }
    report::TbwkReport& Report() const override { return report_; }
    TbwkDesignTarget Target() const override { return target_; }
    TbwkDesigner& Designer() const override { return designer_; }
    TDesignerWorkspace& Workspace() const override;
    const TbwkDesignerSettings& Settings() const override { return settings_; }
    const TbwkRecentFonts& RecentFonts() const { return recentFonts_; }
    QComboBox& FontNameBox() const;
    QComboBox& FontSizeBox() const;
    QLabel& FontPreview() const;
    TbwkObjectInspector& Inspector() const;
    TbwkSyntaxMemo& CodeEditor() const override;
    TbwkScriptDebugger& Debugger() const;
    TbwkWatchWindow& WatchWindow() const;
    // The evaluation dialog while it is open (Ctrl+F7), else none.
    TbwkEvaluateForm* EvaluateDialog() const;
    // The script as the code tab shows it, a line each.
    QStringList ScriptLines() const override;
    // Replaces the code tab's text (the report's script follows) and marks the report modified
    // when it differs.
    void SetScriptLines(const QStringList& lines) override;
    // Shows the code tab with the code editor focused and its caret at a line and column
    // (both counted from 0, clamped to the text).
    void ShowScriptPosition(int line, int column) override;
    QComboBox& ZoomBox() const;
    QLabel& StatusPanel(int index) const;
    // The first tool window place of a side: the inspector's (left), the data tree's (right).
    QDockWidget& ToolWindowPlace(Qt::DockWidgetArea area) const;
    // The report tree's place, below the inspector.
    QDockWidget& ReportTreePlace() const;
    // The commands by name (FileNew, FileOpen, FileSave, EditUndo, ...); none when unknown.
    QAction* Command(const QString& name) const;

    // Whether the host forbids something.
    bool Restricted(TbwkDesignerRestriction restriction) const override {
        return restricted(int(restriction));
    }

    // ---- state
    report::TbwkPage* CurrentPage() const override { return currentPage_; }
    // Shows a page (none: the code tab).
    void SetCurrentPage(report::TbwkPage* page) override;
    bool Modified() const { return modified_; }
    // Every change goes through here: true records an undo state, enables Save and refreshes
    // the views; false (after a load or a save) records the state as the first one.
    void SetModified(bool value) override;
    double Zoom() const;
    // Limited to (0, 20]: 0 becomes 1, above 20 becomes 20.
    void SetZoom(double zoom);
    TbwkDesignerUnits Units() const override { return settings_.Units; }
    void SetUnits(TbwkDesignerUnits units);
    // The recent files, newest last.
    const QStringList& RecentFiles() const { return settings_.RecentFiles; }

    // The context menu of the workspace for the selection, built anew each time: Edit, Add child
    // band, the component editor's items, the clipboard commands and the order commands.
    // The caller owns it.
    QMenu* CreateContextMenu(QWidget* parent);
    // Keeps a picture view's picture in the designer's picture cache (after it was edited).
    void RememberPicture(report::TbwkPictureView& view) override;
    // Opens the editing dialog of the first selected object (its component editor's).
    void EditSelection();
    // The list of the window's commands with their shortcuts, and the about box.
    void ShowHelp();
    void ShowAbout();

    // Takes new settings (the options dialog's) into the window and the workspace.
    void ApplySettings(const TbwkDesignerSettings& settings, TbwkLayout layout);
    // The designer options dialog; OK applies its settings.
    void EditOptions();

    // ---- the report-wide dialogs (DesignerReportDialogs.cpp); OK marks the report modified and
    // refreshes what shows the changed part
    void ShowPageSettings();
    void ShowTabOrder();
    void ShowReportData();
    void ShowVariables();
    void ShowStyles();
    void ShowReportOptions();
    // The tool windows in their dock places.
    TbwkDataTreeForm& DataTree() const;
    TbwkReportTreeForm& ReportTree() const;

    // ---- commands
    // Before a modified report is replaced: asks whether to save it first (Yes saves); false
    // when the user cancels or the save fails.
    bool SaveChangesFirst() override;
    // The new-items dialog: a registered wizard or a report from a template.
    void NewItems();
    void NewReport();
    void NewPage();
    // A dialog page at (265, 150), 300 × 200, with the designer's default font.
    void NewDialog();
    // Asks about unsaved changes first; false when nothing was opened.
    bool OpenFile(const QString& fileName);
    void Open();
    // False when the save failed or was cancelled.
    bool Save(bool saveAs = false);
    void Preview();
    void Undo();
    void Redo();
    void Cut();
    void Copy();
    void Paste();
    void DeleteSelection();
    void DeletePage();
    void SelectAll();
    void BringToFront();
    void SendToBack();
    void Align(TbwkAlignment alignment);
    void DeleteGuides();
    // Find asks for a text and searches the page's text objects (or, on the code tab, the
    // script) from the top; FindNext goes on after the last match. False when nothing more.
    void Find();
    bool FindNext();
    // Replace asks for the text and its replacement; each match asks whether to replace it
    // (All replaces every following one without asking).
    void Replace();
    // Adds a band of a class below the lowest horizontal band of the page.
    report::TbwkComponent* InsertBand(const bw::ClassInfo& bandClass);
    void AddChildBand();
    // Starts inserting objects of a palette class (none: the select tool).
    void StartInsertion(const bw::ClassInfo* cls, int flags = 0);
    // Before the report's tree is replaced as a whole, and the views brought back after.
    void Lock() override;
    void Unlock() override;
    void ReloadReport() override;
    // The question about unsaved changes a close asks (none when nothing needs asking).
    TbwkCloseDecision QueryClose();

    std::function<void()> OnClosed;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createCommands();
    void createMenus();
    void createToolBars();
    // The text and frame toolbars (DesignerFormatBars.cpp).
    void createFormatBars();
    // Applies change to every selected object but the page and those that may not be
    // modified; marks the report modified when one changed.
    void forEachSelected(const std::function<bool(report::TbwkComponent&)>& change);
    // Changes the font of every selected object that shows one.
    void changeFont(const std::function<void(report::TbwkFont&)>& change);
    void openColorSelector(QWidget& button, const std::function<void(uint32_t)>& apply);
    void showFormatOfSelection();
    void fillFontBox();
    void showFontPreview(const QString& family);
    // Puts a chosen font on top of the recent fonts and keeps them in the settings store.
    void chooseFont(const QString& name);
    void createCentre();
    void createStatusBar();
    void createDocks();
    // The object inspector in its dock place, fed with the page's objects and the selection
    // (DesignerInspection.cpp).
    void createInspector();
    // The Toolbars submenu of the View menu (every toolbar and tool window) and the Help menu
    // (DesignerWindowMenus.cpp).
    void createWindowMenus();
    void inspectSelection();
    void runComponentEditorItem(int tag, bool checked);
    // The report-wide commands and the data and report trees (DesignerReportDialogs.cpp).
    void createReportCommands();
    void createToolWindows();
    void refreshToolWindows();
    QAction* addCommand(const QString& name, const QString& caption, const QKeySequence& key,
                        const std::function<void()>& run);
    void updateCommands();
    void updateCaption();
    void updateRulers();
    // The zoom box shows the workspace's zoom.
    void showZoom();
    void updateRecentMenu();
    void rebuildTabs();
    // The report's pages in tab order (the data page too).
    QList<report::TbwkPage*> reportPages() const;
    // The object palette for the current page's kind, from the designer's registry.
    void rebuildPalette();
    void showPosition(const QRectF& rect);
    void applyWorkspaceSettings();
    void insertObject(const QRectF& rect);
    void loadSettings();
    void saveSettings();
    // The window's bounds and the arrangement of its toolbars and tool windows.
    void restoreLayout(const bw::IniFile& ini);
    void saveLayout(bw::IniFile& ini) const;
    bool restricted(int restriction) const;
    // One search step from the kept position: selects the match; false when none is left.
    bool findOnce();
    void replaceMatch();
    // Whose snapshots undo keeps: the report, or the page while a prepared page is edited.
    report::TbwkComponent& undoTarget();
    // A page of the same kind made in place of the edited prepared page (undo and redo).
    report::TbwkPage* replacePreparedPage();
    // After an undo or redo: the script, the tabs and the page at that index shown again.
    void showRestoredState(int pageIndex, const QStringList& selected);
    // The names of the selected objects (none while the page is selected).
    QStringList selectedNames() const;
    // After the report's tree was replaced (undo, redo, preview): the tabs, the page at that
    // index, the inspector and the trees on the new objects, and the objects of the given
    // names selected where they still exist.
    void showReloadedPage(int pageIndex, const QStringList& selected);
    // Takes the code editor's text into the report's script.
    void takeScript();
    // ---- code tab and debugger (DesignerCodeTab.cpp)
    void createCodeEditor();
    // The watch window, the debugger and its commands.
    void createDebugger();
    // The report's script and language into the code editor.
    void loadScriptIntoEditor();
    // The caret at the compile error and its text in the editor's message bar.
    void showCompileError();
    // The status bar on the code tab: the caret's line and column.
    void showCaretPosition();
    void showDebugStop();
    // While the debugger runs from a stop: the window above the modal preview while stopped,
    // below it while the run goes on, and with its own modality once the run ended.
    void followDebugState(TbwkDebugState state);
    void reshowWithModality(Qt::WindowModality modality);
    void evaluateSelection();
    void updateDebugCommands();
    // The code editor's font and the watch list from the settings.
    void applyCodeSettings();
    // Runs a command of the window; its errors are shown, never thrown at Qt.
    void command(const std::function<void()>& action);
    QString fileTitle() const;

    report::TbwkReport& report_;
    TbwkDesignTarget target_;
    // While a prepared page is edited: the designer component made current for the window,
    // with the host's defaults and the page-editing restrictions.
    std::unique_ptr<TbwkDesigner> pageDesigner_;
    TbwkDesigner& designer_;
    TbwkDesignerSettings settings_;
    std::unique_ptr<report::TbwkPictureCache> pictures_;
    std::unique_ptr<TbwkUndoBuffer> undo_;
    std::unique_ptr<TbwkClipboard> clipboard_;
    report::TbwkPage* currentPage_ = nullptr;
    bool modified_ = false;
    bool loadingScript_ = false;
    bool closing_ = false;

    // While a node chosen in the report tree selects its object (the tree stays as it is).
    bool treeSelecting_ = false;
    std::function<void()> closed_;
    QByteArray defaultLayout_;
    TbwkRecentFonts recentFonts_;
    // The window's widgets, commands and the state of its searches and debugger runs.
    std::unique_ptr<TbwkDesignerFormPrivate> d_;
};

// The report's window services of a program with the designer: those of the preview library
// and the designer window.
std::unique_ptr<report::TbwkReportWindows> MakeDesignerWindows();
void RegisterDesignerWindows();

} // namespace bw::designer
