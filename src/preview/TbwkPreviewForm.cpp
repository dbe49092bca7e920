/*
 * A dialog window wraps a TbwkPreview with a toolbar of commands, an export menu, a zoom box, page
 * navigation and a three-panel status bar. Every toolbar and menu command goes through command(),
 * which runs it guarded and hands any failure to the preview's ReportFailure. The preview drives
 * the window back through OnPageChanged and its signals, which refresh the page position, the zoom
 * text, the status panels and which buttons are enabled. Initialise applies the report's preview
 * options (zoom, visible buttons, captions, title). The window is then shown modally, or
 * non-modally with a callback run once on close.
 */
#include "preview/TbwkPreviewForm.h"

#include "core/Error.h"
#include "core/MessageText.h"
#include "core/Numbers.h"
#include "platform/EntryPoint.h"
#include "platform/UiServices.h"
#include "preview/DialogParts.h"
#include "preview/TbwkExportOptionsDialog.h"
#include "preview/TbwkPageSettingsForm.h"
#include "preview/TbwkPreview.h"
#include "preview/TbwkSearchDialog.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkReport.h"
#include "report/output/CSVExportFilter.h"
#include "report/output/HTMLExportFilter.h"
#include "report/output/PdfExportFilter.h"
#include "report/output/ReportOutput.h"
#include "report/output/XLSXExportFilter.h"
#include "report/pages/TbwkPreviewPages.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidgetAction>

