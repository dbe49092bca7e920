/*
 * Keeps the preview's pages in a page list laid out at the workspace's width and paints those in
 * sight, framing the current page and inverting the last text match. AddPage feeds the list at the
 * current zoom, CalcPageBounds lays it out and UpdateScrollRanges then sizes the scroll bars from
 * its bounds. Mouse presses drag-scroll, moves and releases hit-test report objects through
 * ObjectOver, and a release also sets the preview's page number. DrawPages and paintEvent share
 * lastFrame_ so that a page change repaints only the old and new frames. FindText and paintEvent
 * share searchCursor_ and the preview's search state.
 */
#include "preview/TbwkPreviewWorkspace.h"

#include "core/Error.h"
#include "core/Numbers.h"
#include "platform/Canvas.h"
#include "platform/EntryPoint.h"
#include "platform/UiServices.h"
#include "preview/PreviewCursors.h"
#include "preview/PreviewHitTest.h"
#include "preview/TbwkPreview.h"
#include "report/model/TbwkPage.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/persist/Resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace bw::preview {

using namespace bw::report;

namespace {

// Pages a paint considers on each side of the page at the top of the view.
constexpr int kPaintReach = 40;

// Every conversion from zoomed report units to pixels in this file goes through this one rounding,
// so page offsets, match rectangles and scroll positions agree with each other.
int rounded(double value) {
    return int(bw::numbers::roundHalfEven(value));
}

// Milliseconds on a monotonic clock, never 0: a last click at 0 means there was none, and the
// first click of the program must be able to start a double click too.
qint64 clickClock() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed() + 1;
}

// The ring of the 2-pixel frame drawn around a page rectangle.
QRegion frameRing(const QRect& page) {
    if (page.isNull())
        return {};
    // The ring is 3 pixels wide so it covers the 2-pixel pen drawn one pixel outside the page;
    // e.g. a page QRect(10,10,100,50) gives the area inside QRect(7,7,106,56) minus the page.
    return QRegion(page.adjusted(-3, -3, 3, 3)) - QRegion(page);
}

} // namespace

TbwkPreviewWorkspace::TbwkPreviewWorkspace(TbwkPreview& preview, TbwkWorkspaceKind kind,
                                           QWidget* parent)
    : TbwkScrollWin(parent), preview_(preview), kind_(kind),
      zoom_(kind == TbwkWorkspaceKind::Thumbnails ? 0.1 : 1.0) {
    // The workspace never takes focus; a press hands it to the preview instead, which gets the
    // keys.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    SetSmallChange(8);
    SetLargeChange(300);
    // Tracking delivers moves with no button down, so hoverAt can change the cursor over report
    // objects.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(CursorOf(DefaultCursor));
}

TbwkPreviewPages* TbwkPreviewWorkspace::pages() const {
    return preview_.Pages();
}

// ---- layout --------------------------------------------------------------------------------

int TbwkPreviewWorkspace::LayoutWidth() const {
    // E.g. a width of 800 with a 16-pixel scroll bar extent lays pages out in 758 pixels.
    return width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 26;
}

void TbwkPreviewWorkspace::AddPage(QSize size) {
    pageList_.AddPage(size.width(), size.height(), zoom_);
}

void TbwkPreviewWorkspace::CalcPageBounds() {
    pageList_.CalcBounds(LayoutWidth());
}

void TbwkPreviewWorkspace::ClearPages() {
    pageList_.Clear();
}

void TbwkPreviewWorkspace::UpdateScrollRanges() {
    const QSize bounds = pageList_.GetMaxBounds();
    SetHorzPage(ClientWidth());
    SetVertPage(ClientHeight());
    // The extra 10 pixels match the 10-pixel gap that ScrollToPage and SetPosition leave above a
    // page, so the last page can reach the same place.
    SetHorzRange(bounds.width() + 10);
    SetVertRange(bounds.height() + 10);
}

QRect TbwkPreviewWorkspace::PageBounds(int index) const {
    return pageList_.GetPageBounds(index, ClientWidth(), RightToLeft, zoom_);
}

QRect TbwkPreviewWorkspace::ScreenBounds(int index) const {
    return PageBounds(index).translated(-HorzPosition(), -VertPosition());
}

void TbwkPreviewWorkspace::resizeEvent(QResizeEvent* event) {
    TbwkScrollWin::resizeEvent(event);
    SetHorzPage(ClientWidth());
    SetVertPage(ClientHeight());
    // Both branches update the pages; the thumbnail strip only does so while it is shown.
    if (!IsThumbnail())
        preview_.UpdatePages();
    else if (isVisible())
        preview_.UpdatePages();
}

