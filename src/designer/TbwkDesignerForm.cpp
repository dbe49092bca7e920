#include "designer/TbwkDesignerForm.h"

#include "core/IniFile.h"
#include "core/Numbers.h"
#include "designer/DesignerCaptions.h"
#include "designer/DesignerRegistry.h"
#include "designer/ObjectImages.h"
#include "designer/TDesignerWorkspace.h"
#include "designer/TMarginsPanel.h"
#include "designer/TbwkClipboard.h"
#include "designer/TbwkDesigner.h"
#include "designer/TbwkDesignerOptionsForm.h"
#include "designer/TbwkRuler.h"
#include "designer/TbwkScrollBox.h"
#include "designer/TbwkUndoBuffer.h"
#include "designer/code/TbwkScriptDebugger.h"
#include "designer/code/TbwkSyntaxMemo.h"
#include "designer/inspector/TbwkObjectInspector.h"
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

QString res(const char* name) {
    return Resources().Get(QString::fromLatin1(name));
}

// Report pixels per unit of the status bar and rulers.
TbwkRulerUnits rulerUnits(TbwkDesignerUnits units) {
    switch (units) {
    case TbwkDesignerUnits::Centimetres:
        return TbwkRulerUnits::ruCM;
    case TbwkDesignerUnits::Inches:
        return TbwkRulerUnits::ruInches;
    case TbwkDesignerUnits::Characters:
        return TbwkRulerUnits::ruChars;
    case TbwkDesignerUnits::Pixels:
        break;
    }
    return TbwkRulerUnits::ruPixels;
}

bool isDotMatrix(const TbwkComponent* page) {
    return page && page->classInfo()->InheritsFrom(QStringLiteral("TbwkDMPPage"));
}

} // namespace

namespace {

// The designer component of a window editing a prepared page: the host's defaults and
// restrictions, and what editing one page of finished output forbids.
std::unique_ptr<TbwkDesigner> pageDesignerFor(TbwkDesignTarget target) {
    if (target != TbwkDesignTarget::PreparedPage)
        return nullptr;
    const TbwkDesigner& host = CurrentDesigner();
    auto designer = std::make_unique<TbwkDesigner>();
    designer->DefaultFont().Assign(host.DefaultFont());
    designer->DefaultScriptLanguage = host.DefaultScriptLanguage;
    designer->TemplatesExt = host.TemplatesExt;
    designer->RTLLanguage = host.RTLLanguage;
    designer->MemoParentFont = host.MemoParentFont;
    using R = TbwkDesignerRestriction;
    designer->Restrictions = host.Restrictions | R::drDontDeletePage | R::drDontCreatePage |
                             R::drDontCreateReport | R::drDontLoadReport | R::drDontPreviewReport |
                             R::drDontEditVariables | R::drDontChangeReportOptions;
    return designer;
}

} // namespace

TbwkDesignerForm::TbwkDesignerForm(TbwkReport& report, TbwkDesignTarget target, QWidget* parent)
    : QMainWindow(parent), report_(report), target_(target), pageDesigner_(pageDesignerFor(target)),
      designer_(pageDesigner_ ? *pageDesigner_ : CurrentDesigner()) {
    LoadDesignerResources();
    pictures_ = std::make_unique<TbwkPictureCache>();
    undo_ = std::make_unique<TbwkUndoBuffer>(pictures_.get());
    clipboard_ = std::make_unique<TbwkClipboard>(pictures_.get());
    createCentre();
    createCommands();
    createMenus();
    createReportCommands();
    createToolBars();
    createFormatBars();
    createStatusBar();
    createDocks();
    createInspector();
    createToolWindows();
    createDebugger();
    createWindowMenus();
    defaultLayout_ = saveState();
    // The built-in layout is maximised; this is the size the window returns to from there.
    resize(1100, 800);
    setWindowState(windowState() | Qt::WindowMaximized);
    loadSettings();
    applyWorkspaceSettings();
    ReloadReport();
    // The Paste command follows the system clipboard.
    auto* pasteTimer = new QTimer(this);
    connect(pasteTimer, &QTimer::timeout, this, [this] { updateCommands(); });
    pasteTimer->start(1000);
}

TbwkDesignerForm::~TbwkDesignerForm() {
    // The workspace must forget the report's objects before anything of the report goes.
    workspace_->ClearObjects();
}

// ---- construction

