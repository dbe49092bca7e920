#pragma once

#include "platform/PdfNavigation.h"

#include <QSizeF>
#include <QString>
#include <memory>

class QPainter;
class QPdfWriter;
class QTemporaryFile;

namespace bw {
class AtomicFileWriter;
}

namespace bw::platform {

// One PDF file written page by page through a painter: each page on a sheet of its own size,
// text as text with its fonts embedded (subset), vectors as vectors, pictures at their own
// resolution. Pages go to the file as they are finished, so memory stays flat however many
// there are. The file replaces an older one only once Finish wrote it completely; a document
// destroyed unfinished leaves nothing behind.
//
// Bookmarks, links and the author are kept aside and written as an update after the pages
// (the page writer has no place for them); a document without them is written in one pass.
class PdfDocument {
public:
    // resolution: device pixels per inch of the painter. Throws bw::FileError when the file
    // cannot be created.
    PdfDocument(QString fileName, int resolution);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    const QString& FileName() const { return fileName_; }
    int Resolution() const { return resolution_; }
    int PageCount() const { return pageCount_; }

    // The document information; set before the first page.
    void SetTitle(const QString& title);
    void SetAuthor(const QString& author);
    void SetCreator(const QString& creator);

    // Starts the next page on a sheet of sizeMm (width × height as it lies) and returns the
    // painter, its origin at the sheet's top left corner. Throws bw::FileError when the page
    // cannot be started.
    QPainter& NewPage(QSizeF sizeMm);

    // Navigation, in the page's device pixels from its top left corner. Pages are 0-based
    // indexes of this document; entries naming pages it does not have are dropped at Finish.
    void AddOutlineEntry(PdfOutlineEntry entry);
    void AddLink(PdfLink link);

    // Ends the document and puts the file in place. A document without pages gets one empty
    // sheet (a PDF needs a page). Throws bw::FileError when anything could not be written.
    void Finish();

private:
    void open();
    bool hasNavigation() const;

    QString fileName_;
    int resolution_;
    int pageCount_ = 0;
    QString title_, author_, creator_;
    PdfNavigation navigation_;
    std::unique_ptr<bw::AtomicFileWriter> file_;
    // The pages go here first when navigation has to be added after them.
    std::unique_ptr<QTemporaryFile> pagesFile_;
    std::unique_ptr<QPdfWriter> pdf_;
    std::unique_ptr<QPainter> painter_;
};

} // namespace bw::platform