// ---- scrolling -----------------------------------------------------------------------------

void TbwkPreviewWorkspace::ScrollToPage(int pageNo) {
    // Set during a mouse release, so choosing a page by clicking does not jump the view to that
    // page's top.
    if (DisableUpdate)
        return;
    // pageNo counts from 1 and the list from 0; the view stops 10 pixels above the page.
    SetVertPosition(PageBounds(pageNo - 1).top() - 10);
}

void TbwkPreviewWorkspace::SetPosition(int pageNo, int top) {
    TbwkPreviewPages* store = pages();
    TbwkReportPage* page = store ? store->GetPage(pageNo - 1) : nullptr;
    if (!page)
        return;
    // With top 0 the page's own top is used and the margin is ignored; e.g. if the margin came to
    // 40 units and top is 100, zoom 0.5 gives an extra of 70 pixels.
    const int extra = top == 0 ? 0 : rounded((page->TopMargin * bw::numbers::bw01cm + top) * zoom_);
    SetVertPosition(PageBounds(pageNo - 1).top() + extra - 10);
}

void TbwkPreviewWorkspace::VertScrolled(int) {
    if (IsThumbnail() || Locked)
        return;
    // The page at the view's top (x 0) becomes the preview's current page; the thumbnail strip and
    // a locked view never move it.
    preview_.followView(pageList_.FindPage(VertPosition(), 0) + 1);
}

// ---- painting ------------------------------------------------------------------------------

QRect TbwkPreviewWorkspace::activeFrameArea() const {
    // PageNo is 1-based; outside the list the null rectangle means no frame is drawn.
    if (PageNo < 1 || PageNo > pageList_.Count())
        return {};
    return ScreenBounds(PageNo - 1);
}

void TbwkPreviewWorkspace::DrawPages(bool borderOnly) {
    if (!isVisible())
        return;
    if (!borderOnly) {
        viewport()->update();
        return;
    }
    // The old frame where it is on screen now: the view may have scrolled since it was drawn.
    const QRect old = lastFrame_.translated(-HorzPosition(), -VertPosition());
    // Only the two rings are repainted; paintEvent then draws the new frame and records it in
    // lastFrame_.
    viewport()->update(frameRing(old) + frameRing(activeFrameArea()));
}

void TbwkPreviewWorkspace::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect client = viewport()->rect();
    TbwkPreviewPages* store = pages();
    if (Locked || !store || pageList_.Count() == 0) {
        painter.fillRect(client, BackColor);
        // A null lastFrame_ stays null when translated, so the next border-only repaint has no old
        // ring.
        lastFrame_ = {};
        return;
    }
    const QRegion area = event->region();
    const int first = std::max(0, pageList_.FindPage(VertPosition(), 0));
    // Pages are looked for near the page at the view's top, e.g. with page 100 at the top indices
    // 60 to 140 are tested.
    const int last = std::min(pageList_.Count() - 1, first + kPaintReach);
    std::vector<int> visible;
    QRegion pagesArea;
    for (int i = std::max(0, first - kPaintReach); i <= last; ++i) {
        const QRect r = ScreenBounds(i);
        // A page is drawn only if it reaches into the client area and into the region that needs
        // painting.
        if (r.top() <= client.height() && r.bottom() >= 0 && area.intersects(r)) {
            visible.push_back(i);
            pagesArea += r;
        }
    }
    painter.save();
    // The background fills only the dirty part outside the pages, which paint their own white.
    painter.setClipRegion(area - pagesArea);
    painter.fillRect(client, BackColor);
    painter.restore();

    platform::Canvas canvas(painter, platform::CanvasTarget::Screen);
    const QRect current = activeFrameArea();
    if (!current.isNull()) {
        const int l = current.left(), t = current.top();
        const int r = current.left() + current.width(), b = current.top() + current.height();
        canvas.setPen(ActiveFrameColor, 2);
        // The frame runs one pixel outside the page, and its last point at t-2 closes the top-left
        // corner of the 2-pixel pen.
        canvas.polyline({QPoint(l - 1, t - 1), QPoint(r + 1, t - 1), QPoint(r + 1, b + 1),
                         QPoint(l - 1, b + 1), QPoint(l - 1, t - 2)});
    }
    // Stored in workspace coordinates so DrawPages can still find the old frame after the view
    // scrolls.
    lastFrame_ = current.isNull() ? current : current.translated(HorzPosition(), VertPosition());

    const TbwkSearchState& search = SearchState();
    for (int i : visible) {
        const QRect r = ScreenBounds(i);
        const int right = r.left() + r.width(), bottom = r.top() + r.height();
        canvas.setPen(FrameColor, 1);
        canvas.setBrush(Qt::white);
        canvas.rectangle(r.left(), r.top(), right, bottom);
        try {
            // The scope ends the page's clip before the next page, so a page's drawing cannot
            // spill beyond its rectangle.
            platform::Canvas::ClipScope clip(canvas);
            canvas.intersectClip(r);
            store->DrawPage(i, canvas, zoom_, zoom_, r.left(), r.top());
        } catch (const bw::Exception&) {
            // A page that cannot be drawn stays white; its error is in the report's list.
        }
        // Counted even when the page failed to draw.
        ++pagesDrawn_;
        if (IsThumbnail()) {
            painter.save();
            QFont font(QStringLiteral("Arial"));
            font.setPointSize(8);
            painter.setFont(font);
            painter.setPen(Qt::white);
            // An opaque background keeps the white number readable over the page's contents.
            painter.setBackgroundMode(Qt::OpaqueMode);
            painter.setBackground(BackColor);
            painter.drawText(QPoint(r.left() + 1, r.top() + 1 + painter.fontMetrics().ascent()),
                             QStringLiteral(" %1 ").arg(i + 1));
            painter.restore();
        }
        // Only the page where the search last stopped shows its match, and only in the main view.
        if (search.found && !IsThumbnail() && searchCursor_.lastFoundPage == i) {
            const int ml = rounded(search.foundRect.left() * zoom_) + r.left();
            const int mt = rounded(search.foundRect.top() * zoom_) + r.top();
            const int mr = rounded(search.foundRect.right() * zoom_) + r.left();
            const int mb = rounded(search.foundRect.bottom() * zoom_) + r.top();
            painter.save();
            // XOR with white inverts the colours beneath, so the match stands out on any
            // background.
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            // Each row from one pixel left of the match to one pixel right of it.
            painter.fillRect(QRect(QPoint(ml - 1, mt), QPoint(mr, mb)), Qt::white);
            painter.restore();
        }
    }
}

