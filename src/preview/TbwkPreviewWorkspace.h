#pragma once

#include "preview/PreviewTextSearch.h"
#include "preview/TbwkPageList.h"
#include "preview/TbwkScrollWin.h"

#include <QColor>
#include <QPoint>

namespace bw::report {
class TbwkPreviewPages;
}

namespace bw::preview {

class TbwkPreview;

// Whether a workspace is the preview's main view or its strip of thumbnails.
enum class TbwkWorkspaceKind { Main, Thumbnails };

// A scrolling area that lays out and paints the prepared pages of its preview at its zoom: the
// main view, or the thumbnail strip (zoom 0.1, page numbers written on the pages, a click only
// chooses a page). The main view also drag-scrolls, hit-tests report objects under the mouse
// and searches text.
class TbwkPreviewWorkspace : public TbwkScrollWin {
    Q_OBJECT

public:
    TbwkPreviewWorkspace(TbwkPreview& preview, TbwkWorkspaceKind kind, QWidget* parent = nullptr);

    TbwkWorkspaceKind Kind() const { return kind_; }
    bool IsThumbnail() const { return kind_ == TbwkWorkspaceKind::Thumbnails; }
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom) { zoom_ = zoom; }
    const TbwkPageList& PageList() const { return pageList_; }

    QColor BackColor{0x80, 0x80, 0x80};
    QColor FrameColor{Qt::black};
    QColor ActiveFrameColor{0x20, 0x40, 0x80};
    // The cursor where no report object asks for another (a TCursor number; 150 the hand).
    int DefaultCursor = 150;
    bool RightToLeft = false;
    // While set nothing is painted and the mouse is ignored.
    bool Locked = false;
    // While set, ScrollToPage does nothing: the page number follows the view, not the reverse.
    bool DisableUpdate = false;
    int PageNo = 1;

    // Repaints the whole area, or with borderOnly only the frames of the current page's old and
    // new place (a page-number change repaints no page contents).
    void DrawPages(bool borderOnly);
    void ScrollToPage(int pageNo);
    // Scrolls so that the point top pixels below page pageNo's top margin is 10 pixels below the
    // top of the view (top 0: the page's own top).
    void SetPosition(int pageNo, int top);
    // Appends a page of that size in report pixels.
    void AddPage(QSize size);
    void CalcPageBounds();
    void ClearPages();
    void UpdateScrollRanges();
    // The layout width: the workspace's width without its vertical scroll bar and 26 pixels.
    int LayoutWidth() const;
    // The page's rectangle in workspace coordinates.
    QRect PageBounds(int index) const;
    // The page's rectangle on screen (scroll offset taken off).
    QRect ScreenBounds(int index) const;

    // Searches from the last found page on (see PreviewTextSearch.h); true with a match, which
    // is scrolled into view and shown inverted.
    bool FindText();
    TbwkSearchCursor& SearchCursor() { return searchCursor_; }
    // Forgets the page drawn for the search (zoom or pages changed).
    void DropRecording() { searchCursor_.recording.clear(); }

    // How many page contents the paints so far have drawn (painting cost in tests and the
    // benchmark).
    qint64 PagesDrawn() const { return pagesDrawn_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void VertScrolled(int delta) override;

private:
    report::TbwkPreviewPages* pages() const;
    bool ignoresMouse() const;
    // The rectangle of the current page's 2-pixel frame, on screen.
    QRect activeFrameArea() const;
    // A click that goes to the hit test: single unless the previous one was within the
    // double-click time.
    bool isDoubleClick();
    void hoverAt(QPoint point);
    void clickAt(QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void scrollMatchIntoView(int pageIndex, const QRect& match);

    TbwkPreview& preview_;
    TbwkWorkspaceKind kind_;
    double zoom_;
    TbwkPageList pageList_;
    // The current page's rectangle when the frame was last drawn, in workspace coordinates.
    QRect lastFrame_;
    bool mouseDown_ = false;
    QPoint lastPoint_;
    qint64 lastClick_ = 0;
    TbwkSearchCursor searchCursor_;
    qint64 pagesDrawn_ = 0;
};

} // namespace bw::preview