void TbwkDesignerForm::createCentre() {
    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabs_ = new QTabBar(centre);
    tabs_->setMovable(true);
    layout->addWidget(tabs_);
    stack_ = new QStackedWidget(centre);
    layout->addWidget(stack_, 1);

    createCodeEditor();

    auto* pageView = new QWidget(stack_);
    auto* grid = new QGridLayout(pageView);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    hRuler_ = new TbwkRuler(Qt::Horizontal, pageView);
    hRuler_->setFixedHeight(20);
    vRuler_ = new TbwkRuler(Qt::Vertical, pageView);
    vRuler_->setFixedWidth(20);
    scrollBox_ = new TbwkScrollBox(pageView);
    sheet_ = new QWidget;
    workspace_ = new TDesignerWorkspace(sheet_);
    scrollBox_->setWidget(sheet_);
    grid->addWidget(hRuler_, 0, 1);
    grid->addWidget(vRuler_, 1, 0);
    grid->addWidget(scrollBox_, 1, 1);
    stack_->addWidget(pageView);
    setCentralWidget(centre);

    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (index <= 0) {
            SetCurrentPage(nullptr);
            return;
        }
        int n = 0;
        for (TbwkComponent* c : report_.Objects()) {
            if (auto* page = dynamic_cast<TbwkPage*>(c); page && ++n == index) {
                if (page != currentPage_)
                    SetCurrentPage(page);
                return;
            }
        }
    });
    // Dragging a page's tab reorders the pages; the code tab stays first.
    connect(tabs_, &QTabBar::tabMoved, this, [this](int from, int to) {
        const QList<TbwkPage*> pages = reportPages();
        if (from == 0 || to == 0 || from > pages.size() || to > pages.size()) {
            rebuildTabs();
            SetCurrentPage(currentPage_);
            return;
        }
        report_.MoveChild(pages[from - 1], int(report_.Objects().indexOf(pages[to - 1])));
        SetModified(true);
    });
    connect(scrollBox_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { updateRulers(); });
    connect(scrollBox_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { updateRulers(); });

    workspace_->OnModified = [this] {
        SetModified(true);
        if (inspector_)
            inspector_->UpdateProperties();
    };
    workspace_->OnSelectionChanged = [this] {
        // The selection's place, or nothing until the mouse moves over the page.
        if (workspace_->PageSelected() || workspace_->Selection().isEmpty()) {
            panels_[1]->clear();
            panels_[2]->clear();
        } else {
            showPosition(workspace_->SelectionRect());
        }
        updateCommands();
        showFormatOfSelection();
        inspectSelection();
        refreshToolWindows();
    };
    workspace_->OnNotifyPosition = [this](const QRectF& r) { showPosition(r); };
    workspace_->OnInsert = [this](const QRectF& r) { insertObject(r); };
    workspace_->OnZoomChanged = [this](double zoom) { SetZoom(zoom); };
    workspace_->OnContextMenu = [this](QPoint at) {
        std::unique_ptr<QMenu> menu(CreateContextMenu(this));
        menu->exec(at);
    };
    workspace_->OnEdit = [this] { command([this] { EditSelection(); }); };
}

QAction* TbwkDesignerForm::addCommand(const QString& name, const QString& caption,
                                      const QKeySequence& key, const std::function<void()>& run) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (const QString hint = DesignerHint(name); !hint.isEmpty())
        action->setToolTip(hint);
    if (!key.isEmpty())
        action->setShortcut(key);
    connect(action, &QAction::triggered, this, [this, run] { command(run); });
    commands_.insert(name, action);
    return action;
}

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
    add("EditGroup", {}, [this] { workspace_->GroupSelection(); });
    add("EditUngroup", {}, [this] { workspace_->UngroupSelection(); });
    add("EditBringToFront", {}, [this] { BringToFront(); });
    add("EditFind", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { Find(); });
    add("EditReplace", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { Replace(); });
    add("EditFindNext", QKeySequence(Qt::Key_F3), [this] { FindNext(); })->setEnabled(false);
    add("EditSendToBack", {}, [this] { SendToBack(); });
    const auto toggle = [this, add](const char* name, bool on,
                                    const std::function<void(bool)>& set) {
        QAction* action = add(name, {}, {});
        action->setCheckable(true);
        action->setChecked(on);
        connect(action, &QAction::toggled, this, [set](bool value) { set(value); });
    };
    toggle("ViewRulers", true, [this](bool on) {
        settings_.ShowRulers = on;
        hRuler_->setVisible(on);
        vRuler_->setVisible(on);
    });
    toggle("ViewGuides", true, [this](bool on) {
        settings_.ShowGuides = on;
        workspace_->SetShowGuides(on);
    });
    toggle("ViewGrid", true, [this](bool on) {
        settings_.ShowGrid = on;
        workspace_->SetShowGrid(on);
    });
    toggle("ViewAlignToGrid", true, [this](bool on) {
        settings_.GridAlign = on;
        workspace_->SetAlignToGrid(on);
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
        const TbwkAlignment a = alignment;
        add(name, {}, [this, a] { Align(a); });
    }
    add("AddChildBand", {}, [this] { AddChildBand(); });
    add("EditEdit", {}, [this] { EditSelection(); });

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
        QAction* action = add(name, {}, [this, t] {
            StartInsertion(nullptr);
            workspace_->SetTool(t);
        });
        action->setCheckable(true);
        tools->addAction(action);
    }
    Command("ToolSelect")->setChecked(true);
}

QAction* TbwkDesignerForm::Command(const QString& name) const {
    return commands_.value(name);
}

