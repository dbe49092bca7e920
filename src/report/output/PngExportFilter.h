#pragma once

#include "report/pages/ExportFilter.h"

#include <QStringList>

namespace bw::report {

// Exports each page as a PNG image into a folder: 0001.png, 0002.png, ... numbered by the page
// numbers of the prepared report. Each file is saved atomically; the folder is created when
// missing.
class TbwkPngExportFilter : public TbwkExportFilter {
public:
    explicit TbwkPngExportFilter(QString folder, int dpi = 96);

    // The files written so far.
    const QStringList& Files() const { return files_; }
    // The file name a page index gets.
    static QString FileNameOf(int index);

    void Start(int pageCount) override;
    void ExportPage(const TbwkExportedPage& page) override;

    // Images larger than this many pixels on a side are refused: the memory would not do.
    static constexpr int kMaxSide = 32000;

private:
    QString folder_;
    int dpi_;
    QStringList files_;
};

} // namespace bw::report
