// The designer window's construction (the centre, commands, menus, toolbars, status bar and
// tool window places), its state and commands' enabling, and the reload of the report's tree
// after it was replaced.
#include "designer/TbwkDesignerFormPrivate.h"

#include "core/IniFile.h"
#include "core/Numbers.h"
#include "designer/DesignerCaptions.h"
#include "designer/DesignerRegistry.h"
#include "designer/ObjectImages.h"
#include "designer/TbwkClipboard.h"
#include "designer/TbwkDesigner.h"
#include "designer/TbwkDesignerOptionsForm.h"
#include "designer/TbwkRuler.h"
#include "designer/TbwkScrollBox.h"
#include "designer/TbwkUndoBuffer.h"
#include "designer/code/TbwkScriptDebugger.h"
#include "designer/code/TbwkSyntaxMemo.h"
#include "designer/inspector/TbwkObjectInspector.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "designer/workspace/TMarginsPanel.h"
#include "platform/EntryPoint.h"
#include "platform/SystemColors.h"
#include "platform/UiServices.h"
#include "preview/PreviewWindows.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/persist/Resources.h"
#include "report/views/TbwkLineView.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureCache.h"
#include "report/views/TbwkPictureView.h"
#include "report/views/TbwkShapeView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace bw::designer {

using namespace bw::report;
using bw::numbers::bw01cm;
using bw::platform::ui;

namespace {

// Null-safe; the test is by class name through the class info, so it also holds for classes
// derived from the dot-matrix page.
bool isDotMatrix(const TbwkComponent* page) {
    return page && page->classInfo()->InheritsFrom(QStringLiteral("TbwkDMPPage"));
}

} // namespace

namespace {

// The designer component of a window editing a prepared page: the host's defaults and
// restrictions, and what editing one page of finished output forbids.
std::unique_ptr<TbwkDesigner> pageDesignerFor(TbwkDesignTarget target) {
    // The main report target gets no component of its own, so the form uses the host's component
    // directly.
    if (target != TbwkDesignTarget::PreparedPage)
        return nullptr;
    // Only these settings are copied from the host; margins, paper, directories and the event
    // handlers keep the new component's own values.
    const TbwkDesigner& host = CurrentDesigner();
    auto designer = std::make_unique<TbwkDesigner>();
    designer->DefaultFont().Assign(host.DefaultFont());
    designer->DefaultScriptLanguage = host.DefaultScriptLanguage;
    designer->TemplatesExt = host.TemplatesExt;
    designer->RTLLanguage = host.RTLLanguage;
    designer->MemoParentFont = host.MemoParentFont;
    using R = TbwkDesignerRestriction;
    // The host's restrictions are kept and the page-editing ones are added, so a host that forbids
    // saving still forbids it here.
    designer->Restrictions = host.Restrictions | R::drDontDeletePage | R::drDontCreatePage |
                             R::drDontCreateReport | R::drDontLoadReport | R::drDontPreviewReport |
                             R::drDontEditVariables | R::drDontChangeReportOptions;
    return designer;
}

} // namespace

// designer_ refers to the form's own page designer when one was made, else to the host's current
// component.
TbwkDesignerForm::TbwkDesignerForm(TbwkReport& report, TbwkDesignTarget target, QWidget* parent)
    : QMainWindow(parent), report_(report), target_(target), pageDesigner_(pageDesignerFor(target)),
      designer_(pageDesigner_ ? *pageDesigner_ : CurrentDesigner()),
      d_(std::make_unique<TbwkDesignerFormPrivate>()) {
    // The picture cache comes first because the undo buffer and the clipboard are both given its
    // pointer.
    LoadDesignerResources();
    pictures_ = std::make_unique<TbwkPictureCache>();
    undo_ = std::make_unique<TbwkUndoBuffer>(pictures_.get());
    clipboard_ = std::make_unique<TbwkClipboard>(pictures_.get());
    createCentre();
    createCommands();
    createMenus();
    // Menus are built after the commands they list, and toolbars after menus, because the palette
    // reuses the band menu's action.
    createReportCommands();
    createToolBars();
    createFormatBars();
    createStatusBar();
    createDocks();
    createInspector();
    createToolWindows();
    createDebugger();
    createWindowMenus();
    // The built-in arrangement is captured before the stored settings are loaded and applied.
    defaultLayout_ = saveState();
    // The built-in layout is maximised; this is the size the window returns to from there.
    resize(1100, 800);
    setWindowState(windowState() | Qt::WindowMaximized);
    loadSettings();
    applyWorkspaceSettings();
    // The reload comes last: it reaches the workspace, undo buffer, clipboard, band menu and tool
    // windows, which must all exist by then.
    ReloadReport();
    // The Paste command follows the system clipboard.
    auto* pasteTimer = new QTimer(this);
    // The poll runs once a second through command(), so an error while reading the clipboard goes
    // the same way as a command's.
    connect(pasteTimer, &QTimer::timeout, this, [this] { command([this] { updateCommands(); }); });
    pasteTimer->start(1000);
}

