#pragma once

#include "report/pages/ExportFilter.h"

#include <QString>
#include <memory>
#include <unordered_map>

namespace bw::platform {
class PdfDocument;
}

namespace bw::report {

// Writes the pages into one PDF file: each page on a sheet of its exact paper size, text as
// text with its fonts embedded (subset), frames, shapes and lines as vectors, pictures at their
// own resolution, the outline as bookmarks and the views' links as links. The file replaces
// an older one only when it was written completely.
class TbwkPdfExportFilter : public TbwkExportFilter {
public:
    explicit TbwkPdfExportFilter(QString fileName);
    ~TbwkPdfExportFilter() override;

    // The document information.
    QString Title, Author;

    bool WantsNavigation() const override { return true; }
    void Start(int pageCount) override;
    void ExportPage(const TbwkExportedPage& page) override;
    void Finish() override;

    // Device pixels per inch of the drawing: the resolution the text layout measures at.
    static constexpr int kResolution = 600;

private:
    QString fileName_;
    std::unique_ptr<bw::platform::PdfDocument> pdf_;
    // Report page index → page of the file, for the outline.
    std::unordered_map<int, int> pageOfIndex_;
};

} // namespace bw::report
