// The preview control: panes, attaching the report, the page lists and the zoom, navigation,
// keys, the outline, and the live preview while the report prepares.
#include "preview/TbwkPreview.h"

#include "core/Error.h"
#include "core/Numbers.h"
#include "platform/EntryPoint.h"
#include "platform/UiServices.h"
#include "preview/TbwkPreviewWorkspace.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkCalcContext.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/persist/Resources.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace bw::preview {

using namespace bw::report;

namespace {

// Lower bound for a zoom set through SetZoom or read in Init; the fitted zooms UpdatePages
// computes may go lower, down to 0.01.
constexpr double kMinZoom = 0.25;
// Lower bound for wheel zooming, where each notch changes the zoom by 0.1. For example, a notch
// down from 0.3 gives max(0.3, 0.2), so the zoom stays at 0.3.
constexpr double kMinWheelZoom = 0.3;
// Default thumbnail zoom; thumbnailZoom lowers it when the widest page would not fit the strip.
constexpr double kThumbnailZoom = 0.1;
// Splitter handle width, which layoutPanes also takes out of the main pane's share.
constexpr int kSplitterWidth = 4;
// Pages added one by one while the report prepares; later ones come at the update step.
constexpr int kLivePages = 50;
// Item data of the outline tree: the 1-based page and the top within it.
constexpr int kPageRole = Qt::UserRole, kTopRole = Qt::UserRole + 1;

} // namespace

// The splitter holds the outline, then the thumbnails, then the main workspace, so indices 0, 1
// and 2 in layoutPanes and splitterMoved mean those panes. The message label floats over them
// outside the layout.
TbwkPreview::TbwkPreview(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1); // the single border
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setHandleWidth(kSplitterWidth);
    splitter_->setChildrenCollapsible(false);
    layout->addWidget(splitter_);

    outline_ = new QTreeWidget(splitter_);
    outline_->setHeaderHidden(true);
    // The outline never takes focus, so keys keep reaching this control's keyPressEvent.
    outline_->setFocusPolicy(Qt::NoFocus);
    outline_->setContextMenuPolicy(Qt::CustomContextMenu);
    outline_->hide();
    // A click jumps to the page and top stored in the item's two data roles.
    connect(outline_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { onOutlineClicked(item); });
    // Collapse all and expand all both hand focus back to the workspace afterwards.
    connect(outline_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.addAction(Resources().Get(QStringLiteral("601")), [this] {
            outline_->collapseAll();
            workspace_->setFocus();
        });
        menu.addAction(Resources().Get(QStringLiteral("600")), [this] {
            outline_->expandAll();
            if (outline_->topLevelItemCount() > 0)
                outline_->scrollToItem(outline_->topLevelItem(0), QAbstractItemView::PositionAtTop);
            workspace_->setFocus();
        });
        menu.exec(outline_->viewport()->mapToGlobal(at));
    });

    thumbnails_ = new TbwkPreviewWorkspace(*this, TbwkWorkspaceKind::Thumbnails, splitter_);
    thumbnails_->hide();
    workspace_ = new TbwkPreviewWorkspace(*this, TbwkWorkspaceKind::Main, splitter_);
    // Only the main workspace at index 2 grows when the control is resized; the side pane keeps
    // its width.
    splitter_->setStretchFactor(2, 1);
    // Dragging the handle records the width of the visible side pane, outline at index 0 or
    // thumbnails at index 1, so layoutPanes can restore it. The pages are then relaid out for the
    // new workspace width.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = splitter_->sizes();
        if (outlineVisible_ || thumbnailVisible_)
            outlineWidth_ = outlineVisible_ ? sizes.value(0) : sizes.value(1);
        UpdatePages();
    });

    message_ = new QLabel(this);
    message_->setFrameShape(QFrame::Box);
    message_->setAlignment(Qt::AlignCenter);
    message_->setAutoFillBackground(true);
    message_->hide();
    resize(100, 100);
}

// Detaches only if the report still points at this control, so a report now attached to another
// preview keeps that one.
TbwkPreview::~TbwkPreview() {
    if (report_ && report_->Preview() == this)
        report_->SetPreview(nullptr);
}