TbwkDesignerForm::~TbwkDesignerForm() {
    // The workspace must forget the report's objects before anything of the report goes.
    d_->workspace->ClearObjects();
}

// ---- the window's parts

TDesignerWorkspace& TbwkDesignerForm::Workspace() const {
    return *d_->workspace;
}

QComboBox& TbwkDesignerForm::FontNameBox() const {
    return *d_->fontName;
}

QComboBox& TbwkDesignerForm::FontSizeBox() const {
    return *d_->fontSize;
}

QLabel& TbwkDesignerForm::FontPreview() const {
    return *d_->fontPreview;
}

TbwkObjectInspector& TbwkDesignerForm::Inspector() const {
    return *d_->inspector;
}

TbwkSyntaxMemo& TbwkDesignerForm::CodeEditor() const {
    return *d_->code;
}

TbwkScriptDebugger& TbwkDesignerForm::Debugger() const {
    return *d_->debugger;
}

TbwkWatchWindow& TbwkDesignerForm::WatchWindow() const {
    return *d_->watches;
}

QComboBox& TbwkDesignerForm::ZoomBox() const {
    return *d_->zoomBox;
}

TbwkDataTreeForm& TbwkDesignerForm::DataTree() const {
    return *d_->dataTree;
}

TbwkReportTreeForm& TbwkDesignerForm::ReportTree() const {
    return *d_->reportTree;
}

// ---- construction

void TbwkDesignerForm::createCentre() {
    // The centre is a tab bar over a stack; the stack holds the code editor's page and then the
    // page view.
    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d_->tabs = new QTabBar(centre);
    d_->tabs->setMovable(true);
    layout->addWidget(d_->tabs);
    d_->stack = new QStackedWidget(centre);
    layout->addWidget(d_->stack, 1);

    createCodeEditor();

    auto* pageView = new QWidget(d_->stack);
    // A 2×2 grid: the horizontal ruler sits above the scroll box and the vertical ruler to its
    // left, leaving the top-left cell empty.
    auto* grid = new QGridLayout(pageView);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    d_->hRuler = new TbwkRuler(Qt::Horizontal, pageView);
    d_->hRuler->setFixedHeight(20);
    d_->vRuler = new TbwkRuler(Qt::Vertical, pageView);
    d_->vRuler->setFixedWidth(20);
    d_->scrollBox = new TbwkScrollBox(pageView);
    // The sheet is the widget that scrolls; the workspace lives on it.
    d_->sheet = new QWidget;
    d_->workspace = new TDesignerWorkspace(d_->sheet);
    d_->scrollBox->setWidget(d_->sheet);
    grid->addWidget(d_->hRuler, 0, 1);
    grid->addWidget(d_->vRuler, 1, 0);
    grid->addWidget(d_->scrollBox, 1, 1);
    d_->stack->addWidget(pageView);
    setCentralWidget(centre);

    // Tab 0 is the code tab, and index -1 (no tab) is treated the same. Tab n counts the report's
    // pages, the data page included: index 2 selects the second page object. An index with no page
    // does nothing.
    connect(d_->tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index <= 0) {
            SetCurrentPage(nullptr);
            return;
        }
        int n = 0;
        for (TbwkComponent* c : report_.Objects()) {
            if (auto* page = dynamic_cast<TbwkPage*>(c); page && ++n == index) {
                // Skips a redundant switch when the tab change comes from selecting the current
                // page again.
                if (page != currentPage_)
                    SetCurrentPage(page);
                return;
            }
        }
    });
    // Dragging a page's tab reorders the pages; the code tab stays first.
    connect(d_->tabs, &QTabBar::tabMoved, this, [this](int from, int to) {
        const QList<TbwkPage*> pages = reportPages();
        // Moving the code tab, or a tab past the pages, is undone by rebuilding the tabs from the
        // report and selecting the current page again.
        if (from == 0 || to == 0 || from > pages.size() || to > pages.size()) {
            rebuildTabs();
            SetCurrentPage(currentPage_);
            return;
        }
        // The tab has already moved. The report follows: from 3 to 1 puts the third page at the
        // position the first page held among the report's objects.
        report_.MoveChild(pages[from - 1], int(report_.Objects().indexOf(pages[to - 1])));
        SetModified(true);
    });
    // Either scroll bar moving shifts the rulers' origin.
    connect(d_->scrollBox->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { updateRulers(); });
    connect(d_->scrollBox->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { updateRulers(); });

    // Every workspace change counts as an undo step through SetModified. The inspector check is
    // there because the callback exists before the inspector does.
    d_->workspace->OnModified = [this] {
        SetModified(true);
        if (d_->inspector)
            d_->inspector->UpdateProperties();
    };
    // Clicking the page itself counts as no selection: both position panels are emptied until the
    // mouse moves.
    d_->workspace->OnSelectionChanged = [this] {
        // The selection's place, or nothing until the mouse moves over the page.
        if (d_->workspace->PageSelected() || d_->workspace->Selection().isEmpty()) {
            d_->panels[1]->clear();
            d_->panels[2]->clear();
        } else {
            showPosition(d_->workspace->SelectionRect());
        }
        updateCommands();
        showFormatOfSelection();
        inspectSelection();
        refreshToolWindows();
    };
    d_->workspace->OnNotifyPosition = [this](const QRectF& r) { showPosition(r); };
    d_->workspace->OnInsert = [this](const QRectF& r) { insertObject(r); };
    d_->workspace->OnZoomChanged = [this](double zoom) { SetZoom(zoom); };
    d_->workspace->OnContextMenu = [this](QPoint at) {
        // The menu is deleted when exec returns.
        std::unique_ptr<QMenu> menu(CreateContextMenu(this));
        menu->exec(at);
    };
    d_->workspace->OnEdit = [this] { command([this] { EditSelection(); }); };
}

