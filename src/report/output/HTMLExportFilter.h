#pragma once

#include "report/pages/ExportFilter.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace bw::report {

class TbwkView;

// Exports the pages as one self-contained web page that needs no scripts: each page a block of
// its paper size, and on it every text object's lines where drawing places them (the same
// line breaks, in the object's font, colour and alignment), with its fill and frame sides;
// pictures, shapes and lines as embedded PNG images at their place; the views' links over
// them (addresses as they are, places in the report as links to the page). Printing the web
// page starts each report page on a new sheet. The file is written atomically at the end.
class TbwkHTMLExport : public TbwkExportFilter {
public:
    explicit TbwkHTMLExport(QString fileName);

    // The file written.
    QString FileName;

    QString Title;
    // Pictures, shapes and lines are drawn at this many times 96 per inch.
    double PictureScale = 2;

    bool WantsNavigation() const override { return true; }
    void Start(int pageCount) override;
    void ExportPage(const TbwkExportedPage& page) override;
    void Finish() override;

private:
    // The CSS class of an embedded image; identical images share one.
    QString imageClass(const QByteArray& png);
    // A view drawn as an embedded image over its box widened by margin on every side; empty
    // when the image would be too large.
    QString imageBlock(const TbwkView& view, const QRectF& rect, double margin);

    QByteArray body_;
    QByteArray imageStyles_;
    QHash<QByteArray, QString> imageClasses_;
};

} // namespace bw::report