// ---- the report's interface ----------------------------------------------------------------

report::TbwkPreviewPages* TbwkPreview::Pages() const {
    // Null without a report; callers check for this before reading counts or sizes.
    return report_ ? &PreparedPages(*report_) : nullptr;
}

// Connecting the same report again does nothing. A new report is taken up through Init, which
// resets the search state and reads its preview options.
void TbwkPreview::Connect(TbwkReport* report) {
    if (report_.get() == report)
        return;
    if (!report) {
        // Forgetting the report is no page change.
        QScopedValueRollback guard(settingPage_, true);
        report_ = nullptr;
        workspace_->ClearPages();
        thumbnails_->ClearPages();
        outline_->clear();
        // Page numbers stay 1-based even when there are no pages.
        pageNo_ = 1;
        workspace_->PageNo = thumbnails_->PageNo = 1;
        workspace_->SetVertRange(0);
        workspace_->SetHorzRange(0);
        workspace_->DrawPages(false);
        thumbnails_->DrawPages(false);
        return;
    }
    report_ = report;
    Init();
}

// The report's preview options give the starting state. When both side panes are asked for, the
// outline wins, because only one side pane shows at a time.
void TbwkPreview::Init() {
    SearchState().reset();
    workspace_->SearchCursor() = {};
    findNextAllowed_ = false;
    const TbwkPreviewOptions& options = report_->PreviewOptions;
    outlineWidth_ = options.OutlineWidth;
    outlineVisible_ = options.OutlineVisible;
    thumbnailVisible_ = options.ThumbnailVisible && !outlineVisible_;
    zoomMode_ = options.ZoomMode;
    // A stored zoom below 0.25 is raised to it; for example 0.1 becomes 0.25.
    zoom_ = std::max(kMinZoom, options.Zoom);
    // The panes are laid out before the pages, so UpdatePages fits against the final workspace
    // width.
    layoutPanes();
    UpdatePages();
    UpdateOutline();
    First();
}

// Keeps the current page number across the relayout; SetPageNo clamps it if the page count has
// dropped.
void TbwkPreview::Refresh() {
    const int pageNo = pageNo_;
    UpdatePages();
    SetPageNo(pageNo);
}

// While locked, UpdatePages returns early and followView ignores scrolling.
void TbwkPreview::Lock() {
    locked_ = workspace_->Locked = thumbnails_->Locked = true;
}

// Clears any progress message, then relays out and redraws everything skipped while the control
// was locked.
void TbwkPreview::Unlock() {
    HideMessage();
    locked_ = workspace_->Locked = thumbnails_->Locked = false;
    UpdatePages();
    workspace_->DrawPages(false);
    thumbnails_->DrawPages(false);
}

// The scope guard unlocks even if the action throws, so the control cannot stay frozen.
void TbwkPreview::runLocked(const std::function<void()>& action) {
    Lock();
    const auto unlock = qScopeGuard([this] { Unlock(); });
    action();
}

// During RefreshReport the old view stays on screen; progress is only passed on as page changes.
void TbwkPreview::ProgressStarted() {
    if (refreshing_)
        return;
    // Only the view: whether earlier pages stay in the store is the report's choice (a report
    // appended to another keeps the pages before it).
    clearView();
    if (report_)
        report_->DrillDownState.clear();
    // While running_ is set, UpdatePages leaves the thumbnail list alone, and only the main view
    // grows page by page.
    running_ = true;
    emit ControlsChanged();
}