// The tooltip and shortcut are set only when there is one. Every command is registered by name for
// Command() and updateCommands, and runs its work through command().
QAction* TbwkDesignerForm::addCommand(const QString& name, const QString& caption,
                                      const QKeySequence& key, const std::function<void()>& run) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (const QString hint = DesignerHint(name); !hint.isEmpty())
        action->setToolTip(hint);
    if (!key.isEmpty())
        action->setShortcut(key);
    connect(action, &QAction::triggered, this, [this, run] { command(run); });
    d_->commands.insert(name, action);
    return action;
}

// Captions come from the command's name through DesignerCaption; the names are also the keys of
// updateCommands and the menus.
void TbwkDesignerForm::createCommands() {
    const auto add = [this](const char* name, const QKeySequence& key,
                            const std::function<void()>& run) {
        const QString n = QString::fromLatin1(name);
        return addCommand(n, DesignerCaption(n), key, run);
    };
    add("FileNewItems", {}, [this] { NewItems(); });
    add("FileNew", {}, [this] { NewReport(); });
    add("FileNewPage", {}, [this] { NewPage(); });
    add("FileNewDialog", {}, [this] { NewDialog(); });
    add("FileOpen", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { Open(); });
    add("FileSave", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Save(false); });
    add("FileSaveAs", {}, [this] { Save(true); });
    add("FilePreview", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { Preview(); });
    add("FileExit", QKeySequence(Qt::ALT | Qt::Key_X), [this] { close(); });
    add("EditUndo", QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { Undo(); });
    add("EditRedo", {}, [this] { Redo(); });
    add("EditCut", QKeySequence(Qt::CTRL | Qt::Key_X), [this] { Cut(); });
    add("EditCopy", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { Copy(); });
    add("EditPaste", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { Paste(); });
    add("EditDelete", {}, [this] { DeleteSelection(); });
    add("EditDeletePage", {}, [this] { DeletePage(); });
    add("EditSelectAll", QKeySequence(Qt::CTRL | Qt::Key_A), [this] { SelectAll(); });
    add("EditGroup", {}, [this] { d_->workspace->GroupSelection(); });
    add("EditUngroup", {}, [this] { d_->workspace->UngroupSelection(); });
    add("EditBringToFront", {}, [this] { BringToFront(); });
    add("EditFind", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { Find(); });
    add("EditReplace", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { Replace(); });
    // Find Next starts disabled; updateCommands does not enable it.
    add("EditFindNext", QKeySequence(Qt::Key_F3), [this] { FindNext(); })->setEnabled(false);
    add("EditSendToBack", {}, [this] { SendToBack(); });
    // A toggle runs its setter on toggled. The initial state is set before the connection is made,
    // so building the command does not call the setter.
    const auto toggle = [this, add](const char* name, bool on,
                                    const std::function<void(bool)>& set) {
        QAction* action = add(name, {}, {});
        action->setCheckable(true);
        action->setChecked(on);
        connect(action, &QAction::toggled, this, [set](bool value) { set(value); });
    };
    toggle("ViewRulers", true, [this](bool on) {
        settings_.ShowRulers = on;
        d_->hRuler->setVisible(on);
        d_->vRuler->setVisible(on);
    });
    toggle("ViewGuides", true, [this](bool on) {
        settings_.ShowGuides = on;
        d_->workspace->SetShowGuides(on);
    });
    toggle("ViewGrid", true, [this](bool on) {
        settings_.ShowGrid = on;
        d_->workspace->SetShowGrid(on);
    });
    toggle("ViewAlignToGrid", true, [this](bool on) {
        settings_.GridAlign = on;
        d_->workspace->SetAlignToGrid(on);
    });
    add("ViewDeleteGuides", {}, [this] { DeleteGuides(); });
    add("ViewOptions", {}, [this] { EditOptions(); });
    const std::pair<const char*, TbwkAlignment> alignments[] = {
        {"AlignLefts", TbwkAlignment::Lefts},
        {"AlignRights", TbwkAlignment::Rights},
        {"AlignHCentres", TbwkAlignment::HorizontalCentres},
        {"AlignTops", TbwkAlignment::Tops},
        {"AlignBottoms", TbwkAlignment::Bottoms},
        {"AlignVCentres", TbwkAlignment::VerticalCentres},
        {"AlignSameWidth", TbwkAlignment::SameWidth},
        {"AlignSameHeight", TbwkAlignment::SameHeight},
        {"AlignSpaceH", TbwkAlignment::SpaceHorizontally},
        {"AlignSpaceV", TbwkAlignment::SpaceVertically},
        {"AlignCentreH", TbwkAlignment::CentreHorizontally},
        {"AlignCentreV", TbwkAlignment::CentreVertically},
    };
    for (const auto& [name, alignment] : alignments) {
        // Copied into a plain local because a structured binding cannot be captured by a C++17
        // lambda.
        const TbwkAlignment a = alignment;
        add(name, {}, [this, a] { Align(a); });
    }
    add("AddChildBand", {}, [this] { AddChildBand(); });
    add("EditEdit", {}, [this] { EditSelection(); });

    // The group makes the tool actions exclusive: checking one unchecks the others.
    auto* tools = new QActionGroup(this);
    const std::pair<const char*, TbwkDesignerTool> toolList[] = {
        {"ToolSelect", TbwkDesignerTool::Select},
        {"ToolHand", TbwkDesignerTool::Hand},
        {"ToolZoom", TbwkDesignerTool::Zoom},
        {"ToolText", TbwkDesignerTool::Text},
        {"ToolFormat", TbwkDesignerTool::FormatPainter},
    };
    for (const auto& [name, tool] : toolList) {
        const TbwkDesignerTool t = tool;
        // Choosing a tool first ends any object insertion in progress.
        QAction* action = add(name, {}, [this, t] {
            StartInsertion(nullptr);
            d_->workspace->SetTool(t);
        });
        action->setCheckable(true);
        tools->addAction(action);
    }
    Command("ToolSelect")->setChecked(true);
}