namespace bw::preview {

namespace {

// The zoom box's entries after the percentages.
constexpr int kPageWidthEntry = 6, kWholePageEntry = 7;
// Images exported from the preview are meant for printing.
constexpr int kPngExportDpi = 300;

} // namespace

// A QDialog, but given window, min/max and close button flags so it behaves as a top-level window.
TbwkPreviewForm::TbwkPreviewForm(report::TbwkReport& report, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      report_(report) {
    setObjectName(QStringLiteral("TbwkPreviewForm"));
    auto* layout = new QVBoxLayout(this);
    // No margins or spacing, so the toolbar, preview and status bar sit edge to edge.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new QToolBar(this);
    preview_ = new TbwkPreview(this);
    preview_->SetBorderStyle(TbwkPreviewBorder::None);
    statusBar_ = new QStatusBar(this);
    // The page position in 200 pixels, the link or progress text and the hint in halves of
    // the rest; long texts are cut rather than widen the window.
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(statusBar_);
        // Ignored lets a label shrink below its text's width instead of widening the window.
        panels_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Stretch 0 for the position panel, 1 for each of the others, so the last two share the
        // remaining width equally.
        statusBar_->addWidget(panels_[i], i == 0 ? 0 : 1);
    }
    panels_[0]->setFixedWidth(200);
    layout->addWidget(toolBar_);
    layout->addWidget(preview_, 1);
    layout->addWidget(statusBar_);
    createToolBar();

    preview_->OnPageChanged = [this](TbwkPreview&, int) { showPagePosition(); };
    preview_->SearchDialog = RunSearchDialog;
    preview_->PageSettingsDialog = RunPageSettingsDialog;
    connect(preview_, &TbwkPreview::ZoomChanged, this, [this] { showZoom(); });
    connect(preview_, &TbwkPreview::ControlsChanged, this, [this] {
        updateControls();
        showPagePosition();
    });
    // The hit test's status and hint texts go straight into panels 1 and 2.
    connect(preview_, &TbwkPreview::StatusTextChanged, panels_[1], &QLabel::setText);
    connect(preview_, &TbwkPreview::HintTextChanged, panels_[2], &QLabel::setText);
    resize(900, 650);
}

TbwkPreviewForm::~TbwkPreviewForm() {
    // The child widgets outlive this part of the window: the zoom box's editor, losing the
    // focus as they go, would still report to it.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // Leaves the preview with no report before the child widgets are destroyed.
    preview_->Connect(nullptr);
}

QAction* TbwkPreviewForm::addButton(const QString& name, const QString& caption,
                                    const QString& hint, const std::function<void()>& action) {
    // The object name is what Button and updateButtonsVisibility look the action up by; the hint
    // also becomes the caption of its popup menu item.
    QAction* button = toolBar_->addAction(caption);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    // Every click runs through command, so a failing action is reported instead of escaping into
    // the event loop.
    connect(button, &QAction::triggered, this, [this, action] { command(action); });
    return button;
}

void TbwkPreviewForm::createToolBar() {
    addButton(QStringLiteral("PrintB"), ResourceText("101"), ResourceText("102"),
              [this] { preview_->Print(); });
    addButton(QStringLiteral("OpenB"), ResourceText("103"), ResourceText("104"), [this] {
        preview_->LoadFromFile();
        // After loading, the title follows the loaded report's name, or the resource caption when
        // it has none.
        const QString name = report_.ReportOptions.Name;
        setWindowTitle(name.isEmpty() ? ResourceText("100") : name);
    });
    addButton(QStringLiteral("SaveB"), ResourceText("105"), ResourceText("106"),
              [this] { preview_->SaveToFile(); });
    QAction* exportButton =
        addButton(QStringLiteral("ExportB"), ResourceText("107"), ResourceText("108"), {});
    exportMenu_ = new QMenu(this);
    QAction* pdf = exportMenu_->addAction(QStringLiteral("PDF..."));
    pdf->setObjectName(QStringLiteral("ExportPdfMI"));
    connect(pdf, &QAction::triggered, this, [this] { command([this] { exportPdf(); }); });
    QAction* png = exportMenu_->addAction(QStringLiteral("PNG..."));
    png->setObjectName(QStringLiteral("ExportPngMI"));
    connect(png, &QAction::triggered, this, [this] { command([this] { exportImages(); }); });
    // The table and web exports, each after its options dialog.
    const auto addTableExport = [this](const char* name, const QString& caption,
                                       const std::function<void()>& run) {
        QAction* item = exportMenu_->addAction(caption + QStringLiteral("..."));
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, [this, run] { command(run); });
    };
    addTableExport("ExportXlsxMI", QStringLiteral("Excel 表格 (XLSX)"), [this] {
        // exportWithOptions writes the chosen file name straight into filter.FileName, so the
        // filter exports to it.
        report::TbwkXLSXExport filter({});
        exportWithOptions(filter, QStringLiteral("Excel (*.xlsx)|*.xlsx"), QStringLiteral("xlsx"),
                          filter.FileName);
    });
    addTableExport("ExportCsvMI", QStringLiteral("CSV 文件"), [this] {
        report::TbwkCSVExport filter({});
        exportWithOptions(filter, QStringLiteral("CSV (*.csv)|*.csv"), QStringLiteral("csv"),
                          filter.FileName);
    });
    addTableExport("ExportHtmlMI", QStringLiteral("HTML 网页"), [this] {
        report::TbwkHTMLExport filter({});
        // The HTML page title is the report's name.
        filter.Title = report_.ReportOptions.Name;
        exportWithOptions(filter, QStringLiteral("HTML (*.html *.htm)|*.html;*.htm"),
                          QStringLiteral("html"), filter.FileName);
    });
    exportButton->setMenu(exportMenu_);
    if (auto* tool = qobject_cast<QToolButton*>(toolBar_->widgetForAction(exportButton)))
        tool->setPopupMode(QToolButton::InstantPopup);
    // Quick export to PDF, beside the menu.
    addButton(QStringLiteral("PdfB"), QStringLiteral("PDF"), ResourceText("151"),
              [this] { exportPdf(); });
    addButton(QStringLiteral("FindB"), ResourceText("109"), ResourceText("110"),
              [this] { preview_->Find(); });
    toolBar_->addSeparator()->setObjectName(QStringLiteral("Sep1"));
    // One click adds 0.25; SetZoom also leaves the fit modes for zmDefault.
    addButton(QStringLiteral("ZoomPlusB"), ResourceText("124"), ResourceText("125"),
              [this] { preview_->SetZoom(preview_->Zoom() + 0.25); });
    zoomBox_ = new QComboBox(toolBar_);
    zoomBox_->setObjectName(QStringLiteral("ZoomCB"));
    zoomBox_->setEditable(true);
    zoomBox_->setToolTip(ResourceText("119"));
    // Indexes 0 to 5 are percentages; 6 and 7 are the fit modes, matching kPageWidthEntry and
    // kWholePageEntry.
    zoomBox_->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                        QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%"),
                        ResourceText("zmPageWidth"), ResourceText("zmWholePage")});
    // Typed zoom values do not add entries to the list.
    zoomBox_->setInsertPolicy(QComboBox::NoInsert);
    // The box's action is named Sep3, so it is hidden together with the other zoom controls.
    toolBar_->addWidget(zoomBox_)->setObjectName(QStringLiteral("Sep3"));
    // Picking a fit entry switches the zoom mode; any other entry is parsed as a percentage by
    // ApplyZoomText.
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        preview_->setFocus();
        if (index == kPageWidthEntry)
            command([this] { preview_->SetZoomMode(report::zmPageWidth); });
        else if (index == kWholePageEntry)
            command([this] { preview_->SetZoomMode(report::zmWholePage); });
        else
            ApplyZoomText(zoomBox_->itemText(index));
        // After the box has finished with the click.
        QTimer::singleShot(0, this, [this] { showZoom(); });
    });
    // Enter in the box's text field applies the typed value, like picking an entry.
    connect(zoomBox_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        preview_->setFocus();
        ApplyZoomText(zoomBox_->currentText());
        QTimer::singleShot(0, this, [this] { showZoom(); });
    });
    // One click takes 0.25 away; at 0.4 the result 0.15 is raised to the preview's minimum of
    // 0.25.
    addButton(QStringLiteral("ZoomMinusB"), ResourceText("126"), ResourceText("127"),
              [this] { preview_->SetZoom(preview_->Zoom() - 0.25); });
    // The button has no caption of its own: its hint names it.
    addButton(QStringLiteral("FullScreenBtn"), ResourceText("150"), ResourceText("150"),
              [this] { SetFullScreen(!fullScreen_); });
    toolBar_->addSeparator()->setObjectName(QStringLiteral("Sep2"));
    QAction* outline =
        addButton(QStringLiteral("OutlineB"), ResourceText("128"), ResourceText("129"), {});
    QAction* thumbnails =
        addButton(QStringLiteral("ThumbB"), ResourceText("130"), ResourceText("131"), {});
    outline->setCheckable(true);
    thumbnails->setCheckable(true);
    // At most one of the two panes; both may be off.
    connect(outline, &QAction::toggled, this, [this, thumbnails](bool on) {
        if (on)
            thumbnails->setChecked(false);
        preview_->SetOutlineVisible(on);
    });
    connect(thumbnails, &QAction::toggled, this, [this, outline](bool on) {
        if (on)
            outline->setChecked(false);
        preview_->SetThumbnailVisible(on);
    });
    addButton(QStringLiteral("PageSettingsB"), ResourceText("120"), ResourceText("121"),
              [this] { preview_->PageSetup(); });
    addButton(QStringLiteral("DesignerB"), ResourceText("132"), ResourceText("133"),
              [this] { preview_->EditPage(); });
    toolBar_->addSeparator()->setObjectName(QStringLiteral("Sep5"));
    addButton(QStringLiteral("FirstB"), ResourceText("134"), ResourceText("135"),
              [this] { preview_->First(); });
    addButton(QStringLiteral("PriorB"), ResourceText("136"), ResourceText("137"),
              [this] { preview_->Prior(); });
    pageField_ = new QLineEdit(toolBar_);
    pageField_->setObjectName(QStringLiteral("PageE"));
    pageField_->setToolTip(ResourceText("142"));
    // The validator admits 0 to 999999; SetPageNo clamps, so 0 goes to page 1 and 999 in a 12-page
    // report to page 12.
    pageField_->setValidator(new QIntValidator(0, 999999, pageField_));
    pageField_->setFixedWidth(60);
    // Named Sep4, so the field is hidden together with the navigator buttons.
    toolBar_->addWidget(pageField_)->setObjectName(QStringLiteral("Sep4"));
    connect(pageField_, &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        const int page = pageField_->text().toInt(&ok);
        preview_->setFocus();
        if (ok)
            preview_->SetPageNo(page);
        // The field shows the page gone to: a number beyond the last page goes to the last.
        pageField_->setText(QString::number(preview_->PageNo()));
    });
    addButton(QStringLiteral("NextB"), ResourceText("138"), ResourceText("139"),
              [this] { preview_->Next(); });
    addButton(QStringLiteral("LastB"), ResourceText("140"), ResourceText("141"),
              [this] { preview_->Last(); });
    // No hint, so the popup menu leaves it out; updateControls switches its text between cancel
    // and close.
    addButton(QStringLiteral("CancelB"), ResourceText("clClose"), QString(),
              [this] { cancelOrClose(); });
}