// ---- mouse ---------------------------------------------------------------------------------

bool TbwkPreviewWorkspace::ignoresMouse() const {
    return Locked || pageList_.Count() == 0;
}

void TbwkPreviewWorkspace::mousePressEvent(QMouseEvent* event) {
    if (ignoresMouse())
        return;
    // The press goes on to the preview for focus even with a button other than the left one.
    preview_.setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    lastPoint_ = event->position().toPoint();
    // Starts a drag; mouseMoveEvent scrolls while this is set and the left button is held.
    mouseDown_ = true;
}

void TbwkPreviewWorkspace::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click; the release decides what the click means.
    mousePressEvent(event);
    if (ignoresMouse() || IsThumbnail())
        return;
    if (preview_.OnDblClick)
        preview_.OnDblClick(preview_);
}

void TbwkPreviewWorkspace::mouseMoveEvent(QMouseEvent* event) {
    if (ignoresMouse() || IsThumbnail())
        return;
    const QPoint point = event->position().toPoint();
    if (mouseDown_ && (event->buttons() & Qt::LeftButton)) {
        // Moving the mouse 20 pixels right lowers HorzPosition by 20, so the page follows the
        // mouse.
        SetHorzPosition(HorzPosition() - (point.x() - lastPoint_.x()));
        SetVertPosition(VertPosition() - (point.y() - lastPoint_.y()));
        lastPoint_ = point;
        return;
    }
    // An exception from the hit test goes to the preview's ReportFailure instead of leaving the
    // event handler.
    platform::Guarded([&] { hoverAt(point); },
                      [this](const std::exception_ptr& f) { preview_.ReportFailure(f); });
}

void TbwkPreviewWorkspace::hoverAt(QPoint point) {
    const int page = pageList_.FindPage(point.y() + VertPosition(), point.x() + HorzPosition());
    if (page < 0)
        return;
    const QRect r = ScreenBounds(page);
    int cursor = DefaultCursor;
    // ObjectOver can run the report's handlers, which may destroy this widget; the cursor is set
    // only if it still exists.
    const QPointer<TbwkPreviewWorkspace> alive(this);
    ObjectOver(preview_, page, point, Qt::LeftButton, Qt::NoModifier, zoom_, r.topLeft(),
               TbwkClick::None, cursor);
    if (alive)
        viewport()->setCursor(CursorOf(cursor));
}

