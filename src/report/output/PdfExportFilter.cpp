#include "report/output/PdfExportFilter.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "platform/Canvas.h"

#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace bw::report {

namespace {

// A paper size in pixels at 96 per inch as a page size in points.
QPageSize pageSizeOf(const QSizeF& paper) {
    return QPageSize(QSizeF(paper.width() * 0.75, paper.height() * 0.75), QPageSize::Point,
                     QString(), QPageSize::ExactMatch);
}

} // namespace

TbwkPdfExportFilter::TbwkPdfExportFilter(QString fileName) : fileName_(std::move(fileName)) {}

TbwkPdfExportFilter::~TbwkPdfExportFilter() {
    // Unfinished: the painter goes before the writer, the file is dropped.
    painter_.reset();
    pdf_.reset();
}

void TbwkPdfExportFilter::Start(int) {
    file_ = std::make_unique<bw::AtomicFileWriter>(fileName_);
    pdf_ = std::make_unique<QPdfWriter>(&file_->Device());
    pdf_->setResolution(kResolution);
    pdf_->setTitle(Title);
    pdf_->setCreator(Author.isEmpty() ? QStringLiteral("Bellwork") : Author);
    pdf_->setPageMargins(QMarginsF(0, 0, 0, 0));
}

void TbwkPdfExportFilter::ExportPage(const TbwkExportedPage& page) {
    Q_ASSERT(pdf_);
    if (page.PaperSize.width() < 1 || page.PaperSize.height() < 1)
        throw bw::Exception(QStringLiteral("The page %1 has no size").arg(page.Index + 1));
    pdf_->setPageSize(pageSizeOf(page.PaperSize));
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(pdf_.get()))
            throw bw::FileError(QStringLiteral("Cannot write the PDF file \"%1\"")
                                    .arg(QDir::toNativeSeparators(fileName_)));
    } else if (!pdf_->newPage()) {
        throw bw::FileError(QStringLiteral("Cannot add a page to the PDF file \"%1\"")
                                .arg(QDir::toNativeSeparators(fileName_)));
    }
    const double scale = kResolution / 96.0;
    bw::platform::Canvas canvas(*painter_, bw::platform::CanvasTarget::Printer);
    page.Draw(canvas, scale, scale);
}

void TbwkPdfExportFilter::Finish() {
    if (!pdf_)
        return;
    if (!painter_) {
        // No page: a PDF still needs one, and an empty report exports an empty sheet.
        painter_ = std::make_unique<QPainter>(pdf_.get());
    }
    painter_->end();
    painter_.reset();
    pdf_.reset();
    file_->Commit();
    file_.reset();
}

} // namespace bw::report
