#pragma once

#include <QSizeF>
#include <QString>
#include <functional>

namespace bw::platform {
class Canvas;
}

namespace bw::report {

// One page handed to an export filter.
struct TbwkExportedPage {
    int Index = 0;    // 0-based page index in the prepared report
    QSizeF PaperSize; // the paper in pixels at 96 per inch
    bool Landscape = false;
    // Draws the page with its paper corner at the canvas's origin, scaled from 96 per inch.
    std::function<void(bw::platform::Canvas& canvas, double scaleX, double scaleY)> Draw;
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

    virtual void Start(int pageCount) {}
    virtual void ExportPage(const TbwkExportedPage& page) = 0;
    virtual void Finish() {}
};

} // namespace bw::report