void TbwkDesignerForm::createMenus() {
    QMenu* file = menuBar()->addMenu(DesignerCaption("MenuFile"));
    for (const char* name : {"FileNewItems", "FileNew", "FileNewPage", "FileNewDialog", "FileOpen",
                             "FileSave", "FileSaveAs"})
        file->addAction(Command(QString::fromLatin1(name)));
    file->addSeparator();
    file->addAction(Command("FilePreview"));
    recentMenu_ = file->addMenu(DesignerCaption("MenuRecent"));
    file->addSeparator();
    file->addAction(Command("FileExit"));

    QMenu* edit = menuBar()->addMenu(DesignerCaption("MenuEdit"));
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
    bandMenu_ = report->addMenu(DesignerCaption("InsertBand"));
    for (const ClassInfo* cls : BandClasses()) {
        auto* probe = static_cast<TbwkComponent*>(cls->Create(nullptr));
        auto* band = dynamic_cast<TbwkBand*>(probe);
        const QString caption = band ? BandTypeName(*band) : cls->Name;
        delete probe;
        bandMenu_->addAction(caption, this,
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
    zoomBox_ = new QComboBox(standard);
    zoomBox_->setEditable(true);
    zoomBox_->addItems(
        {"25%", "50%", "75%", "100%", "150%", "200%", res("zmPageWidth"), res("zmWholePage")});
    standard->addWidget(zoomBox_);
    const auto applyZoomText = [this](const QString& text) {
        command([this, text] {
            if (text == res("zmPageWidth") || text == res("zmWholePage")) {
                if (!currentPage_ || !workspace_->Page())
                    return;
                const QSize visible = scrollBox_->viewport()->size();
                const QSize panel = workspace_->MarginsPanel()->size() / Zoom();
                double zoom = double(visible.width() - 20) / panel.width();
                if (text == res("zmWholePage"))
                    zoom = std::min(zoom, double(visible.height() - 20) / panel.height());
                SetZoom(zoom);
                return;
            }
            QString digits = text;
            digits.remove(u'%');
            if (const auto value = bw::numbers::tryParseFloat(digits))
                SetZoom(*value / 100);
        });
    };
    connect(zoomBox_, &QComboBox::textActivated, this, applyZoomText);

    QToolBar* palette = addToolBar(DesignerCaption("ToolbarPalette"));
    palette->setObjectName(QStringLiteral("Palette"));
    addToolBar(Qt::LeftToolBarArea, palette);
    for (const char* name : {"ToolSelect", "ToolHand", "ToolZoom", "ToolText", "ToolFormat"})
        palette->addAction(Command(QString::fromLatin1(name)));
    palette->addSeparator();
    palette->addAction(bandMenu_->menuAction());
    palette_ = palette;
}

void TbwkDesignerForm::rebuildPalette() {
    for (QAction* action : objectActions_) {
        palette_->removeAction(action);
        action->deleteLater();
    }
    objectActions_.clear();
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
        if (item.cls && !item.category.isEmpty())
            continue; // listed in its category's menu
        QAction* action = makeAction(item, palette_);
        if (item.cls) {
            const ClassInfo* cls = item.cls;
            const int key = item.key;
            action->setObjectName(QStringLiteral("Palette") + cls->Name);
            connect(action, &QAction::triggered, this,
                    [this, cls, key] { command([this, cls, key] { StartInsertion(cls, key); }); });
        } else {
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
        action->setEnabled(!restricted(int(TbwkDesignerRestriction::drDontInsertObject)));
        palette_->insertAction(bandMenu_->menuAction(), action);
        objectActions_.append(action);
    }
    bandMenu_->menuAction()->setVisible(
        target_ == TbwkDesignTarget::Report &&
        (kind == TbwkPageKind::ReportPage || kind == TbwkPageKind::DotMatrixPage));
}

void TbwkDesignerForm::createStatusBar() {
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setMinimumWidth(i == 0 ? 60 : 160);
        statusBar()->addWidget(panels_[i]);
    }
    // A double click on the unit panel cycles the units.
    panels_[0]->installEventFilter(this);
}

QLabel& TbwkDesignerForm::StatusPanel(int index) const {
    Q_ASSERT(index >= 0 && index < 3);
    return *panels_[index];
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
    reportTreePlace_ = place(Qt::LeftDockWidgetArea, "ToolWindowReportTree");
    docks_.insert(int(Qt::LeftDockWidgetArea), inspector);
    docks_.insert(int(Qt::RightDockWidgetArea), dataTree);
    resizeDocks({inspector, dataTree}, {160, 160}, Qt::Horizontal);
}

QDockWidget& TbwkDesignerForm::ToolWindowPlace(Qt::DockWidgetArea area) const {
    QDockWidget* dock = docks_.value(int(area));
    Q_ASSERT(dock);
    return *dock;
}

QDockWidget& TbwkDesignerForm::ReportTreePlace() const {
    Q_ASSERT(reportTreePlace_);
    return *reportTreePlace_;
}

// ---- settings

void TbwkDesignerForm::loadSettings() {
    try {
        if (std::unique_ptr<bw::IniFile> ini = report_.GetIniFile()) {
            settings_.Load(*ini);
            restoreLayout(*ini);
            const QStringList families = QFontDatabase::families();
            recentFonts_.Load(*ini, [&](const QString& name) { return families.contains(name); });
            fillFontBox();
        }
    } catch (const std::exception&) {
        settings_ = TbwkDesignerSettings(); // a store that cannot be read leaves the defaults
    }
    Command("ViewRulers")->setChecked(settings_.ShowRulers);
    Command("ViewGuides")->setChecked(settings_.ShowGuides);
    Command("ViewGrid")->setChecked(settings_.ShowGrid);
    Command("ViewAlignToGrid")->setChecked(settings_.GridAlign);
}

void TbwkDesignerForm::saveSettings() {
    try {
        if (std::unique_ptr<bw::IniFile> ini = report_.GetIniFile()) {
            settings_.Save(*ini);
            saveLayout(*ini);
            ini->save();
        }
    } catch (const std::exception&) {
        // Settings that cannot be written are not worth a message on closing.
    }
}

namespace {

const QString kWindowSection = QString::fromLatin1(TbwkDesignerSettings::kSection);
const QString kDockSection = QStringLiteral("Dock4.TbwkDesignerForm");

} // namespace

void TbwkDesignerForm::restoreLayout(const bw::IniFile& ini) {
    // Without a stored zoom the built-in layout stays: maximised, the palette and toolbars
    // docked where they were made.
    if (!ini.valueExists(kWindowSection, QStringLiteral("Scale")))
        return;
    const int width = ini.readInteger(kWindowSection, QStringLiteral("Width"), 0);
    const int height = ini.readInteger(kWindowSection, QStringLiteral("Height"), 0);
    if (width > 100 && height > 100)
        setGeometry(ini.readInteger(kWindowSection, QStringLiteral("Left"), 0),
                    ini.readInteger(kWindowSection, QStringLiteral("Top"), 0), width, height);
    if (ini.readBool(kWindowSection, QStringLiteral("Maximized"), false))
        setWindowState(windowState() | Qt::WindowMaximized);
    else
        setWindowState(windowState() & ~Qt::WindowMaximized);
    const QByteArray data =
        QByteArray::fromHex(ini.readString(kDockSection, QStringLiteral("Data")).toLatin1());
    if (!data.isEmpty())
        restoreState(data); // a damaged arrangement is refused and the current one kept
    // Each toolbar's and tool window's own section: whether it shows, and where it floats.
    const auto restorePart = [&](QWidget* part, const QString& section, const char* floatKey) {
        if (!ini.sectionExists(section))
            return;
        part->setVisible(ini.readBool(section, QStringLiteral("Visible"), part->isVisible()));
        if (!ini.readBool(section, QString::fromLatin1(floatKey), false))
            return;
        const QRect bounds(ini.readInteger(section, QStringLiteral("Left"), part->x()),
                           ini.readInteger(section, QStringLiteral("Top"), part->y()),
                           ini.readInteger(section, QStringLiteral("Width"), part->width()),
                           ini.readInteger(section, QStringLiteral("Height"), part->height()));
        if (auto* dock = qobject_cast<QDockWidget*>(part))
            dock->setFloating(true);
        if (bounds.width() > 0 && bounds.height() > 0)
            part->setGeometry(bounds);
    };
    for (QToolBar* bar : findChildren<QToolBar*>())
        restorePart(bar, QStringLiteral("ToolBar4.") + bar->objectName(), "Float");
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        restorePart(dock, QStringLiteral("Form4.") + dock->objectName(), "Floating");
}

void TbwkDesignerForm::saveLayout(bw::IniFile& ini) const {
    const QRect bounds = normalGeometry().isValid() ? normalGeometry() : geometry();
    ini.writeInteger(kWindowSection, QStringLiteral("Left"), bounds.left());
    ini.writeInteger(kWindowSection, QStringLiteral("Top"), bounds.top());
    ini.writeInteger(kWindowSection, QStringLiteral("Width"), bounds.width());
    ini.writeInteger(kWindowSection, QStringLiteral("Height"), bounds.height());
    ini.writeBool(kWindowSection, QStringLiteral("Maximized"), isMaximized());
    ini.writeString(kDockSection, QStringLiteral("Data"),
                    QString::fromLatin1(saveState().toHex().toUpper()));
    // The dock site that holds a part, by name; empty when it floats.
    const auto dockName = [this](Qt::ToolBarArea toolArea, Qt::DockWidgetArea dockArea) {
        if (toolArea == Qt::TopToolBarArea || dockArea == Qt::TopDockWidgetArea)
            return QStringLiteral("TopDock");
        if (toolArea == Qt::BottomToolBarArea || dockArea == Qt::BottomDockWidgetArea)
            return QStringLiteral("BottomDock");
        if (toolArea == Qt::LeftToolBarArea || dockArea == Qt::LeftDockWidgetArea)
            return QStringLiteral("LeftDock");
        if (toolArea == Qt::RightToolBarArea || dockArea == Qt::RightDockWidgetArea)
            return QStringLiteral("RightDock");
        return QString();
    };
    const auto savePart = [&](const QWidget* part, const QString& section, const char* floatKey,
                              bool floating, const QString& dock) {
        ini.writeBool(section, QString::fromLatin1(floatKey), floating);
        ini.writeBool(section, QStringLiteral("Visible"), !part->isHidden());
        ini.writeInteger(section, QStringLiteral("Left"), part->x());
        ini.writeInteger(section, QStringLiteral("Top"), part->y());
        ini.writeInteger(section, QStringLiteral("Width"), part->width());
        ini.writeInteger(section, QStringLiteral("Height"), part->height());
        ini.writeString(section, QStringLiteral("Dock4"), floating ? QString() : dock);
    };
    for (const QToolBar* bar : findChildren<QToolBar*>())
        savePart(bar, QStringLiteral("ToolBar4.") + bar->objectName(), "Float", bar->isFloating(),
                 dockName(toolBarArea(const_cast<QToolBar*>(bar)), Qt::NoDockWidgetArea));
    for (const QDockWidget* dock : findChildren<QDockWidget*>())
        savePart(dock, QStringLiteral("Form4.") + dock->objectName(), "Floating",
                 dock->isFloating(),
                 dockName(Qt::NoToolBarArea, dockWidgetArea(const_cast<QDockWidget*>(dock))));
}

void TbwkDesignerForm::ApplySettings(const TbwkDesignerSettings& settings, TbwkLayout layout) {
    settings_ = settings;
    if (layout == TbwkLayout::BuiltIn)
        restoreState(defaultLayout_);
    Command("ViewGrid")->setChecked(settings_.ShowGrid);
    Command("ViewAlignToGrid")->setChecked(settings_.GridAlign);
    applyWorkspaceSettings();
    SetCurrentPage(currentPage_); // the grid and units of the page
}

void TbwkDesignerForm::EditOptions() {
    TbwkDesignerOptionsForm dialog(settings_, designer_.Standalone, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ApplySettings(dialog.Settings(),
                  dialog.RestoredDefaults() ? TbwkLayout::BuiltIn : TbwkLayout::Current);
}

void TbwkDesignerForm::applyWorkspaceSettings() {
    applyCodeSettings();
    workspace_->SetScale(TbwkDesignerSettings::LimitZoom(settings_.Scale));
    workspace_->SetShowGrid(settings_.ShowGrid);
    workspace_->SetAlignToGrid(settings_.GridAlign);
    workspace_->SetShowGuides(settings_.ShowGuides);
    workspace_->SetLCDGrid(settings_.GridLCD);
    workspace_->SetShowBandCaptions(settings_.ShowBandCaptions);
    workspace_->SetShowDropDown(settings_.DropFields);
    workspace_->SetFreeBandPlacement(settings_.FreeBands);
    workspace_->SetBandGap(settings_.BandsGap);
    workspace_->SetColor(bw::platform::toQColor(settings_.WorkspaceColor));
    hRuler_->setVisible(settings_.ShowRulers);
    vRuler_->setVisible(settings_.ShowRulers);
}

// ---- showing

void TbwkDesignerForm::PostInitialisation() {
    QTimer::singleShot(0, this, [this] {
        if (settings_.ShowStartup && designer_.OnShowStartupScreen)
            designer_.OnShowStartupScreen(*this);
    });
}

void TbwkDesignerForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (designer_.OnShow)
        designer_.OnShow(*this);
}

void TbwkDesignerForm::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    OnClosed = [&loop] { loop.quit(); };
    show();
    loop.exec();
    OnClosed = nullptr;
}

