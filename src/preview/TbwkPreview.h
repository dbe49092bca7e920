#pragma once

#include "core/Ref.h"
#include "report/model/ReportServices.h"
#include "report/model/TbwkReport.h"
#include "report/model/TbwkReportOptions.h"

#include <QElapsedTimer>
#include <QWidget>
#include <exception>
#include <functional>
#include <vector>

class QLabel;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace bw::report {
class TbwkExportFilter;
class TbwkPreviewPages;
class TbwkReport;
class TbwkReportPage;
} // namespace bw::report

namespace bw::preview {

class TbwkPreviewWorkspace;

// Where page settings apply: the page shown (stored into the prepared report), or every page
// of the template (the report is prepared again).
enum class TbwkPageSettingsScope { CurrentPage, AllPages };

// The control's own border: a single line around it, or none (the preview window's choice).
enum class TbwkPreviewBorder { None, Single };

// What the search dialog answers.
struct TbwkSearchRequest {
    QString text;
    bool caseSensitive = false;
    bool fromTop = false;
};

// The control that shows a report's prepared pages: the main workspace with the pages laid out
// at a zoom, the outline tree or the thumbnail strip on the left, a current page, text search,
// the hit test of report objects under the mouse, and the commands on the prepared report. The
// report attaches itself (Connect) and talks to it through TbwkCustomPreview: pages appear
// while the engine still prepares them. Page numbers are 1-based, page indexes 0-based.
//
// States: running (between progress start and stop: commands that touch the store refuse),
// locked (Lock..Unlock: no painting, no mouse, no rebuild of the page lists) and refreshing
// (inside RefreshReport: progress only raises OnPageChanged).
class TbwkPreview : public QWidget, public report::TbwkCustomPreview {
    Q_OBJECT

public:
    explicit TbwkPreview(QWidget* parent = nullptr);
    ~TbwkPreview() override;

    // ---- the report's interface
    void Connect(report::TbwkReport* report) override;
    void Refresh() override;
    void Lock() override;
    void Unlock() override;
    void ProgressStarted() override;
    void ProgressStep(int pageNo) override;
    void ProgressStopped() override;

    report::TbwkReport* Report() const { return report_.get(); }
    // The attached report's prepared pages; none without a report.
    report::TbwkPreviewPages* Pages() const;
    TbwkPreviewWorkspace& Workspace() const { return *workspace_; }
    TbwkPreviewWorkspace& Thumbnails() const { return *thumbnails_; }
    QTreeWidget& OutlineTree() const { return *outline_; }

    // ---- view
    // Rebuilds both page lists at the zoom (fitting it first in the fit modes) and repaints.
    void UpdatePages();
    void UpdateOutline();
    // Re-prepares the report, keeping the scroll position and the page number when the new
    // report still has that page (else page 1).
    void RefreshReport();

    int PageNo() const { return pageNo_; }
    // Clamped to 1..PageCount (0 without pages); scrolls both workspaces to the page and raises
    // OnPageChanged.
    void SetPageNo(int pageNo);
    int PageCount() const;
    void First() { SetPageNo(1); }
    void Next() { SetPageNo(pageNo_ + 1); }
    void Prior() { SetPageNo(pageNo_ - 1); }
    void Last() { SetPageNo(PageCount()); }
    // Scrolls the main view so that the point top pixels below page pageNo's top margin is
    // near the top (outline items, anchors).
    void SetPosition(int pageNo, int top);

    double Zoom() const { return zoom_; }
    // At least 0.25; switches to zmDefault.
    void SetZoom(double zoom);
    report::TbwkZoomMode ZoomMode() const { return zoomMode_; }
    void SetZoomMode(report::TbwkZoomMode mode);
    // Wheel: scrolls the chosen axis by 20 per notch, or with zoom changes the zoom by 0.1 (not
    // below 0.3).
    void MouseWheelScroll(int delta, Qt::Orientation orientation, bool zoom);

    bool OutlineVisible() const { return outlineVisible_; }
    void SetOutlineVisible(bool visible);
    bool ThumbnailVisible() const { return thumbnailVisible_; }
    void SetThumbnailVisible(bool visible);
    int OutlineWidth() const { return outlineWidth_; }
    void SetOutlineWidth(int width);
    // The outline tree's background (the system's window colour at first).
    QColor OutlineColor() const;
    void SetOutlineColor(const QColor& color);
    bool UseReportHints = true;
    TbwkPreviewBorder BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TbwkPreviewBorder border);