// pageNo is the 1-based number of the page just begun.
void TbwkPreview::ProgressStep(int pageNo) {
    if (refreshing_) {
        raisePageChanged();
        return;
    }
    TbwkPreviewPages* pages = Pages();
    if (!pages)
        return;
    // The page begun: its size is known from its template page already.
    const int index = pageNo - 1;
    const TbwkReportRunner* runner = ReportRunner();
    // Pages join the view only in the final pass; with no runner there is only the one pass.
    const bool finalPass = !runner || !runner->FirstPass(*report_);
    // The first 50 pages are added one at a time, and only when this page is exactly the next one
    // the view lacks, so repeated or skipped steps add nothing here.
    if (finalPass && index < kLivePages && index == workspace_->PageList().Count()) {
        workspace_->AddPage(pages->GetPageSize(index));
        workspace_->CalcPageBounds();
    }
    // The time between the first two pages sets how often the view catches up later: an elapsed
    // time under 5 gives every 50th page, under 10 every 20th, and otherwise every 5th.
    if (index == 0 || index == 1) {
        if (index == 0) {
            progressClock_.start();
        } else {
            const qint64 elapsed = progressClock_.isValid() ? progressClock_.elapsed() : 0;
            progressStep_ = elapsed < 5 ? 50 : elapsed < 10 ? 20 : 5;
        }
        // Both of the first two steps show page 1.
        SetPageNo(1);
        if (finalPass)
            UpdatePages();
    } else if (index > 0 && index % progressStep_ == 0) {
        raisePageChanged();
        if (finalPass) {
            // The pages begun since the last step join the view.
            for (int i = workspace_->PageList().Count(); i < index; ++i)
                workspace_->AddPage(pages->GetPageSize(i));
            workspace_->CalcPageBounds();
            workspace_->UpdateScrollRanges();
            workspace_->viewport()->update();
        }
    }
}

// With running_ now false, UpdatePages rebuilds the thumbnails too, and the outline is read again
// from the finished store.
void TbwkPreview::ProgressStopped() {
    if (refreshing_)
        return;
    running_ = false;
    raisePageChanged();
    workspace_->UpdateScrollRanges();
    thumbnails_->UpdateScrollRanges();
    UpdatePages();
    UpdateOutline();
    emit ControlsChanged();
}

// ---- page lists and zoom -------------------------------------------------------------------

std::vector<QSize> TbwkPreview::pageSizes() const {
    TbwkPreviewPages* pages = Pages();
    std::vector<QSize> sizes(size_t(pages ? pages->Count() : 0));
    for (size_t i = 0; i < sizes.size(); ++i)
        sizes[i] = pages->GetPageSize(int(i));
    return sizes;
}

// Replaces the pane's page list, then recomputes its bounds and scroll ranges from the new sizes.
void TbwkPreview::rebuild(TbwkPreviewWorkspace& workspace, const std::vector<QSize>& sizes) {
    workspace.ClearPages();
    for (const QSize& size : sizes)
        workspace.AddPage(size);
    workspace.CalcPageBounds();
    workspace.UpdateScrollRanges();
    // Re-applying the positions clamps them to the new ranges.
    workspace.SetHorzPosition(workspace.HorzPosition());
    workspace.SetVertPosition(workspace.VertPosition());
}

// Every change of pane, size, zoom or option ends here. The zoom is fitted to the current page's
// size according to the zoom mode, and then both panes are rebuilt from the store.
void TbwkPreview::UpdatePages() {
    TbwkPreviewPages* pages = Pages();
    if (locked_ || !workspace_ || !thumbnails_)
        return; // locked, or a resize while the panes are being made
    if (!pages || pages->Count() == 0) {
        // No pages (a failed load, a cleared store): nothing of the old ones may stay.
        if (workspace_->PageList().Count() > 0 || thumbnails_->PageList().Count() > 0)
            clearView();
        return;
    }
    // The fit uses the size of the current page; a zero height skips the whole relayout.
    const QSize size = pages->GetPageSize(pageNo_ - 1);
    if (size.height() == 0)
        return;
    findNextAllowed_ = false;
    workspace_->DropRecording();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The width fit leaves room for the scroll bar and a margin of 26. For example, a workspace
    // 900 wide with a 17 scroll bar and a page 794 wide gives (900 - 17 - 26) / 794 ≈ 1.08.
    const double fitWidth = double(workspace_->width() - scrollBar - 26) / size.width();
    if (zoomMode_ == zmWholePage) {
        const double clientWidth = std::max(1, width()), clientHeight = std::max(1, height());
        // Compares how tall the page is relative to the control. A page relatively taller than the
        // control is fitted by the workspace height; otherwise it is fitted by width.
        if (size.height() / clientHeight >= size.width() / clientWidth)
            zoom_ = double(workspace_->height() - 26) / size.height();
        else
            zoom_ = fitWidth;
    } else if (zoomMode_ == zmPageWidth) {
        zoom_ = fitWidth;
    }
    zoom_ = std::max(zoom_, 0.01); // a control shrunk to nothing still lays pages out
    workspace_->SetZoom(zoom_);
    // The thumbnails first get the default zoom. The fitted one follows only when all sizes are
    // known and no run is in progress.
    thumbnails_->SetZoom(kThumbnailZoom);
    {
        // Re-applied positions must not move the page number.
        QScopedValueRollback guard(settingPage_, true);
        const std::vector<QSize> sizes = pageSizes();
        rebuild(*workspace_, sizes);
        // While the report runs, the thumbnail list is kept as it is; ProgressStopped rebuilds it.
        if (!running_) {
            thumbnails_->SetZoom(thumbnailZoom(sizes));
            rebuild(*thumbnails_, sizes);
        }
    }
    // During a refresh, drawing waits for RefreshReport's own DrawPages calls.
    if (!refreshing_) {
        workspace_->DrawPages(false);
        thumbnails_->DrawPages(false);
    }
    // Whole-page mode scrolls to the top of the current page. Other modes keep the scroll position
    // and pick whichever page the relaid-out view now shows.
    if (zoomMode_ == zmWholePage)
        SetPosition(pageNo_, 0);
    else if (!refreshing_ && !running_)
        followLaidOutView();
    emit ZoomChanged(zoom_);
}

