#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

namespace bw::platform {
class Canvas;
}

namespace bw::report {

class TbwkReportPage;

// A view of a page that leads somewhere: a web or mail address, or a place in the report.
struct TbwkPageLink {
    QRectF Rect; // pixels at 96 per inch from the paper's corner
    QString Url; // empty for a place in the report
    int TargetPage = -1;
    // The target's 0-based place among the pages exported, -1 when it is left out.
    int TargetExportPage = -1;
    double TargetTop = 0; // pixels from the target paper's top edge
};

// An entry of the report's outline, in tree order.
struct TbwkExportedOutlineEntry {
    QString Text;
    int Level = 0;
    int Page = 0;   // 0-based page index in the prepared report
    double Top = 0; // pixels from the paper's top edge
};

// One page handed to an export filter.
struct TbwkExportedPage {
    int Index = 0;    // 0-based page index in the prepared report
    QSizeF PaperSize; // the paper in pixels at 96 per inch
    bool Landscape = false;
    // The corner of the page's margins in paper pixels, where its objects are placed from (the
    // margins of every second page swap sides when the page mirrors them).
    QPointF MarginCorner;
    // Draws the page with its paper corner at the canvas's origin, scaled from 96 per inch.
    std::function<void(bw::platform::Canvas& canvas, double scaleX, double scaleY)> Draw;
    // The page's links; filled only for filters that want navigation.
    std::vector<TbwkPageLink> Links;
    // The page rebuilt with its bands and objects, for filters that read the objects; valid
    // while ExportPage runs.
    const TbwkReportPage* Page = nullptr;
};

// A file format prepared pages are exported to. The store drives it over the selected pages:
// Start once, ExportPage for each page in order, Finish once all went well. Any step throws
// bw::Exception (FileError for files) when it fails; the store then stops and Finish is not
// called, so a filter leaves no half-written result behind it.
class TbwkExportFilter {
public:
    virtual ~TbwkExportFilter() = default;

    // The pages to export, as "1,3,5-12"; empty for all.
    QString PageNumbers;
    // Export the page the preview shows instead.
    bool CurrentPageOnly = false;

    // Whether the filter writes links and the outline: the store then fills each page's links
    // and the outline before Start.
    virtual bool WantsNavigation() const { return false; }
    std::vector<TbwkExportedOutlineEntry> Outline;

    virtual void Start(int pageCount) {}
    virtual void ExportPage(const TbwkExportedPage& page) = 0;
    virtual void Finish() {}
};

} // namespace bw::report