bool TbwkPreviewWorkspace::isDoubleClick() {
    const qint64 now = clickClock();
    // E.g. with a 400 ms interval, clicks at 1000 and 1300 make a double click; lastClick_ goes
    // back to 0, so a third click at 1500 is single again.
    if (lastClick_ == 0 || now - lastClick_ > QApplication::doubleClickInterval()) {
        lastClick_ = now;
        return false;
    }
    lastClick_ = 0;
    return true;
}

void TbwkPreviewWorkspace::mouseReleaseEvent(QMouseEvent* event) {
    if (ignoresMouse())
        return;
    // OnClick can destroy the workspace or lock it, so both are checked again before anything else
    // is touched.
    const QPointer<TbwkPreviewWorkspace> alive(this);
    if (!IsThumbnail() && preview_.OnClick)
        preview_.OnClick(preview_);
    if (!alive || ignoresMouse())
        return;
    mouseDown_ = false;
    const QPoint point = event->position().toPoint();
    const int x =
        RightToLeft ? ClientWidth() - HorzPosition() - point.x() : point.x() + HorzPosition();
    const int page = pageList_.FindPage(point.y() + VertPosition(), x);
    {
        // SetPageNo would otherwise scroll the clicked page to the top; the rollback clears the
        // flag after the call.
        QScopedValueRollback guard(DisableUpdate, true);
        preview_.SetPageNo(page + 1);
    }
    // In the thumbnail strip, and with the right button, a click only chooses the page.
    if (IsThumbnail() || event->button() == Qt::RightButton)
        return;
    platform::Guarded([&] { clickAt(point, event->button(), event->modifiers()); },
                      [this](const std::exception_ptr& f) { preview_.ReportFailure(f); });
}

void TbwkPreviewWorkspace::clickAt(QPoint point, Qt::MouseButton button,
                                   Qt::KeyboardModifiers modifiers) {
    const int page = pageList_.FindPage(point.y() + VertPosition(), point.x() + HorzPosition());
    if (page < 0)
        return;
    const TbwkClick click = isDoubleClick() ? TbwkClick::Double : TbwkClick::Single;
    int cursor = DefaultCursor;
    const QPointer<TbwkPreviewWorkspace> alive(this);
    ObjectOver(preview_, page, point, button, modifiers, zoom_, ScreenBounds(page).topLeft(), click,
               cursor);
    if (alive)
        viewport()->setCursor(CursorOf(cursor));
}

void TbwkPreviewWorkspace::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // A wheel step counts as horizontal only when it has no vertical part.
    const bool horizontal = delta.y() == 0 && delta.x() != 0;
    preview_.MouseWheelScroll(horizontal ? delta.x() : delta.y(),
                              horizontal ? Qt::Horizontal : Qt::Vertical,
                              event->modifiers() & Qt::ControlModifier);
    event->accept();
}

// ---- search --------------------------------------------------------------------------------

bool TbwkPreviewWorkspace::FindText() {
    TbwkPreviewPages* store = pages();
    if (!store)
        return false;
    const int page = FindNextMatch(*store, searchCursor_, SearchState());
    if (page < 0) {
        // The view is repainted even with no match, so it shows the search state as it now is.
        viewport()->update();
        platform::ui().messageBox(Resources().Get(QStringLiteral("clStrNotFound")), QString(),
                                  platform::MessageIcon::None, platform::Ok);
        return false;
    }
    const QRectF& found = SearchState().foundRect;
    scrollMatchIntoView(
        page, QRect(QPoint(rounded(found.left() * zoom_), rounded(found.top() * zoom_)),
                    QPoint(rounded(found.right() * zoom_), rounded(found.bottom() * zoom_))));
    viewport()->update();
    return true;
}

void TbwkPreviewWorkspace::scrollMatchIntoView(int pageIndex, const QRect& match) {
    // A match out of sight comes to the middle of the view, where the eye finds it, rather
    // than to an edge.
    const QRect page = PageBounds(pageIndex);
    const int top = page.top() + match.top(), bottom = page.top() + match.bottom();
    if (top < VertPosition() || bottom > VertPosition() + ClientHeight())
        SetVertPosition((top + bottom) / 2 - ClientHeight() / 2);
    const int left = page.left() + match.left(), right = page.left() + match.right();
    if (left < HorzPosition() || right > HorzPosition() + ClientWidth())
        SetHorzPosition((left + right) / 2 - ClientWidth() / 2);
    // The page of the match is the current page, wherever the view's top is.
    preview_.followView(pageIndex + 1);
}

} // namespace bw::preview
