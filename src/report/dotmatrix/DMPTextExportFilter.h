#pragma once

#include "report/pages/ExportFilter.h"

#include <QString>
#include <vector>

namespace bw::report {

class TbwkComponent;
class TbwkDMPMemoView;

// Exports a dot-matrix report as plain text, the way a text-mode printer prints it: each page
// is its grid of character cells over the whole paper, one line per cell row and one
// character per cell column (a double-width character takes two columns), trailing blanks
// dropped, a form feed between pages. Dot-matrix text objects are laid out in their cells
// (wrapped, aligned and cut as they are drawn), lines and text frames are drawn with "-", "|"
// and "+" through the cells they cross. The file is UTF-8 and written atomically when every
// page was exported; a page that is not a dot-matrix page is refused.
class TbwkDMPTextExportFilter : public TbwkExportFilter {
public:
    explicit TbwkDMPTextExportFilter(QString fileName);

    // Pages of more cells than this (on a side, or in all) are refused: the grid is held in
    // memory.
    static constexpr int kMaxSide = 10000;
    static constexpr qint64 kMaxCells = 4'000'000;

    void Start(int pageCount) override;
    void ExportPage(const TbwkExportedPage& page) override;
    void Finish() override;

    // The text of the pages exported so far.
    const QString& Text() const { return text_; }

private:
    QString fileName_;
    QString text_;
    int pagesWritten_ = 0;
};

} // namespace bw::report