QAction* TbwkDesignerForm::Command(const QString& name) const {
    // Gives null for a name that was never added.
    return d_->commands.value(name);
}

void TbwkDesignerForm::createMenus() {
    QMenu* file = menuBar()->addMenu(DesignerCaption("MenuFile"));
    for (const char* name : {"FileNewItems", "FileNew", "FileNewPage", "FileNewDialog", "FileOpen",
                             "FileSave", "FileSaveAs"})
        file->addAction(Command(QString::fromLatin1(name)));
    file->addSeparator();
    file->addAction(Command("FilePreview"));
    d_->recentMenu = file->addMenu(DesignerCaption("MenuRecent"));
    file->addSeparator();
    file->addAction(Command("FileExit"));

    QMenu* edit = menuBar()->addMenu(DesignerCaption("MenuEdit"));
    // A null entry marks a separator.
    for (const char* name : std::initializer_list<const char*>{
             "EditUndo", "EditRedo", nullptr, "EditCut", "EditCopy", "EditPaste", "EditDelete",
             "EditDeletePage", "EditSelectAll", "EditEdit", nullptr, "EditGroup", "EditUngroup",
             "EditBringToFront", "EditSendToBack", nullptr, "EditFind", "EditReplace",
             "EditFindNext"}) {
        if (name)
            edit->addAction(Command(QString::fromLatin1(name)));
        else
            edit->addSeparator();
    }
    QMenu* report = menuBar()->addMenu(DesignerCaption("MenuReport"));
    d_->bandMenu = report->addMenu(DesignerCaption("InsertBand"));
    for (const ClassInfo* cls : BandClasses()) {
        // Each band class is made once, without an owner, only to read its type name for the
        // caption, and is deleted at once. A class that is not a band is shown under its class
        // name.
        auto* probe = static_cast<TbwkComponent*>(cls->Create(nullptr));
        auto* band = dynamic_cast<TbwkBand*>(probe);
        const QString caption = band ? BandTypeName(*band) : cls->Name;
        delete probe;
        d_->bandMenu->addAction(caption, this,
                                [this, cls] { command([this, cls] { InsertBand(*cls); }); });
    }
    report->addAction(Command("AddChildBand"));

    QMenu* view = menuBar()->addMenu(DesignerCaption("MenuView"));
    for (const char* name :
         {"ViewRulers", "ViewGuides", "ViewDeleteGuides", "ViewGrid", "ViewAlignToGrid"})
        view->addAction(Command(QString::fromLatin1(name)));
    QMenu* align = menuBar()->addMenu(DesignerCaption("MenuAlign"));
    for (const char* name : {"AlignLefts", "AlignRights", "AlignHCentres", "AlignTops",
                             "AlignBottoms", "AlignVCentres", "AlignSameWidth", "AlignSameHeight",
                             "AlignSpaceH", "AlignSpaceV", "AlignCentreH", "AlignCentreV"})
        align->addAction(Command(QString::fromLatin1(name)));
}