// A linear search by object name over all toolbar actions, widget actions and separators included;
// nullptr when no name matches.
QAction* TbwkPreviewForm::Button(const QString& name) const {
    for (QAction* action : toolBar_->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

QLabel& TbwkPreviewForm::StatusPanel(int index) const {
    // Panel 0 shows the page position, 1 the status text and 2 the hint.
    Q_ASSERT(index >= 0 && index < 3);
    return *panels_[index];
}

report::TbwkCustomPreview* TbwkPreviewForm::Control() {
    return preview_;
}

void TbwkPreviewForm::Initialise() {
    const report::TbwkPreviewOptions& options = report_.PreviewOptions;
    // SetZoom switches to zmDefault, so the mode set next wins: options with zoom 1.5 and
    // zmPageWidth end in page-width mode.
    preview_->SetZoom(options.Zoom);
    preview_->SetZoomMode(options.ZoomMode);
    updateButtonsVisibility();
    toolBar_->setToolButtonStyle(options.ShowCaptions ? Qt::ToolButtonTextBesideIcon
                                                      : Qt::ToolButtonTextOnly);
    const QString name = report_.ReportOptions.Name;
    setWindowTitle(name.isEmpty() ? ResourceText("100") : name);
    updateControls();
    showPagePosition();
    showZoom();
}

void TbwkPreviewForm::updateButtonsVisibility() {
    // Buttons is a set of flags; each flag shows its buttons together with the separators and
    // widgets that belong to them.
    const int buttons = report_.PreviewOptions.Buttons;
    const auto show = [this](const char* name, bool visible) {
        if (QAction* action = Button(QString::fromLatin1(name)))
            action->setVisible(visible);
    };
    using namespace report;
    show("PrintB", buttons & pbPrint);
    show("OpenB", buttons & pbLoad);
    show("SaveB", buttons & pbSave);
    show("ExportB", buttons & pbExport);
    show("PdfB", buttons & pbExportQuick);
    show("FindB", buttons & pbFind);
    const bool zoom = buttons & pbZoom;
    show("Sep1", zoom);
    show("ZoomPlusB", zoom);
    show("Sep3", zoom);
    show("ZoomMinusB", zoom);
    show("FullScreenBtn", zoom && !(buttons & pbNoFullScreen));
    show("OutlineB", buttons & pbOutline);
    // Both pane toggles follow the same flag.
    show("ThumbB", buttons & pbOutline);
    show("PageSettingsB", buttons & pbPageSetup);
    show("DesignerB", buttons & pbEdit);
    show("Sep2", (buttons & pbPageSetup) || (buttons & pbEdit));
    const bool navigator = buttons & pbNavigator;
    for (const char* name : {"Sep5", "FirstB", "PriorB", "Sep4", "NextB", "LastB"})
        show(name, navigator);
    show("CancelB", !(buttons & pbNoClose));
}

void TbwkPreviewForm::updateControls() {
    const bool running = preview_->Running();
    const bool hasPages = preview_->PageCount() > 0;
    // These buttons need pages and a stopped report; OpenB is listed but overridden next.
    for (const char* name :
         {"PrintB", "OpenB", "SaveB", "ExportB", "PdfB", "FindB", "PageSettingsB"})
        if (QAction* action = Button(QString::fromLatin1(name)))
            action->setEnabled(!running && hasPages);
    // Opening a prepared report needs no pages of its own.
    Button(QStringLiteral("OpenB"))->setEnabled(!running);
    Button(QStringLiteral("DesignerB"))->setEnabled(!running && report_.PreviewOptions.AllowEdit);
    Button(QStringLiteral("CancelB"))
        ->setText(running ? ResourceText("clCancel") : ResourceText("clClose"));
}

// True as soon as any group header in the report's objects has DrillDown set.
bool TbwkPreviewForm::hasDrillDownGroups() const {
    for (report::TbwkComponent* object : report_.AllObjects())
        if (auto* header = dynamic_cast<report::TbwkGroupHeader*>(object))
            if (header->DrillDown)
                return true;
    return false;
}

void TbwkPreviewForm::ExpandAllGroups(bool expand) {
    // The flags change and the stored drill-down state is cleared while the preview is locked; the
    // guard unlocks before RefreshReport prepares the report again.
    preview_->Lock();
    {
        const auto unlock = qScopeGuard([this] { preview_->Unlock(); });
        for (report::TbwkComponent* object : report_.AllObjects())
            if (auto* header = dynamic_cast<report::TbwkGroupHeader*>(object))
                if (header->DrillDown)
                    header->ExpandDrillDown = expand;
        report_.DrillDownState.clear();
    }
    preview_->RefreshReport();
    // After collapsing, the view goes to the top of page 1 instead of the kept position.
    if (!expand)
        preview_->SetPosition(1, 0);
}

std::unique_ptr<QMenu> TbwkPreviewForm::CreatePopupMenu() {
    auto menu = std::make_unique<QMenu>(this);
    // Expanding and collapsing are offered only while the report is stopped and only when it has
    // drill-down groups.
    const bool groupsEnabled = !preview_->Running() && hasDrillDownGroups();
    QAction* collapse = menu->addAction(ResourceText("601"), this,
                                        [this] { command([this] { ExpandAllGroups(false); }); });
    collapse->setObjectName(QStringLiteral("CollapseMI"));
    QAction* expand = menu->addAction(ResourceText("600"), this,
                                      [this] { command([this] { ExpandAllGroups(true); }); });
    expand->setObjectName(QStringLiteral("ExpandMI"));
    collapse->setEnabled(groupsEnabled);
    expand->setEnabled(groupsEnabled);
    menu->addSeparator()->setEnabled(groupsEnabled);
    // The toolbar's visible commands with a hint, up to the second separator; the first
    // separator carries over.
    int separators = 0;
    // With the toolbar order here, the loop stops at Sep2, so the menu holds the commands from
    // print to find, a separator, then zoom plus, zoom minus and full screen; the zoom box and
    // hidden buttons are skipped.
    for (QAction* button : toolBar_->actions()) {
        if (button->isSeparator()) {
            if (++separators == 2)
                break;
            menu->addSeparator();
            continue;
        }
        if (!button->isVisible() || button->isCheckable() || button->toolTip().isEmpty() ||
            qobject_cast<QWidgetAction*>(button))
            continue;
        // The export button becomes a submenu titled with its hint, holding the same menu actions,
        // not copies.
        if (QMenu* dropDown = button->menu()) {
            QMenu* sub = menu->addMenu(button->toolTip());
            sub->setEnabled(button->isEnabled());
            for (QAction* item : dropDown->actions())
                sub->addAction(item);
            continue;
        }
        QAction* item = menu->addAction(button->toolTip());
        item->setObjectName(button->objectName() + QStringLiteral("MI"));
        item->setEnabled(button->isEnabled());
        // Triggering the item triggers the toolbar action, so it takes the same command path.
        connect(item, &QAction::triggered, button, &QAction::trigger);
    }
    return menu;
}

void TbwkPreviewForm::contextMenuEvent(QContextMenuEvent* event) {
    // The menu exists only for the blocking exec and is deleted when it returns.
    const std::unique_ptr<QMenu> menu = CreatePopupMenu();
    menu->exec(event->globalPos());
}

void TbwkPreviewForm::showPagePosition() {
    const int count = preview_->PageCount();
    QString position;
    // While the engine has not reached its final pass, the panel shows the first-pass text with
    // the pages counted so far instead of "page of".
    if (preview_->Running() && !report_.CalcContext().EngineState().FinalPass)
        position = ResourceText("clFirstPass") + u' ' + QString::number(count);
    else
        position = FillMessage(ResourceText("clPageOf"),
                               {QString::number(preview_->PageNo()), QString::number(count)});
    panels_[0]->setText(position);
    // The field is left alone while it has the focus, so a number being typed is not overwritten.
    if (!pageField_->hasFocus())
        pageField_->setText(QString::number(preview_->PageNo()));
}

void TbwkPreviewForm::showZoom() {
    // The zoom shown as a rounded percentage: 0.333 gives "33%".
    zoomBox_->setEditText(QString::number(qRound(preview_->Zoom() * 100)) + u'%');
}

void TbwkPreviewForm::ApplyZoomText(const QString& entry) {
    if (entry == ResourceText("zmPageWidth")) {
        preview_->SetZoomMode(report::zmPageWidth);
    } else if (entry == ResourceText("zmWholePage")) {
        preview_->SetZoomMode(report::zmWholePage);
    } else {
        QString number = entry;
        // Only the first '%' becomes a space; spaces then go and a comma becomes a decimal point:
        // "150 %" gives 1.5 and "1,5%" gives 0.015, which SetZoom raises to 0.25.
        const qsizetype percent = number.indexOf(u'%');
        if (percent >= 0)
            number[percent] = u' ';
        number.remove(u' ').replace(u',', u'.');
        bool ok = false;
        const double value = number.toDouble(&ok);
        // Text that is not a number, or a value of zero or less, changes nothing; showZoom then
        // puts the current zoom back in the box.
        if (!number.isEmpty() && ok && value > 0)
            preview_->SetZoom(value / 100);
    }
    showZoom();
}

void TbwkPreviewForm::cancelOrClose() {
    if (preview_->Running())
        preview_->Cancel();
    else
        close();
}

void TbwkPreviewForm::exportPdf() {
    QString name;
    if (!platform::ui().askFileName(platform::FileDialogKind::Save, ResourceText("151"),
                                    QStringLiteral("PDF (*.pdf)|*.pdf"), name))
        return;
    // A name without an extension gets ".pdf"; one with any extension is kept.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pdf");
    report::TbwkPdfExportFilter filter(name);
    filter.Title = report_.ReportOptions.Name;
    filter.Author = report_.ReportOptions.Author;
    preview_->Export(filter);
}

void TbwkPreviewForm::exportWithOptions(report::TbwkExportFilter& filter, const QString& fileTypes,
                                        const QString& extension, QString& fileName) {
    // The window's own ExportOptionsDialog hook takes precedence over the standard options dialog;
    // either may cancel before the file is asked for.
    const bool chosen =
        ExportOptionsDialog ? ExportOptionsDialog(filter) : RunExportOptionsDialog(filter);
    if (!chosen)
        return;
    if (!platform::ui().askFileName(platform::FileDialogKind::Save, ResourceText("107"), fileTypes,
                                    fileName))
        return;
    // "data" becomes "data.csv" for the CSV export; a given extension is kept.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1Char('.') + extension;
    preview_->Export(filter);
}

void TbwkPreviewForm::exportImages() {
    // The images go into a folder as 0001.png, 0002.png, ..., at a resolution fit for print.
    QString folder;
    if (!platform::ui().askFolder(ResourceText("107") + QStringLiteral(" PNG"), folder))
        return;
    QString resolution = QString::number(kPngExportDpi);
    if (!platform::ui().inputText(ResourceText("107") + QStringLiteral(" PNG"),
                                  QStringLiteral("分辨率 (DPI):"), resolution))
        return;
    // A resolution that is not an integer throws, and command reports it; without a store nothing
    // is exported.
    const std::optional<int32_t> dpi = numbers::tryParseInt(resolution.trimmed());
    if (!dpi)
        throw bw::Exception(numbers::invalidIntegerMessage(resolution));
    report::TbwkPreviewPages* pages = preview_->Pages();
    if (pages)
        report::ExportPngFolder(*pages, folder, *dpi);
}

void TbwkPreviewForm::command(const std::function<void()>& action) {
    // Failures of the action reach the user through the preview's report error path instead of
    // propagating into Qt's event handling.
    platform::Guarded(
        action, [this](const std::exception_ptr& failure) { preview_->ReportFailure(failure); });
}

void TbwkPreviewForm::SetFullScreen(bool on) {
    // Repeating the current state returns early, so the window state saved on entering is not
    // overwritten.
    if (on == fullScreen_)
        return;
    fullScreen_ = on;
    toolBar_->setVisible(!on);
    statusBar_->setVisible(!on);
    if (on) {
        // The state before full screen is kept and restored on leaving it.
        savedState_ = windowState();
        setWindowState(Qt::WindowFullScreen);
    } else {
        setWindowState(savedState_);
    }
}

void TbwkPreviewForm::KeepStoredPosition() {
    // Adds the maximized flag and keeps any other state flags.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TbwkPreviewForm::ShowModal() {
    exec();
}

void TbwkPreviewForm::ShowNonModal(bool ownTaskbarButton, std::function<void()> closed) {
    closed_ = std::move(closed);
    // Without its own taskbar button the window becomes a Qt::Tool window.
    if (!ownTaskbarButton)
        setWindowFlag(Qt::Tool, true);
    // The form deletes itself after closing; the closed callback runs from closeEvent first.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    show();
}

void TbwkPreviewForm::Close() {
    close();
}

void TbwkPreviewForm::closeEvent(QCloseEvent* event) {
    // A running report is stopped with the cancel button, not by closing the window.
    if (preview_->Running()) {
        // Ignoring the event keeps the window open; updateControls has turned the last button into
        // cancel meanwhile.
        event->ignore();
        return;
    }
    event->accept();
    if (closed_) {
        // The callback is moved out and cleared before it runs, so it runs once even if closing is
        // asked for again.
        const std::function<void()> closed = std::move(closed_);
        closed_ = nullptr;
        closed();
    }
    QDialog::closeEvent(event);
}

void TbwkPreviewForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape cancels a running report or closes the window, unless the options hide the close
        // button.
        if (!(report_.PreviewOptions.Buttons & report::pbNoClose))
            cancelOrClose();
        return;
    case Qt::Key_F11:
        SetFullScreen(!fullScreen_);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TbwkPreviewForm::wheelEvent(QWheelEvent* event) {
    // Wheel turns that reach the window scroll the preview vertically; with Ctrl held they change
    // the zoom instead.
    preview_->MouseWheelScroll(event->angleDelta().y(), Qt::Vertical,
                               event->modifiers() & Qt::ControlModifier);
    event->accept();
}

} // namespace bw::preview