void TbwkDesignerForm::ShowNonModal(std::function<void()> closed) {
    setAttribute(Qt::WA_DeleteOnClose);
    closed_ = std::move(closed);
    show();
}

TbwkCloseDecision TbwkDesignerForm::QueryClose() {
    takeScript();
    if (!modified_ || !designer_.CloseQuery ||
        restricted(int(TbwkDesignerRestriction::drDontSaveReport)))
        return TbwkCloseDecision::Close;
    const bool page = target_ == TbwkDesignTarget::PreparedPage;
    const QString question =
        page ? res("dsSavePreviewChanges") : res("dsSaveChangesTo") + u' ' + fileTitle() + u'?';
    switch (ui().messageBox(question, windowTitle(), bw::platform::MessageIcon::Question,
                            bw::platform::Yes | bw::platform::No | bw::platform::Cancel)) {
    case bw::platform::Yes:
        // The edited page goes back to the preview, which stores it.
        if (page)
            return TbwkCloseDecision::Close;
        return Save(false) ? TbwkCloseDecision::Close : TbwkCloseDecision::Stay;
    case bw::platform::No:
        // A prepared page's changes are dropped: the preview keeps the page as it was.
        if (page)
            modified_ = false;
        return TbwkCloseDecision::Close;
    default:
        return TbwkCloseDecision::Stay;
    }
}

