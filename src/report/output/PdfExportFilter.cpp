/*
 * Drives a platform PDF document through the export. Start opens it with title, author and creator
 * and clears the page map. Each ExportPage adds one sheet sized in millimetres, draws the page
 * scaled from 96 per inch up to kResolution, and attaches the page's links. Finish adds the
 * outline and closes the file. pageOfIndex_ records which file page each report page became, so
 * bookmarks land only on pages that were written. Start must run before any ExportPage.
 */
#include "report/output/PdfExportFilter.h"

#include "platform/Canvas.h"
#include "platform/PdfDocument.h"

namespace bw::report {

namespace {

// At 600 dpi this is 6.25: a 10-pixel layout rectangle becomes 62.5 device pixels.
constexpr double kScale = TbwkPdfExportFilter::kResolution / 96.0;

QSizeF millimetres(const QSizeF& pixels) {
    // Layout pixels are 96 per inch, so an A4 width of 793.7 pixels gives 210 mm.
    return pixels * (25.4 / 96.0);
}

} // namespace

TbwkPdfExportFilter::TbwkPdfExportFilter(QString fileName) : fileName_(std::move(fileName)) {}

TbwkPdfExportFilter::~TbwkPdfExportFilter() = default;

void TbwkPdfExportFilter::Start(int) {
    pdf_ = std::make_unique<bw::platform::PdfDocument>(fileName_, kResolution);
    pdf_->SetTitle(Title);
    pdf_->SetAuthor(Author);
    pdf_->SetCreator(QStringLiteral("Bellwork"));
    pageOfIndex_.clear();
}

void TbwkPdfExportFilter::ExportPage(const TbwkExportedPage& page) {
    Q_ASSERT(pdf_);
    bw::platform::Canvas& canvas = pdf_->NewPage(millimetres(page.PaperSize));
    page.Draw(canvas, kScale, kScale);
    // The sheet just added is the last one, counted from 0.
    const int pdfPage = pdf_->PageCount() - 1;
    pageOfIndex_[page.Index] = pdfPage;
    for (const TbwkPageLink& link : page.Links) {
        bw::platform::PdfLink pdfLink;
        pdfLink.Page = pdfPage;
        const QRectF& r = link.Rect;
        pdfLink.Rect = QRectF(r.topLeft() * kScale, r.size() * kScale);
        pdfLink.Url = link.Url;
        // An empty address marks a place in the report; it needs a page of this export and a top
        // in layout pixels, scaled like the rectangle.
        if (link.Url.isEmpty()) {
            pdfLink.TargetPage = link.TargetExportPage;
            if (pdfLink.TargetPage < 0)
                continue; // a page left out of the export
            pdfLink.TargetTop = link.TargetTop * kScale;
        }
        pdf_->AddLink(std::move(pdfLink));
    }
}

void TbwkPdfExportFilter::Finish() {
    // Finish without a Start, or a second Finish after the reset below, does nothing.
    if (!pdf_)
        return;
    const auto pageOf = [this](int index) {
        const auto found = pageOfIndex_.find(index);
        return found == pageOfIndex_.end() ? -1 : found->second;
    };
    for (const TbwkExportedOutlineEntry& entry : Outline) {
        // Entries of pages left out are dropped; their children hang under the entry before.
        const int page = pageOf(entry.Page);
        if (page >= 0)
            pdf_->AddOutlineEntry({entry.Text, entry.Level, page, entry.Top * kScale});
    }
    pdf_->Finish();
    pdf_.reset();
}

} // namespace bw::report
