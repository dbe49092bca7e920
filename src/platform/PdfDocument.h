#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <map>
#include <memory>
#include <set>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace bw {
class AtomicFileWriter;
}

namespace bw::platform {

class Canvas;

// A bookmark: a title at a level of the tree (0 for the top), pointing at a height of a page.
struct PdfOutlineEntry {
    QString Title;
    int Level = 0;
    int Page = 0;   // 0-based page index
    double Top = 0; // device pixels from the page's top edge
};

// A clickable area of a page: it opens Url, or, when Url is empty, shows TargetPage at
// TargetTop. Measures are device pixels from the page's top left corner.
struct PdfLink {
    int Page = 0;
    QRectF Rect;
    QString Url;
    int TargetPage = -1;
    double TargetTop = 0;
};

// One PDF file written page by page through a canvas (cairo's PDF surface): each page on a
// sheet of its own size, text as text in the layout's fonts (embedded as tagged subsets, every
// glyph with its characters), vectors as vectors, pictures at their own resolution and each
// written once however often it is drawn. Pages go to the file as they are finished, so memory
// stays flat however many there are. The file replaces an older one only once Finish wrote it
// completely; a document destroyed unfinished leaves nothing behind.
class PdfDocument {
public:
    // resolution: device pixels per inch of the canvas. Throws bw::FileError when the file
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
    // canvas, its origin at the sheet's top left corner; it stays valid until the document
    // ends. Throws bw::FileError when the file cannot be written.
    Canvas& NewPage(QSizeF sizeMm);

    // Navigation, in the page's device pixels from its top left corner; pages are 0-based
    // indexes of this document. A link goes out with its page, so it is added before the next
    // page starts (links of pages already ended are dropped); links leading to pages the
    // document does not have, and bookmarks of such pages, are left out.
    void AddOutlineEntry(PdfOutlineEntry entry);
    void AddLink(PdfLink link);

    // Ends the document and puts the file in place. A document without pages gets one empty
    // sheet (a PDF needs a page). Throws bw::FileError when anything could not be written.
    void Finish();

private:
    struct Output;

    void open();
    void endPage();
    void writeLink(const PdfLink& link);
    void writeOutline();
    // Throws when cairo or the file reported a failure.
    void check();
    double points(double pixels) const { return pixels * 72.0 / resolution_; }

    QString fileName_;
    int resolution_;
    int pageCount_ = 0;
    QString title_, author_, creator_;
    std::unique_ptr<Output> output_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::unique_ptr<Canvas> canvas_;
    QSizeF pagePoints_;
    std::vector<PdfLink> links_;
    std::vector<PdfOutlineEntry> outline_;
    // Places of later pages that links of earlier ones lead to, by page: named destinations
    // written when the page starts.
    std::map<int, std::set<qint64>> destinations_;
};

} // namespace bw::platform