void TbwkDesignerForm::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    inspector_->CommitEdit();
    // A run in the debugger is stopped instead: the report comes back whole once it unwound.
    if (debugger_->State() != TbwkDebugState::Idle) {
        debugger_->Stop();
        event->ignore();
        return;
    }
    if (QueryClose() == TbwkCloseDecision::Stay) {
        event->ignore();
        return;
    }
    closing_ = true;
    saveSettings();
    report_.Modified = modified_;
    workspace_->ClearObjects();
    event->accept();
    if (closed_)
        closed_();
    if (OnClosed)
        OnClosed();
}

// ---- pages

void TbwkDesignerForm::rebuildTabs() {
    const QSignalBlocker block(tabs_);
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    tabs_->addTab(res("dsCode"));
    int number = 0;
    for (TbwkComponent* c : report_.Objects()) {
        auto* page = dynamic_cast<TbwkPage*>(c);
        if (!page)
            continue;
        ++number;
        QString title = page->Name();
        if (auto* reportPage = dynamic_cast<TbwkReportPage*>(page);
            reportPage && reportPage->Subreport())
            title = reportPage->Subreport()->Name();
        else if (page->classInfo()->HasFlag(kClassDataPage))
            title = res("dsData");
        else if (title.isEmpty())
            title = res("dsPage") + QString::number(number);
        tabs_->addTab(title);
    }
}