double TbwkPreview::thumbnailZoom(const std::vector<QSize>& sizes) const {
    // A page wider than the strip (a landscape page in the strip's usual width) would be cut
    // off on the right: the thumbnails shrink until the widest page fits.
    const int room = thumbnails_->LayoutWidth();
    // A hidden strip, or one without a width yet, keeps the default zoom.
    if (!thumbnailVisible_ || room <= 0)
        return kThumbnailZoom;
    int widest = 0;
    for (const QSize& size : sizes)
        widest = std::max(widest, size.width());
    // For example, room of 100 and a widest page of 1123 give 100 / 1123 ≈ 0.089 instead of 0.1,
    // since 112.3 would not fit.
    return widest * kThumbnailZoom <= room ? kThumbnailZoom : double(room) / widest;
}

// An explicit zoom leaves the fitted modes, so later resizes keep it.
void TbwkPreview::SetZoom(double zoom) {
    zoom_ = std::max(kMinZoom, zoom);
    zoomMode_ = zmDefault;
    UpdatePages();
}

void TbwkPreview::SetZoomMode(TbwkZoomMode mode) {
    zoomMode_ = mode;
    UpdatePages();
}

// Only the sign of delta counts: each event zooms by 0.1 or scrolls by 20, whatever the wheel's
// step size. A positive delta scrolls back towards the top or left.
void TbwkPreview::MouseWheelScroll(int delta, Qt::Orientation orientation, bool zoom) {
    if (delta == 0)
        return;
    const int sign = delta > 0 ? 1 : -1;
    if (zoom) {
        SetZoom(std::max(kMinWheelZoom, zoom_ + sign / 10.0));
        return;
    }
    if (orientation == Qt::Horizontal)
        workspace_->SetHorzPosition(workspace_->HorzPosition() - sign * 20);
    else
        workspace_->SetVertPosition(workspace_->VertPosition() - sign * 20);
}

// ---- navigation ----------------------------------------------------------------------------

int TbwkPreview::PageCount() const {
    TbwkPreviewPages* pages = Pages();
    return pages ? pages->Count() : 0;
}

// Redraws only when the number really changes, but it always scrolls both panes to the page and
// reports it.
void TbwkPreview::SetPageNo(int pageNo) {
    if (pageNo < 1)
        pageNo = 1;
    pageNo = std::min(pageNo, PageCount());
    const int old = pageNo_;
    pageNo_ = workspace_->PageNo = thumbnails_->PageNo = pageNo;
    if (old != pageNo) {
        workspace_->DrawPages(true);
        thumbnails_->DrawPages(true);
    }
    {
        // settingPage_ stops the scrolling from calling back into followView and changing the page
        // again.
        QScopedValueRollback guard(settingPage_, true);
        workspace_->ScrollToPage(pageNo);
        thumbnails_->ScrollToPage(pageNo);
    }
    raisePageChanged();
}

