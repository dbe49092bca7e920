#include "platform/PdfDocument.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "platform/Canvas.h"
#include "platform/CanvasEngine.h"

#include <QDir>
#include <QIODevice>
#include <QUrl>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cmath>

namespace bw::platform {

namespace {

QString cannotWrite(const QString& fileName, const QString& reason) {
    return QStringLiteral("Cannot write the PDF file \"%1\". %2")
        .arg(QDir::toNativeSeparators(fileName), reason);
}

// A text as a quoted value of cairo's tag attributes.
QByteArray quoted(const QByteArray& text) {
    QByteArray out = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

// The name of the destination at top (device pixels) of a page.
QByteArray destinationName(int page, qint64 top) {
    return "bw-p" + QByteArray::number(page + 1) + "-" + QByteArray::number(top);
}

} // namespace

// The file behind the surface: cairo writes in small pieces, which are gathered into large
// writes; the first failure is kept and stops the document.
struct PdfDocument::Output {
    explicit Output(const QString& fileName) : file(fileName) {}

    bw::AtomicFileWriter file;
    QByteArray buffer;
    QString error;

    bool flush() {
        if (!buffer.isEmpty() && error.isEmpty()) {
            QIODevice& device = file.Device();
            if (device.write(buffer) != buffer.size())
                error = device.errorString();
        }
        buffer.clear();
        return error.isEmpty();
    }

    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<Output*>(closure);
        self->buffer.append(reinterpret_cast<const char*>(data), qsizetype(length));
        if (self->buffer.size() >= (1 << 20) && !self->flush())
            return CAIRO_STATUS_WRITE_ERROR;
        return self->error.isEmpty() ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    }
};

PdfDocument::PdfDocument(QString fileName, int resolution)
    : fileName_(std::move(fileName)), resolution_(resolution) {
    Q_ASSERT(resolution_ > 0);
    // The destination is created now, so a path that cannot be written fails before any work.
    output_ = std::make_unique<Output>(fileName_);
}

PdfDocument::~PdfDocument() {
    // Unfinished: the surface goes without putting the file in place.
    canvas_.reset();
    if (cr_)
        cairo_destroy(cr_);
    if (surface_) {
        // Finishing would write the rest of the file: stop the writes first.
        output_->error = QStringLiteral("The document was dropped.");
        cairo_surface_destroy(surface_);
    }
}

void PdfDocument::SetTitle(const QString& title) {
    title_ = title;
}

void PdfDocument::SetAuthor(const QString& author) {
    author_ = author;
}

void PdfDocument::SetCreator(const QString& creator) {
    creator_ = creator;
}

void PdfDocument::open() {
    surface_ = cairo_pdf_surface_create_for_stream(&Output::write, output_.get(), 595, 842);
    cr_ = cairo_create(surface_);
    const auto metadata = [this](cairo_pdf_metadata_t kind, const QString& value) {
        if (!value.isEmpty())
            cairo_pdf_surface_set_metadata(surface_, kind, value.toUtf8().constData());
    };
    metadata(CAIRO_PDF_METADATA_TITLE, title_);
    metadata(CAIRO_PDF_METADATA_AUTHOR, author_);
    metadata(CAIRO_PDF_METADATA_CREATOR, creator_);
    check();
}

void PdfDocument::check() {
    if (!output_->error.isEmpty())
        throw bw::FileError(cannotWrite(fileName_, output_->error));
    cairo_status_t status = cr_ ? cairo_status(cr_) : CAIRO_STATUS_SUCCESS;
    if (status == CAIRO_STATUS_SUCCESS && surface_)
        status = cairo_surface_status(surface_);
    if (status != CAIRO_STATUS_SUCCESS)
        throw bw::FileError(
            cannotWrite(fileName_, QString::fromUtf8(cairo_status_to_string(status))));
}

Canvas& PdfDocument::NewPage(QSizeF sizeMm) {
    if (sizeMm.width() <= 0 || sizeMm.height() <= 0)
        throw bw::Exception(QStringLiteral("The page %1 has no size").arg(pageCount_ + 1));
    if (!surface_)
        open();
    if (pageCount_ > 0)
        endPage();
    // Sizes come from millimetres of pixels: hundredths of a point keep a Letter sheet Letter.
    const auto roundedPoints = [](double mm) { return std::round(mm * 72.0 / 25.4 * 100) / 100; };
    pagePoints_ = QSizeF(roundedPoints(sizeMm.width()), roundedPoints(sizeMm.height()));
    cairo_pdf_surface_set_size(surface_, pagePoints_.width(), pagePoints_.height());
    if (!canvas_) {
        // The canvas's user space is the page's device pixels.
        cairo_identity_matrix(cr_);
        cairo_scale(cr_, 72.0 / resolution_, 72.0 / resolution_);
        canvas_ = std::make_unique<Canvas>(makeCairoCanvasEngine(cr_, resolution_),
                                           CanvasTarget::Printer);
    }
    canvas_->setTransform(QTransform());
    ++pageCount_;
    // Places on this page that links of earlier pages lead to.
    if (auto it = destinations_.find(pageCount_ - 1); it != destinations_.end()) {
        for (qint64 top : it->second) {
            // This cairo writes a named destination's position as PDF coordinates as given.
#if CAIRO_VERSION < CAIRO_VERSION_ENCODE(1, 17, 0)
            const double y = pagePoints_.height() - points(double(top));
#else
            const double y = points(double(top));
#endif
            const QByteArray attributes = "name='" + destinationName(pageCount_ - 1, top) +
                                          "' x=0 y=" + QByteArray::number(y, 'f', 2);
            cairo_tag_begin(cr_, CAIRO_TAG_DEST, attributes.constData());
            cairo_tag_end(cr_, CAIRO_TAG_DEST);
        }
        destinations_.erase(it);
    }
    check();
    return *canvas_;
}

void PdfDocument::AddOutlineEntry(PdfOutlineEntry entry) {
    outline_.push_back(std::move(entry));
}

void PdfDocument::AddLink(PdfLink link) {
    if (link.Page >= pageCount_ - 1 && link.Page >= 0)
        links_.push_back(std::move(link));
}

void PdfDocument::writeLink(const PdfLink& link) {
    const QRectF r(points(link.Rect.x()), points(link.Rect.y()), points(link.Rect.width()),
                   points(link.Rect.height()));
    QByteArray attributes;
    if (!link.Url.isEmpty()) {
        // A PDF keeps addresses in ASCII: blanks and other characters go percent-encoded.
        const QUrl url(link.Url, QUrl::TolerantMode);
        attributes = "uri=" + quoted(url.isValid() ? url.toEncoded() : link.Url.toUtf8());
    } else if (link.TargetPage < 0) {
        return;
    } else if (link.TargetPage < pageCount_) {
        attributes = "page=" + QByteArray::number(link.TargetPage + 1) + " pos=[0 " +
                     QByteArray::number(points(link.TargetTop), 'f', 2) + "]";
    } else {
        const qint64 top = qRound64(link.TargetTop);
        destinations_[link.TargetPage].insert(top);
        attributes = "dest='" + destinationName(link.TargetPage, top) + "'";
    }
    attributes += " rect=[" + QByteArray::number(r.x(), 'f', 2) + " " +
                  QByteArray::number(r.y(), 'f', 2) + " " + QByteArray::number(r.width(), 'f', 2) +
                  " " + QByteArray::number(r.height(), 'f', 2) + "]";
    cairo_tag_begin(cr_, CAIRO_TAG_LINK, attributes.constData());
    cairo_tag_end(cr_, CAIRO_TAG_LINK);
}

void PdfDocument::endPage() {
    const int page = pageCount_ - 1;
    std::vector<PdfLink> later;
    for (PdfLink& link : links_) {
        if (link.Page == page)
            writeLink(link);
        else if (link.Page > page)
            later.push_back(std::move(link));
    }
    links_ = std::move(later);
    cairo_show_page(cr_);
    check();
}

void PdfDocument::writeOutline() {
    // The parents of the next entry by level; an entry whose level skips one hangs under the
    // nearest entry above it.
    std::vector<int> parents;
    for (const PdfOutlineEntry& entry : outline_) {
        if (entry.Page < 0 || entry.Page >= pageCount_)
            continue;
        const size_t level = size_t(std::max(0, entry.Level));
        if (parents.size() > level)
            parents.resize(level);
        const int parent = parents.empty() ? CAIRO_PDF_OUTLINE_ROOT : parents.back();
        const QByteArray target = "page=" + QByteArray::number(entry.Page + 1) + " pos=[0 " +
                                  QByteArray::number(points(entry.Top), 'f', 2) + "]";
        const int id =
            cairo_pdf_surface_add_outline(surface_, parent, entry.Title.toUtf8().constData(),
                                          target.constData(), cairo_pdf_outline_flags_t(0));
        parents.push_back(id);
    }
}

void PdfDocument::Finish() {
    Q_ASSERT(output_);
    if (!surface_)
        open();
    if (pageCount_ == 0) {
        // A PDF needs a page: an empty document is one empty sheet.
        cairo_pdf_surface_set_size(surface_, 595, 842);
        ++pageCount_;
    }
    endPage();
    writeOutline();
    check();
    canvas_.reset();
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(surface_);
    const cairo_status_t status = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (status != CAIRO_STATUS_SUCCESS)
        throw bw::FileError(cannotWrite(
            fileName_, output_->error.isEmpty() ? QString::fromUtf8(cairo_status_to_string(status))
                                                : output_->error));
    if (!output_->flush())
        throw bw::FileError(cannotWrite(fileName_, output_->error));
    output_->file.Commit();
    output_.reset();
}

} // namespace bw::platform