QList<TbwkPage*> TbwkDesignerForm::reportPages() const {
    QList<TbwkPage*> pages;
    for (TbwkComponent* c : report_.Objects())
        if (auto* page = dynamic_cast<TbwkPage*>(c))
            pages.append(page);
    return pages;
}

void TbwkDesignerForm::SetCurrentPage(TbwkPage* page) {
    takeScript();
    // The same page shown again (new settings, a changed object list) keeps its selection.
    QList<TbwkComponent*> kept;
    if (page && page == workspace_->Page() && !workspace_->PageSelected())
        kept = workspace_->Selection();
    currentPage_ = page;
    inspector_->SetObjectList(page ? page->AllObjects() << page : QList<TbwkComponent*>());
    if (!page) {
        inspector_->Inspect({});
        workspace_->SetPage(nullptr);
        stack_->setCurrentIndex(0);
        showCaretPosition();
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(0);
        updateCommands();
        return;
    }
    stack_->setCurrentIndex(1);
    // Dialog and data pages are shown at 1; report pages at the designer's zoom.
    const double zoom = TbwkDesignerSettings::LimitZoom(settings_.Scale);
    const bool dialog = page->classInfo()->HasFlag(kClassDialogPage);
    const bool data = page->classInfo()->HasFlag(kClassDataPage);
    if (auto* reportPage = dynamic_cast<TbwkReportPage*>(page)) {
        const double mm = bw01cm;
        workspace_->SetPageDimensions(
            reportPage->PaperWidth() * mm, reportPage->PaperHeight() * mm,
            QMarginsF(reportPage->LeftMargin * mm, reportPage->TopMargin * mm,
                      reportPage->RightMargin * mm, reportPage->BottomMargin * mm));
        workspace_->SetOrigin(QPoint(10, 10));
        workspace_->SetScale(zoom);
    } else {
        workspace_->SetPageDimensions(std::max(page->Width(), 400.0),
                                      std::max(page->Height(), 300.0), QMarginsF());
        workspace_->SetOrigin(QPoint(0, 0));
        workspace_->SetScale(1);
    }
    TbwkGridType grid = TbwkGridType::Centimetres;
    double step = settings_.Grid[0] * bw::numbers::bw1cm;
    double stepY = step;
    if (data) {
        grid = TbwkGridType::None;
    } else if (dialog) {
        grid = TbwkGridType::Dialog;
        step = stepY = settings_.Grid[3];
    } else if (isDotMatrix(page)) {
        grid = TbwkGridType::Characters;
        step = bw::numbers::bw1CharX;
        stepY = bw::numbers::bw1CharY;
    } else if (settings_.Units == TbwkDesignerUnits::Inches) {
        grid = TbwkGridType::Inches;
        step = stepY = settings_.Grid[1] * bw::numbers::bw1in;
    } else if (settings_.Units == TbwkDesignerUnits::Pixels) {
        grid = TbwkGridType::Pixels;
        step = stepY = settings_.Grid[2];
    }
    workspace_->SetGridSize(step, stepY);
    workspace_->SetGridType(grid);
    workspace_->SetPage(page);
    workspace_->Unlock();
    inspector_->Unlock();
    const QRect panel = workspace_->MarginsPanel()->geometry();
    sheet_->resize(panel.right() + 11, panel.bottom() + 11);
    int index = 0, n = 0;
    for (TbwkComponent* c : report_.Objects()) {
        if (dynamic_cast<TbwkPage*>(c)) {
            ++n;
            if (c == page)
                index = n;
        }
    }
    {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(index);
    }
    rebuildPalette();
    updateRulers();
    showZoom();
    // The inspector, the toolbars and the trees show the selection (the page, on a new one).
    workspace_->Select(kept);
}

double TbwkDesignerForm::Zoom() const {
    return workspace_->Zoom();
}

