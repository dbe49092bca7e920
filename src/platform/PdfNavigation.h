#pragma once

#include <QRectF>
#include <QString>
#include <vector>

class QIODevice;

namespace bw::platform {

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

// What a PDF gets beside its pages: the author, bookmarks in tree order, links.
struct PdfNavigation {
    QString Author;
    std::vector<PdfOutlineEntry> Outline;
    std::vector<PdfLink> Links;

    bool IsEmpty() const { return Author.isEmpty() && Outline.empty() && Links.empty(); }
};

// Appends navigation to a finished PDF as an incremental update: new objects for the bookmarks
// and links, new versions of the catalog, the document information and the link lists of the
// pages concerned, and a cross-reference section chained to the old one. The file written
// before stays byte for byte as it was. pdf must be open for reading and writing;
// resolution is the device pixels per inch the measures are in. Entries naming pages the file
// does not have are left out. Throws bw::FileError when the file is not a PDF of the classic
// layout (one cross-reference table, as Qt's writer makes) or cannot be read or written.
void AppendPdfNavigation(QIODevice& pdf, const PdfNavigation& navigation, int resolution);

} // namespace bw::platform