    bool Running() const { return running_; }
    bool Locked() const { return locked_; }

    // ---- search
    // Asks for the text (SearchDialog) and searches from the first or the current page.
    void Find();
    void Find(const TbwkSearchRequest& request);
    // Repeats the last search after its match, when a search was asked for.
    void FindNext();
    bool FindNextAllowed() const { return findNextAllowed_; }

    // ---- commands (all but EditPage and ShowTemplate refuse while the report runs)
    void Print();
    void Export(report::TbwkExportFilter& filter);
    void SaveToFile();
    void SaveToFile(const QString& fileName);
    void LoadFromFile();
    void LoadFromFile(const QString& fileName);
    void PageSetup();
    // Applies edited page settings: to the page shown, or to every template page and prepares
    // the report again.
    void ApplyPageSettings(const report::TbwkReportPage& edited, TbwkPageSettingsScope scope);
    void EditPage();
    void ShowTemplate();
    void AddPage();
    void DeletePage();
    void Clear();
    // Asks the running report to stop.
    void Cancel();
    void ShowMessage(const QString& text);
    void HideMessage();
    bool MessageShown() const;

    // ---- what the hit test shows (the preview window puts them in its status bar)
    const QString& StatusText() const { return statusText_; }
    const QString& HintText() const { return hintText_; }
    void SetStatusText(const QString& text);
    void SetHintText(const QString& text);
    // Shows an error raised by a report event or command through the report's error path (by
    // its silent mode); never lets it out into the window system's event handling.
    void ReportError(const QString& message);
    // The same for a failure caught at an entry point (its text as platform::FailureText).
    void ReportFailure(const std::exception_ptr& failure);

    // ---- events
    std::function<void(TbwkPreview&, int pageNo)> OnPageChanged;
    std::function<void(TbwkPreview&)> OnClick, OnDblClick;
    // The dialogs of the preview window; without them Find asks for a line of text and
    // PageSetup does nothing.
    std::function<bool(TbwkSearchRequest&)> SearchDialog;
    std::function<bool(report::TbwkReportPage& page, TbwkPageSettingsScope& scope)>
        PageSettingsDialog;

signals:
    // The zoom changed (the preview window shows it in percent).
    void ZoomChanged(double zoom);
    // Running or page count changed: the window enables its buttons again.
    void ControlsChanged();
    void StatusTextChanged(const QString& text);
    void HintTextChanged(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TbwkPreviewWorkspace;

    void Init();
    bool buttonEnabled(report::TbwkPreviewButton button) const;
    // The control's keys; false for a key it leaves to others.
    bool handleKey(int key, bool ctrl);
    void raisePageChanged();
    // Sets the page number without scrolling: the page the main view shows, or a match's.
    void followView(int pageNo);
    // After a new layout: the page number of the page the view shows.
    void followLaidOutView();
    // The sizes of the store's pages, in order.
    std::vector<QSize> pageSizes() const;
    void rebuild(TbwkPreviewWorkspace& workspace, const std::vector<QSize>& sizes);
    // The thumbnails' zoom: smaller than usual when the widest page does not fit the strip.
    double thumbnailZoom(const std::vector<QSize>& sizes) const;
    void addOutlineItems(QTreeWidgetItem* parent);
    void onOutlineClicked(QTreeWidgetItem* item);
    void layoutPanes();
    void runLocked(const std::function<void()>& action);
    // Empties both page lists and the outline and goes to page 1.
    void clearView();

    Ref<report::TbwkReport> report_;
    TbwkPreviewBorder borderStyle_ = TbwkPreviewBorder::Single;
    TbwkPreviewWorkspace* workspace_ = nullptr;
    TbwkPreviewWorkspace* thumbnails_ = nullptr;
    QTreeWidget* outline_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QLabel* message_ = nullptr;

    int pageNo_ = 1;
    double zoom_ = 1.0;
    report::TbwkZoomMode zoomMode_ = report::zmDefault;
    bool outlineVisible_ = false, thumbnailVisible_ = false;
    int outlineWidth_ = 120;
    bool running_ = false, locked_ = false, refreshing_ = false;
    bool findNextAllowed_ = false;
    // Set while the control scrolls to a page it was given: the view does not pick another.
    bool settingPage_ = false;
    int progressStep_ = 5;
    QElapsedTimer progressClock_;
    QString statusText_, hintText_;
};

} // namespace bw::preview