void TbwkDesignerForm::createToolBars() {
    QToolBar* standard = addToolBar(DesignerCaption("ToolbarStandard"));
    standard->setObjectName(QStringLiteral("Standard"));
    for (const char* name : std::initializer_list<const char*>{
             "FileNew", "FileOpen", "FileSave", "FilePreview", nullptr, "EditCut", "EditCopy",
             "EditPaste", nullptr, "EditUndo", "EditRedo"}) {
        if (name)
            standard->addAction(Command(QString::fromLatin1(name)));
        else
            standard->addSeparator();
    }
    d_->zoomBox = new QComboBox(standard);
    d_->zoomBox->setEditable(true);
    d_->zoomBox->addItems(
        {"25%", "50%", "75%", "100%", "150%", "200%", res("zmPageWidth"), res("zmWholePage")});
    standard->addWidget(d_->zoomBox);
    // Page width: the viewport width less 20 pixels, over the panel's width at 100%, found by
    // dividing its size by the current zoom. A viewport 820 wide and a panel 800 wide give
    // (820-20)/800 = 1.0. Whole page also takes the height ratio when smaller: a viewport 620 high
    // and a panel 1200 high give 0.5.
    const auto applyZoomText = [this](const QString& text) {
        command([this, text] {
            if (text == res("zmPageWidth") || text == res("zmWholePage")) {
                // Nothing to fit on the code tab or without a page in the workspace.
                if (!currentPage_ || !d_->workspace->Page())
                    return;
                const QSize visible = d_->scrollBox->viewport()->size();
                const QSize panel = d_->workspace->MarginsPanel()->size() / Zoom();
                double zoom = double(visible.width() - 20) / panel.width();
                if (text == res("zmWholePage"))
                    zoom = std::min(zoom, double(visible.height() - 20) / panel.height());
                SetZoom(zoom);
                return;
            }
            // Typed text such as "150%" becomes 1.5; text that does not parse is ignored.
            QString digits = text;
            digits.remove(u'%');
            if (const auto value = bw::numbers::tryParseFloat(digits))
                SetZoom(*value / 100);
        });
    };
    connect(d_->zoomBox, &QComboBox::textActivated, this, applyZoomText);

    QToolBar* palette = addToolBar(DesignerCaption("ToolbarPalette"));
    palette->setObjectName(QStringLiteral("Palette"));
    // The palette is moved to the left edge; it ends with the band menu, and rebuildPalette
    // inserts the object actions in front of it.
    addToolBar(Qt::LeftToolBarArea, palette);
    for (const char* name : {"ToolSelect", "ToolHand", "ToolZoom", "ToolText", "ToolFormat"})
        palette->addAction(Command(QString::fromLatin1(name)));
    palette->addSeparator();
    palette->addAction(d_->bandMenu->menuAction());
    d_->palette = palette;
}