// Called as the view scrolls. The call is ignored while the control positions pages itself or is
// locked, and the workspace's DisableUpdate is set during the page change.
void TbwkPreview::followView(int pageNo) {
    if (settingPage_ || locked_)
        return;
    QScopedValueRollback guard(workspace_->DisableUpdate, true);
    SetPageNo(pageNo);
}

void TbwkPreview::followLaidOutView() {
    // The same scroll position shows other pages at another zoom or width: the current page
    // is the one the view shows now. Pages sharing a row with it share its top, so the current
    // page stays when it is among them.
    const TbwkPageList& list = workspace_->PageList();
    const int shown = list.FindPage(workspace_->VertPosition(), 0);
    // If nothing is shown, or the current page lies outside the list, the page number stays as it
    // is.
    if (shown < 0 || pageNo_ < 1 || pageNo_ > list.Count())
        return;
    if (list.Item(shown).OffsetY != list.Item(pageNo_ - 1).OffsetY)
        followView(shown + 1);
}

// The page is clamped to between 1 and the page count, at least 1; top is passed on unchanged.
void TbwkPreview::SetPosition(int pageNo, int top) {
    pageNo = std::clamp(pageNo, 1, std::max(1, PageCount()));
    workspace_->SetPosition(pageNo, top);
}

// The hook is optional, and it always gets the current page number after clamping.
void TbwkPreview::raisePageChanged() {
    if (OnPageChanged)
        OnPageChanged(*this, pageNo_);
}

// Shortcuts follow the report's button set. The key of a hidden button does nothing but is still
// consumed by handleKey.
bool TbwkPreview::buttonEnabled(TbwkPreviewButton button) const {
    return report_ && (report_->PreviewOptions.Buttons & button);
}

void TbwkPreview::keyPressEvent(QKeyEvent* event) {
    // A command's failure is the report's to show; it never reaches the event loop.
    bool handled = true;
    // A false result from Guarded also ends with the key accepted, so a failed command's key is
    // never passed to the parent.
    if (!platform::Guarded(
            [&] { handled = handleKey(event->key(), event->modifiers() & Qt::ControlModifier); },
            [this](const std::exception_ptr& failure) { ReportFailure(failure); })) {
        event->accept();
        return;
    }
    if (handled) {
        event->accept();
        return;
    }
    // Keys handleKey does not know go to QWidget's default handling.
    QWidget::keyPressEvent(event);
}

// Arrows scroll by 8. PageUp and PageDown scroll by 300, or change the page when Ctrl is held.
// Home and End jump to the first and last page. Returns false only for keys it does not handle.
bool TbwkPreview::handleKey(int key, bool ctrl) {
    TbwkPreviewWorkspace& ws = *workspace_;
    switch (key) {
    case Qt::Key_Up:
        ws.SetVertPosition(ws.VertPosition() - 8);
        return true;
    case Qt::Key_Down:
        ws.SetVertPosition(ws.VertPosition() + 8);
        return true;
    case Qt::Key_Left:
        ws.SetHorzPosition(ws.HorzPosition() - 8);
        return true;
    case Qt::Key_Right:
        ws.SetHorzPosition(ws.HorzPosition() + 8);
        return true;
    case Qt::Key_PageUp:
        if (ctrl)
            Prior();
        else
            ws.SetVertPosition(ws.VertPosition() - 300);
        return true;
    case Qt::Key_PageDown:
        if (ctrl)
            Next();
        else
            ws.SetVertPosition(ws.VertPosition() + 300);
        return true;
    case Qt::Key_Home:
        First();
        return true;
    case Qt::Key_End:
        Last();
        return true;
    case Qt::Key_F3:
        if (buttonEnabled(pbFind))
            FindNext();
        return true;
    default:
        break;
    }
    // The letter shortcuts need Ctrl; a plain letter goes back to the caller as unhandled.
    if (!ctrl)
        return false;
    switch (key) {
    case Qt::Key_P:
        if (buttonEnabled(pbPrint))
            Print();
        return true;
    case Qt::Key_S:
        if (buttonEnabled(pbSave))
            SaveToFile();
        return true;
    case Qt::Key_F:
        if (buttonEnabled(pbFind))
            Find();
        return true;
    case Qt::Key_O:
        if (buttonEnabled(pbLoad))
            LoadFromFile();
        return true;
    default:
        return false;
    }
}

void TbwkPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the 260x75 message centred across and a third of the way down. For example, a 600x400
    // control puts it at (170, 108).
    if (message_->isVisible())
        message_->move((width() - 260) / 2, (height() - 75) / 3);
}

// ---- panes ---------------------------------------------------------------------------------

void TbwkPreview::layoutPanes() {
    // The one visible side pane gets outlineWidth_ and the main pane gets the rest minus the
    // handle. The total is at least side + handle + 1, so the main pane keeps a pixel before the
    // splitter has a width. For example, width 800 and side 200 give {200, 0, 596}.
    outline_->setVisible(outlineVisible_);
    thumbnails_->setVisible(thumbnailVisible_);
    const int side = (outlineVisible_ || thumbnailVisible_) ? outlineWidth_ : 0;
    const int total = std::max(splitter_->width(), side + kSplitterWidth + 1);
    splitter_->setSizes({outlineVisible_ ? side : 0, thumbnailVisible_ ? side : 0,
                         total - side - (side ? kSplitterWidth : 0)});
}

void TbwkPreview::SetOutlineVisible(bool visible) {
    outlineVisible_ = visible;
    // The two side panes share one slot, so showing the outline hides the thumbnails.
    if (visible)
        thumbnailVisible_ = false;
    layoutPanes();
    UpdatePages();
}

void TbwkPreview::SetThumbnailVisible(bool visible) {
    thumbnailVisible_ = visible;
    if (visible)
        outlineVisible_ = false;
    layoutPanes();
    UpdatePages();
    // Re-applying the positions clamps them to the ranges of the strip that has just become
    // visible.
    if (visible) {
        thumbnails_->SetHorzPosition(thumbnails_->HorzPosition());
        thumbnails_->SetVertPosition(thumbnails_->VertPosition());
    }
}

void TbwkPreview::SetOutlineWidth(int width) {
    // Negative widths become 0.
    outlineWidth_ = std::max(0, width);
    layoutPanes();
    UpdatePages();
}

QColor TbwkPreview::OutlineColor() const {
    return outline_->palette().color(QPalette::Base);
}

void TbwkPreview::SetOutlineColor(const QColor& color) {
    QPalette palette = outline_->palette();
    palette.setColor(QPalette::Base, color);
    outline_->setPalette(palette);
}

// Rebuilds the tree from the store's outline, whose level cursor is put at the root before and
// after the walk. Painting stays off until the guard runs on every way out of the function.
void TbwkPreview::UpdateOutline() {
    outline_->setUpdatesEnabled(false);
    const auto enable = qScopeGuard([this] { outline_->setUpdatesEnabled(true); });
    outline_->clear();
    TbwkPreviewPages* pages = Pages();
    if (!pages)
        return;
    TbwkOutline& outline = pages->Outline();
    outline.LevelRoot();
    addOutlineItems(nullptr);
    outline.LevelRoot();
    if (report_->PreviewOptions.OutlineExpand)
        outline_->expandAll();
    if (outline_->topLevelItemCount() > 0)
        outline_->scrollToItem(outline_->topLevelItem(0), QAbstractItemView::PositionAtTop);
}

// Walks the outline depth first. LevelInto moves the cursor into entry i's children for the
// recursive call, and LevelUp brings it back, so Count and Item refer to this level again on the
// next loop turn.
void TbwkPreview::addOutlineItems(QTreeWidgetItem* parent) {
    TbwkOutline& outline = Pages()->Outline();
    const int count = outline.Count();
    for (int i = 0; i < count; ++i) {
        const TbwkOutlineEntry entry = outline.Item(i);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(outline_);
        item->setText(0, entry.Text);
        // Outline pages are 0-based; the tree stores them 1-based, as SetPosition expects.
        item->setData(0, kPageRole, entry.Page + 1);
        item->setData(0, kTopRole, entry.Top);
        outline.LevelInto(i);
        addOutlineItems(item);
        outline.LevelUp();
    }
}