void TbwkDesignerForm::SetZoom(double zoom) {
    zoom = TbwkDesignerSettings::LimitZoom(zoom);
    workspace_->SetScale(zoom);
    settings_.Scale = zoom;
    const QRect panel = workspace_->MarginsPanel()->geometry();
    sheet_->resize(panel.right() + 11, panel.bottom() + 11);
    showZoom();
    updateRulers();
}

void TbwkDesignerForm::showZoom() {
    const QString text = QString::number(qRound(Zoom() * 100)) + u'%';
    const QSignalBlocker block(zoomBox_);
    zoomBox_->setCurrentIndex(zoomBox_->findText(text)); // -1 when the zoom is not listed
    zoomBox_->setEditText(text);
}

void TbwkDesignerForm::SetUnits(TbwkDesignerUnits units) {
    settings_.Units = units;
    if (currentPage_)
        SetCurrentPage(currentPage_);
    updateRulers();
    inspector_->UpdateProperties();
}

void TbwkDesignerForm::updateRulers() {
    static const char* const unitNames[] = {"dsCm", "dsInch", "dsPix", "dsChars"};
    panels_[0]->setText(res(unitNames[isDotMatrix(currentPage_) ? 3 : int(settings_.Units)]));
    const TbwkRulerUnits units =
        isDotMatrix(currentPage_) ? TbwkRulerUnits::ruChars : rulerUnits(settings_.Units);
    const double zoom = Zoom();
    const QPoint origin =
        workspace_->mapTo(sheet_, QPoint(0, 0)) - QPoint(scrollBox_->horizontalScrollBar()->value(),
                                                         scrollBox_->verticalScrollBar()->value());
    const int left = scrollBox_->geometry().left() - hRuler_->geometry().left();
    const int top = scrollBox_->geometry().top() - vRuler_->geometry().top();
    for (TbwkRuler* ruler : {hRuler_, vRuler_}) {
        ruler->SetScale(zoom);
        ruler->SetUnits(units);
    }
    if (origin.x() < 0) {
        hRuler_->SetOffset(left + 2);
        hRuler_->SetStart(-origin.x());
    } else {
        hRuler_->SetOffset(left + origin.x() + 2);
        hRuler_->SetStart(0);
    }
    if (origin.y() < 0) {
        vRuler_->SetOffset(top + 2);
        vRuler_->SetStart(-origin.y());
    } else {
        vRuler_->SetOffset(top + origin.y() + 2);
        vRuler_->SetStart(0);
    }
}

void TbwkDesignerForm::showPosition(const QRectF& r) {
    // Report pixels in the designer's unit.
    const auto convert = [this](double v, bool vertical) {
        switch (settings_.Units) {
        case TbwkDesignerUnits::Centimetres:
            return v * 0.026458333;
        case TbwkDesignerUnits::Inches:
            return v * 0.010416667;
        case TbwkDesignerUnits::Characters:
            return std::trunc(v / (vertical ? bw::numbers::bw1CharY : bw::numbers::bw1CharX));
        case TbwkDesignerUnits::Pixels:
            break;
        }
        return v;
    };
    // Hundredths of a centimetre or inch, tenths of a pixel, whole characters.
    const int decimals = settings_.Units == TbwkDesignerUnits::Characters ? 0
                         : settings_.Units == TbwkDesignerUnits::Pixels   ? 1
                                                                          : 2;
    const auto pair = [decimals](double a, double b) {
        return QString::number(a, 'f', decimals) + QStringLiteral("; ") +
               QString::number(b, 'f', decimals);
    };
    panels_[1]->setText(pair(convert(r.left(), false), convert(r.top(), true)));
    if (workspace_->Mode() == TbwkWorkspaceMode::SizeGroup &&
        workspace_->GroupScale() != QSizeF(1, 1)) {
        // While a group is scaled its scale shows, in percent.
        const QSizeF scale = workspace_->GroupScale();
        panels_[2]->setText(QStringLiteral("%1%; %2%")
                                .arg(qRound(scale.width() * 100))
                                .arg(qRound(scale.height() * 100)));
    } else {
        panels_[2]->setText(r.width() == 0 && r.height() == 0
                                ? QString()
                                : pair(convert(r.width(), false), convert(r.height(), true)));
    }
    // The rulers mark the position in their own unit.
    hRuler_->SetPosition(convert(r.left(), false));
    vRuler_->SetPosition(convert(r.top(), true));
}

// ---- state

bool TbwkDesignerForm::restricted(int restriction) const {
    return int(designer_.Restrictions) & restriction;
}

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

TbwkComponent& TbwkDesignerForm::undoTarget() {
    if (target_ == TbwkDesignTarget::PreparedPage)
        for (TbwkComponent* c : report_.Objects())
            if (auto* page = dynamic_cast<TbwkPage*>(c))
                return *page;
    return report_;
}

