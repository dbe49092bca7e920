#include "report/output/PdfExportFilter.h"

#include "platform/Canvas.h"
#include "platform/PdfDocument.h"

#include <QPainter>

namespace bw::report {

namespace {

constexpr double kScale = TbwkPdfExportFilter::kResolution / 96.0;

QSizeF millimetres(const QSizeF& pixels) {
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
    links_.clear();
    linkPages_.clear();
}

void TbwkPdfExportFilter::ExportPage(const TbwkExportedPage& page) {
    Q_ASSERT(pdf_);
    QPainter& painter = pdf_->NewPage(millimetres(page.PaperSize));
    bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Printer);
    page.Draw(canvas, kScale, kScale);
    const int pdfPage = pdf_->PageCount() - 1;
    pageOfIndex_[page.Index] = pdfPage;
    // Links wait for Finish: a link may lead to a page not exported yet.
    for (const TbwkPageLink& link : page.Links) {
        links_.push_back(link);
        linkPages_.push_back(pdfPage);
    }
}

void TbwkPdfExportFilter::Finish() {
    if (!pdf_)
        return;
    const auto pageOf = [this](int index) {
        const auto found = pageOfIndex_.find(index);
        return found == pageOfIndex_.end() ? -1 : found->second;
    };
    for (size_t i = 0; i < links_.size(); ++i) {
        const TbwkPageLink& link = links_[i];
        bw::platform::PdfLink pdfLink;
        pdfLink.Page = linkPages_[i];
        const QRectF& r = link.Rect;
        pdfLink.Rect = QRectF(r.topLeft() * kScale, r.size() * kScale);
        pdfLink.Url = link.Url;
        if (link.Url.isEmpty()) {
            pdfLink.TargetPage = pageOf(link.TargetPage);
            if (pdfLink.TargetPage < 0)
                continue; // a page left out of the export
            pdfLink.TargetTop = link.TargetTop * kScale;
        }
        pdf_->AddLink(std::move(pdfLink));
    }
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