void TbwkDesignerForm::rebuildPalette() {
    // The previous page kind's actions go first; deleteLater because one of them may be the action
    // being triggered.
    for (QAction* action : d_->objectActions) {
        d_->palette->removeAction(action);
        action->deleteLater();
    }
    d_->objectActions.clear();
    // The data page flag is tested before the dialog flag and the dot-matrix class. The code tab
    // (no page) and any other page count as a report page.
    TbwkPageKind kind = TbwkPageKind::ReportPage;
    if (currentPage_ && currentPage_->classInfo()->HasFlag(kClassDataPage))
        kind = TbwkPageKind::DataPage;
    else if (currentPage_ && currentPage_->classInfo()->HasFlag(kClassDialogPage))
        kind = TbwkPageKind::DialogPage;
    else if (isDotMatrix(currentPage_))
        kind = TbwkPageKind::DotMatrixPage;
    const auto makeAction = [&](const TbwkObjectItem& item, QObject* parent) {
        auto* action = new QAction(Resources().Get(item.hint), parent);
        action->setIcon(ObjectImageIcon(item.imageIndex));
        return action;
    };
    const QList<TbwkObjectItem> offered = DesignerRegistry().ObjectsFor(kind);
    for (const TbwkObjectItem& item : offered) {
        // An item with both a class and a category is shown only inside the menu of its category's
        // entry.
        if (item.cls && !item.category.isEmpty())
            continue; // listed in its category's menu
        QAction* action = makeAction(item, d_->palette);
        if (item.cls) {
            const ClassInfo* cls = item.cls;
            const int key = item.key;
            action->setObjectName(QStringLiteral("Palette") + cls->Name);
            connect(action, &QAction::triggered, this,
                    [this, cls, key] { command([this, cls, key] { StartInsertion(cls, key); }); });
        } else {
            // An item without a class stands for a category: its button opens a menu of every
            // offered class with the same category.
            auto* menu = new QMenu(this);
            for (const TbwkObjectItem& member : offered) {
                if (!member.cls || member.category != item.category)
                    continue;
                QAction* entry = makeAction(member, menu);
                const ClassInfo* cls = member.cls;
                const int key = member.key;
                connect(entry, &QAction::triggered, this, [this, cls, key] {
                    command([this, cls, key] { StartInsertion(cls, key); });
                });
                menu->addAction(entry);
            }
            action->setMenu(menu);
        }
        // Under drDontInsertObject the buttons stay visible but disabled.
        action->setEnabled(!restricted(int(TbwkDesignerRestriction::drDontInsertObject)));
        d_->palette->insertAction(d_->bandMenu->menuAction(), action);
        d_->objectActions.append(action);
    }
    // Bands are offered only when designing the report itself and only on report or dot-matrix
    // pages.
    d_->bandMenu->menuAction()->setVisible(
        target_ == TbwkDesignTarget::Report &&
        (kind == TbwkPageKind::ReportPage || kind == TbwkPageKind::DotMatrixPage));
}

void TbwkDesignerForm::createStatusBar() {
    // Panel 0 is narrower; panels 1 and 2 show the selection's position and size.
    for (int i = 0; i < 3; ++i) {
        d_->panels[i] = new QLabel(this);
        d_->panels[i]->setMinimumWidth(i == 0 ? 60 : 160);
        statusBar()->addWidget(d_->panels[i]);
    }
    // A double click on the unit panel cycles the units.
    d_->panels[0]->installEventFilter(this);
}

QLabel& TbwkDesignerForm::StatusPanel(int index) const {
    Q_ASSERT(index >= 0 && index < 3);
    return *d_->panels[index];
}

void TbwkDesignerForm::createDocks() {
    // The built-in arrangement: the inspector with the report tree below it on the left, the
    // data tree on the right, both sides 160 pixels wide.
    const auto place = [this](Qt::DockWidgetArea area, const char* name) {
        auto* dock = new QDockWidget(DesignerCaption(QString::fromLatin1(name)), this);
        dock->setObjectName(QString::fromLatin1(name));
        dock->setWidget(new QWidget(dock));
        addDockWidget(area, dock, Qt::Vertical);
        return dock;
    };
    QDockWidget* inspector = place(Qt::LeftDockWidgetArea, "ToolWindowInspector");
    QDockWidget* dataTree = place(Qt::RightDockWidgetArea, "ToolWindowDataTree");
    d_->reportTreePlace = place(Qt::LeftDockWidgetArea, "ToolWindowReportTree");
    // Only the inspector's and data tree's docks are keyed by area; the report tree's place is
    // kept on its own.
    d_->docks.insert(int(Qt::LeftDockWidgetArea), inspector);
    d_->docks.insert(int(Qt::RightDockWidgetArea), dataTree);
    // Sets the 160-pixel width the comment above describes for both sides.
    resizeDocks({inspector, dataTree}, {160, 160}, Qt::Horizontal);
}

QDockWidget& TbwkDesignerForm::ToolWindowPlace(Qt::DockWidgetArea area) const {
    // Only the left and right areas have a place; any other area trips the assertion.
    QDockWidget* dock = d_->docks.value(int(area));
    Q_ASSERT(dock);
    return *dock;
}