void TbwkDesignerForm::updateCommands() {
    const bool onCode = !currentPage_;
    const bool hasSelection = !workspace_->PageSelected() && !workspace_->Selection().isEmpty();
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
    enable("EditUndo", onCode ? true : undo_->UndoCount() > 1);
    enable("EditRedo", !onCode && undo_->RedoCount() > 0);
    enable("EditCut", onCode || hasSelection);
    enable("EditCopy", onCode || hasSelection);
    enable("EditPaste", onCode || clipboard_->PasteAvailable());
    enable("EditDelete", hasSelection);
    const bool several = workspace_->Selection().size() >= 2 && hasSelection;
    for (const char* name :
         {"AlignLefts", "AlignRights", "AlignHCentres", "AlignTops", "AlignBottoms",
          "AlignVCentres", "AlignSameWidth", "AlignSameHeight", "AlignSpaceH", "AlignSpaceV"})
        enable(name, several);
    enable("AlignCentreH", hasSelection);
    enable("AlignCentreV", hasSelection);
    bandMenu_->menuAction()->setEnabled(!restricted(int(R::drDontInsertObject)) &&
                                        dynamic_cast<TbwkReportPage*>(currentPage_));
    if (debugger_)
        updateDebugCommands();
}

QString TbwkDesignerForm::fileTitle() const {
    return report_.FileName.isEmpty() ? QStringLiteral("Untitled.") + designer_.TemplatesExt
                                      : report_.FileName;
}

void TbwkDesignerForm::updateCaption() {
    setWindowTitle(QStringLiteral("Bellwork - ") + fileTitle());
}

void TbwkDesignerForm::updateRecentMenu() {
    recentMenu_->clear();
    recentMenu_->menuAction()->setVisible(
        !restricted(int(TbwkDesignerRestriction::drDontShowRecentFiles)) &&
        !settings_.RecentFiles.isEmpty());
    for (auto it = settings_.RecentFiles.crbegin(); it != settings_.RecentFiles.crend(); ++it) {
        const QString name = *it;
        recentMenu_->addAction(name, this, [this, name] {
            command([this, name] {
                if (designer_.OnLoadRecentReport && designer_.OnLoadRecentReport(*this, name)) {
                    ReloadReport();
                    return;
                }
                OpenFile(name);
            });
        });
    }
}

QStringList TbwkDesignerForm::ScriptLines() const {
    return code_->TextLines();
}

void TbwkDesignerForm::SetScriptLines(const QStringList& lines) {
    if (lines == ScriptLines())
        return;
    {
        QScopedValueRollback loading(loadingScript_, true);
        code_->LoadTextLines(lines);
    }
    takeScript();
    SetModified(true);
}

void TbwkDesignerForm::ShowScriptPosition(int line, int column) {
    SetCurrentPage(nullptr);
    const QList<QByteArray>& lines = code_->Lines();
    line = std::clamp(line, 0, int(lines.size()) - 1);
    code_->SetPos(std::clamp(column, 0, int(lines[line].size())) + 1, line + 1);
    code_->setFocus();
}

void TbwkDesignerForm::takeScript() {
    if (loadingScript_)
        return;
    const QStringList lines = ScriptLines();
    if (lines != report_.ScriptText)
        report_.ScriptText = lines;
}

void TbwkDesignerForm::command(const std::function<void()>& action) {
    if (!action)
        return;
    try {
        action();
    } catch (const std::exception& e) {
        const auto* known = dynamic_cast<const bw::Exception*>(&e);
        ui().showError(known ? known->message() : QString::fromUtf8(e.what()));
    }
}

// ---- locking and reloading

void TbwkDesignerForm::Lock() {
    // The inspector lets go of the objects before the tree that holds them is replaced.
    inspector_->Inspect({});
    inspector_->Lock();
    workspace_->ClearObjects();
    workspace_->Lock();
    currentPage_ = nullptr;
}

void TbwkDesignerForm::ReloadReport() {
    // Every report has its data page first and a page to edit.
    TbwkDataPage* dataPage = nullptr;
    bool hasPage = false;
    for (TbwkComponent* c : report_.Objects()) {
        if (auto* d = dynamic_cast<TbwkDataPage*>(c))
            dataPage = d;
        else if (dynamic_cast<TbwkPage*>(c))
            hasPage = true;
    }
    if (!dataPage && target_ == TbwkDesignTarget::Report) {
        dataPage = new TbwkDataPage(&report_);
        dataPage->SetParent(&report_);
        if (report_.FindObject(QStringLiteral("Data")))
            dataPage->CreateUniqueName();
        else
            dataPage->SetName(QStringLiteral("Data"));
        report_.MoveChild(dataPage, 0);
    }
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
    pictures_->Clear();
    for (TbwkComponent* c : report_.AllObjects()) {
        if (auto* view = dynamic_cast<TbwkPictureView*>(c))
            pictures_->StorePicture(*view);
    }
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
    SetCurrentPage(first ? first : dataPage);
    workspace_->Unlock();
    inspector_->Unlock();
    SetModified(false);
}

// The report's window services with the designer.
class DesignerWindows : public bw::preview::PreviewWindows {
public:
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
    SetReportWindows(MakeDesignerWindows());
}

} // namespace bw::designer