void TbwkPreview::onOutlineClicked(QTreeWidgetItem* item) {
    if (!item)
        return;
    SetPosition(item->data(0, kPageRole).toInt(), item->data(0, kTopRole).toInt());
    // Focus comes back to the control so that navigation keys keep working.
    setFocus();
}

// ---- refreshing ----------------------------------------------------------------------------

void TbwkPreview::RefreshReport() {
    // Prepares the report again in place, keeping the scroll offset and, if it still exists, the
    // page number. The progress callbacks see refreshing_ and leave the view alone.
    if (!report_)
        return;
    const QPoint offset(workspace_->HorzPosition(), workspace_->VertPosition());
    const int savedPage = pageNo_;
    Lock();
    {
        QScopedValueRollback refreshing(refreshing_, true);
        // The guard runs even if preparation throws. It unlocks only the flag and the thumbnails,
        // picks the saved page or page 1, and relays out. It is destroyed before the refreshing_
        // rollback, so UpdatePages lays out without drawing, and the workspace stays locked until
        // the offset is restored.
        const auto restore = qScopeGuard([&] {
            locked_ = thumbnails_->Locked = false;
            pageNo_ = PageCount() >= savedPage ? savedPage : 1;
            workspace_->PageNo = thumbnails_->PageNo = pageNo_;
            UpdatePages();
            UpdateOutline();
        });
        report_->PrepareReport(true);
    }
    {
        // Restoring the old offset must not change the page.
        QScopedValueRollback guard(settingPage_, true);
        workspace_->SetHorzPosition(offset.x());
        workspace_->SetVertPosition(offset.y());
    }
    workspace_->Locked = false;
    workspace_->DrawPages(false);
    thumbnails_->DrawPages(false);
    // When the saved page no longer exists, SetPageNo scrolls to page 1 and reports it.
    if (PageCount() < savedPage)
        SetPageNo(1);
}

// ---- texts for the window ------------------------------------------------------------------

void TbwkPreview::SetStatusText(const QString& text) {
    // Emits the signal only on a real change; SetHintText follows the same rule.
    if (statusText_ == text)
        return;
    statusText_ = text;
    emit StatusTextChanged(text);
}

void TbwkPreview::SetHintText(const QString& text) {
    if (hintText_ == text)
        return;
    hintText_ = text;
    emit HintTextChanged(text);
}

void TbwkPreview::ReportFailure(const std::exception_ptr& failure) {
    ReportError(platform::FailureText(failure));
}

// Without a report the platform shows the message. With one, the report's error list is replaced
// by this single message, which the report then shows.
void TbwkPreview::ReportError(const QString& message) {
    if (!report_) {
        platform::ui().showError(message);
        return;
    }
    report_->ClearErrors();
    report_->AddError(message);
    try {
        report_->ShowErrors(message);
    } catch (const bw::Exception& e) {
        // A report that re-raises its errors has no caller here: the message is shown.
        platform::ui().showError(e.message());
    }
}

void TbwkPreview::ShowMessage(const QString& text) {
    // A fixed 260x75 box. repaint draws it at once, before control goes back to the event loop
    // during a long run.
    message_->setGeometry((width() - 260) / 2, (height() - 75) / 3, 260, 75);
    message_->setText(text);
    message_->show();
    message_->raise();
    message_->repaint();
}

void TbwkPreview::HideMessage() {
    message_->hide();
}

bool TbwkPreview::MessageShown() const {
    // True whenever the label has been shown, even while the control itself is not visible yet.
    return !message_->isHidden();
}

void TbwkPreview::SetBorderStyle(TbwkPreviewBorder border) {
    if (border == borderStyle_)
        return;
    borderStyle_ = border;
    // The one-pixel margin makes room for the border paintEvent draws; the other style draws none.
    const int margin = border == TbwkPreviewBorder::Single ? 1 : 0;
    layout()->setContentsMargins(margin, margin, margin, margin);
    update();
}

void TbwkPreview::paintEvent(QPaintEvent*) {
    if (borderStyle_ != TbwkPreviewBorder::Single)
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // Draws inside the widget's rect on the margin that SetBorderStyle keeps free.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace bw::preview