QDockWidget& TbwkDesignerForm::ReportTreePlace() const {
    Q_ASSERT(d_->reportTreePlace);
    return *d_->reportTreePlace;
}

// ---- state

bool TbwkDesignerForm::restricted(int restriction) const {
    // True when any bit of restriction is set in the component's restrictions.
    return int(designer_.Restrictions) & restriction;
}

// A change records a snapshot and drops the redo steps. Clearing the flag adds a snapshot only
// when the buffer is empty, so after a reload the buffer holds exactly one base state.
void TbwkDesignerForm::SetModified(bool value) {
    modified_ = value;
    if (value) {
        undo_->AddUndo(undoTarget());
        undo_->ClearRedo();
    } else if (undo_->UndoCount() == 0) {
        undo_->AddUndo(undoTarget());
    }
    report_.Modified = value;
    updateCommands();
    refreshToolWindows();
}

// On a prepared page the first page object of the report is snapshotted; otherwise, and when no
// page exists, the whole report is.
TbwkComponent& TbwkDesignerForm::undoTarget() {
    if (target_ == TbwkDesignTarget::PreparedPage)
        for (TbwkComponent* c : report_.Objects())
            if (auto* page = dynamic_cast<TbwkPage*>(c))
                return *page;
    return report_;
}

void TbwkDesignerForm::updateCommands() {
    // No current page means the code tab is showing; there the edit commands are left enabled
    // whatever the workspace holds.
    const bool onCode = !currentPage_;
    const bool hasSelection =
        !d_->workspace->PageSelected() && !d_->workspace->Selection().isEmpty();
    const auto enable = [this](const char* name, bool on) {
        if (QAction* a = Command(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    using R = TbwkDesignerRestriction;
    enable("FileNewItems", !restricted(int(R::drDontCreateReport)));
    enable("FileNew", !restricted(int(R::drDontCreateReport)));
    enable("FileNewPage", !restricted(int(R::drDontCreatePage)));
    enable("FileNewDialog", !restricted(int(R::drDontCreatePage)));
    enable("FileOpen", !restricted(int(R::drDontLoadReport)));
    enable("FileSave", !restricted(int(R::drDontSaveReport)) && modified_);
    enable("FileSaveAs", !restricted(int(R::drDontSaveReport)));
    enable("FilePreview", !restricted(int(R::drDontPreviewReport)));
    enable("EditDeletePage", !restricted(int(R::drDontDeletePage)) && currentPage_ &&
                                 !currentPage_->classInfo()->HasFlag(kClassDataPage));
    // The first snapshot is the base state, so undo needs two: after a reload the count is 1 and
    // undo is off, and one edit makes it 2.
    enable("EditUndo", onCode ? true : undo_->UndoCount() > 1);
    enable("EditRedo", !onCode && undo_->RedoCount() > 0);
    enable("EditCut", onCode || hasSelection);
    enable("EditCopy", onCode || hasSelection);
    enable("EditPaste", onCode || clipboard_->PasteAvailable());
    enable("EditDelete", hasSelection);
    // Aligning and spacing need two or more objects; the centring commands below work on one.
    const bool several = d_->workspace->Selection().size() >= 2 && hasSelection;
    for (const char* name :
         {"AlignLefts", "AlignRights", "AlignHCentres", "AlignTops", "AlignBottoms",
          "AlignVCentres", "AlignSameWidth", "AlignSameHeight", "AlignSpaceH", "AlignSpaceV"})
        enable(name, several);
    enable("AlignCentreH", hasSelection);
    enable("AlignCentreV", hasSelection);
    // Bands go only onto report pages, and only while objects may be inserted.
    d_->bandMenu->menuAction()->setEnabled(!restricted(int(R::drDontInsertObject)) &&
                                           dynamic_cast<TbwkReportPage*>(currentPage_));
    if (d_->debugger)
        updateDebugCommands();
}

QString TbwkDesignerForm::fileTitle() const {
    // An unsaved report is shown as "Untitled." plus the template extension, for example
    // "Untitled.bwt" with the default extension.
    return report_.FileName.isEmpty() ? QStringLiteral("Untitled.") + designer_.TemplatesExt
                                      : report_.FileName;
}

void TbwkDesignerForm::updateCaption() {
    setWindowTitle(QStringLiteral("Bellwork - ") + fileTitle());
}

void TbwkDesignerForm::updateRecentMenu() {
    d_->recentMenu->clear();
    // The submenu is hidden when recent files are forbidden or none are stored.
    d_->recentMenu->menuAction()->setVisible(
        !restricted(int(TbwkDesignerRestriction::drDontShowRecentFiles)) &&
        !settings_.RecentFiles.isEmpty());
    // Entries are listed from the end of the stored list to its start.
    for (auto it = settings_.RecentFiles.crbegin(); it != settings_.RecentFiles.crend(); ++it) {
        const QString name = *it;
        d_->recentMenu->addAction(name, this, [this, name] {
            command([this, name] {
                // The host's handler goes first; only when it does not report a load is the file
                // opened by the form.
                if (designer_.OnLoadRecentReport && designer_.OnLoadRecentReport(*this, name)) {
                    ReloadReport();
                    return;
                }
                OpenFile(name);
            });
        });
    }
}

void TbwkDesignerForm::command(const std::function<void()>& action) {
    // Commands, menu entries, the zoom box and the paste timer run their work through here.
    platform::Guarded(action);
}

// ---- locking and reloading

void TbwkDesignerForm::Lock() {
    // The inspector lets go of the objects before the tree that holds them is replaced.
    d_->inspector->Inspect({});
    d_->inspector->Lock();
    // The workspace drops its objects and is locked, and currentPage_ is cleared, so nothing
    // refers to the tree about to be replaced. Unlock, called at the end of ReloadReport, reverses
    // the locks.
    d_->workspace->ClearObjects();
    d_->workspace->Lock();
    currentPage_ = nullptr;
}

void TbwkDesignerForm::Unlock() {
    d_->workspace->Unlock();
    d_->inspector->Unlock();
}

void TbwkDesignerForm::ReloadReport() {
    // Every report has its data page first and a page to edit.
    TbwkDataPage* dataPage = nullptr;
    bool hasPage = false;
    // Only top-level objects count. A data page is tested first, so it does not count as a page to
    // edit; with several data pages the last one is taken.
    for (TbwkComponent* c : report_.Objects()) {
        if (auto* d = dynamic_cast<TbwkDataPage*>(c))
            dataPage = d;
        else if (dynamic_cast<TbwkPage*>(c))
            hasPage = true;
    }
    // Only the main report target gets a missing data page. It is named "Data" unless that name is
    // taken, and moved to the front.
    if (!dataPage && target_ == TbwkDesignTarget::Report) {
        dataPage = new TbwkDataPage(&report_);
        dataPage->SetParent(&report_);
        if (report_.FindObject(QStringLiteral("Data")))
            dataPage->CreateUniqueName();
        else
            dataPage->SetName(QStringLiteral("Data"));
        report_.MoveChild(dataPage, 0);
    }
    // Without a page to edit, a Page1 is made with the designer's paper, orientation and margins.
    if (!hasPage) {
        auto* page = new TbwkReportPage(&report_);
        page->SetParent(&report_);
        page->SetName(QStringLiteral("Page1"));
        designer_.ApplyPageDefaults(*page);
    }
    loadScriptIntoEditor();
    rebuildTabs();
    settings_.AddRecentFile(report_.FileName);
    updateRecentMenu();
    updateCaption();
    // The cache is refilled from every picture view in the whole tree, since the undo buffer and
    // the clipboard refer to pictures through it.
    pictures_->Clear();
    for (TbwkComponent* c : report_.AllObjects()) {
        if (auto* view = dynamic_cast<TbwkPictureView*>(c))
            pictures_->StorePicture(*view);
    }
    // With the buffer empty, the SetModified(false) at the end records the loaded state as the
    // base snapshot.
    undo_->ClearUndo();
    undo_->ClearRedo();
    TbwkPage* first = nullptr;
    for (TbwkComponent* c : report_.Objects()) {
        auto* page = dynamic_cast<TbwkPage*>(c);
        if (page && !page->classInfo()->HasFlag(kClassDataPage)) {
            first = page;
            break;
        }
    }
    // The first page that is not a data page is opened; failing that, the data page, which can be
    // null when a prepared page is designed without one.
    SetCurrentPage(first ? first : dataPage);
    Unlock();
    SetModified(false);
}

// The report's window services with the designer.
class DesignerWindows : public bw::preview::PreviewWindows {
public:
    // The unnamed flag is ignored; editPreparedPage alone picks the design target.
    std::unique_ptr<TbwkDesignerWindow> CreateDesignerWindow(TbwkReport& report, bool,
                                                             bool editPreparedPage) override {
        return std::make_unique<TbwkDesignerForm>(
            report, editPreparedPage ? TbwkDesignTarget::PreparedPage : TbwkDesignTarget::Report);
    }
};

std::unique_ptr<TbwkReportWindows> MakeDesignerWindows() {
    return std::make_unique<DesignerWindows>();
}

void RegisterDesignerWindows() {
    // From here on, report windows create this designer form.
    SetReportWindows(MakeDesignerWindows());
}

} // namespace bw::designer
