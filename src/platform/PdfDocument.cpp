#include "platform/PdfDocument.h"

#include "core/Error.h"
#include "core/FileIO.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

namespace bw::platform {

namespace {

QString cannotWrite(const QString& fileName, const QString& reason) {
    return QStringLiteral("Cannot write the PDF file \"%1\". %2")
        .arg(QDir::toNativeSeparators(fileName), reason);
}

} // namespace

PdfDocument::PdfDocument(QString fileName, int resolution)
    : fileName_(std::move(fileName)), resolution_(resolution) {
    Q_ASSERT(resolution_ > 0);
    // The destination is created now, so a path that cannot be written fails before any work.
    file_ = std::make_unique<bw::AtomicFileWriter>(fileName_);
}

PdfDocument::~PdfDocument() {
    // Unfinished: the painter goes before the writer; the destination stays untouched.
    painter_.reset();
    pdf_.reset();
}

void PdfDocument::SetTitle(const QString& title) {
    title_ = title;
}

void PdfDocument::SetAuthor(const QString& author) {
    navigation_.Author = author;
}

void PdfDocument::SetCreator(const QString& creator) {
    creator_ = creator;
}

void PdfDocument::open() {
    // The pages are written to a file of their own beside the destination, read back at the
    // end for the navigation and copied in place: the page writer needs a device it can
    // write from start to end, the navigation needs to read what it wrote.
    const QFileInfo info(fileName_);
    pagesFile_ = bw::OpenUnlinkedTemporaryFile(info.absolutePath(),
                                               QStringLiteral(".%1.XXXXXX").arg(info.fileName()));
    pdf_ = std::make_unique<QPdfWriter>(pagesFile_.get());
    pdf_->setResolution(resolution_);
    pdf_->setTitle(title_);
    pdf_->setCreator(creator_);
    pdf_->setPageMargins(QMarginsF(0, 0, 0, 0));
}

QPainter& PdfDocument::NewPage(QSizeF sizeMm) {
    if (!pdf_)
        open();
    if (sizeMm.width() <= 0 || sizeMm.height() <= 0)
        throw bw::Exception(QStringLiteral("The page %1 has no size").arg(pageCount_ + 1));
    pdf_->setPageSize(QPageSize(sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(pdf_.get()))
            throw bw::FileError(cannotWrite(fileName_, pagesFile_->errorString()));
    } else if (!pdf_->newPage()) {
        throw bw::FileError(cannotWrite(fileName_, pagesFile_->errorString()));
    }
    painter_->resetTransform();
    ++pageCount_;
    return *painter_;
}

void PdfDocument::AddOutlineEntry(PdfOutlineEntry entry) {
    navigation_.Outline.push_back(std::move(entry));
}

void PdfDocument::AddLink(PdfLink link) {
    navigation_.Links.push_back(std::move(link));
}

void PdfDocument::Finish() {
    Q_ASSERT(file_);
    if (!pdf_)
        open();
    if (!painter_) {
        // A PDF needs a page: an empty document is one empty sheet.
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(pdf_.get()))
            throw bw::FileError(cannotWrite(fileName_, pagesFile_->errorString()));
    }
    painter_->end();
    painter_.reset();
    pdf_.reset();
    // The page writer does not report failed writes; the file does.
    if (!pagesFile_->flush() || pagesFile_->error() != QFileDevice::NoError)
        throw bw::FileError(cannotWrite(fileName_, pagesFile_->errorString()));
    AppendPdfNavigation(*pagesFile_, navigation_, resolution_);
    if (!pagesFile_->flush() || !pagesFile_->seek(0))
        throw bw::FileError(cannotWrite(fileName_, pagesFile_->errorString()));
    QIODevice& out = file_->Device();
    QByteArray block;
    while (!pagesFile_->atEnd()) {
        block = pagesFile_->read(1 << 20);
        if (block.isEmpty() && pagesFile_->error() != QFileDevice::NoError)
            throw bw::FileError(cannotWrite(fileName_, pagesFile_->errorString()));
        if (out.write(block) != block.size())
            throw bw::FileError(cannotWrite(fileName_, out.errorString()));
    }
    pagesFile_.reset();
    file_->Commit();
    file_.reset();
}

} // namespace bw::platform
