#pragma once

#include "report/pages/ExportFilter.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace bw::report {

// One worksheet per page, or all pages on one sheet with a page break before each page.
enum class TbwkXLSXSheets { Continuous, PerPage };

// Exports the pages as a spreadsheet (Office Open XML, .xlsx). The text objects of a page
// stand on the grid of their edges (see ExportGrid.h): column widths and row heights come from
// the layout, an object spanning several columns or rows is a merged cell, and the cell keeps
// its font (name, size, bold, italic, underline, strike-out, colour), horizontal and vertical
// alignment, word wrap, rotation, fill colour and frame sides as borders. A text whose display
// format is numeric or date and time is written as a number or date with the matching number
// format. Pictures are placed over the cells at their position. On one continuous sheet the
// columns are those of all pages. The file replaces an older one only when it was written
// completely.
class TbwkXLSXExport : public TbwkExportFilter {
public:
    explicit TbwkXLSXExport(QString fileName);

    // The file written.
    QString FileName;
    ~TbwkXLSXExport() override;

    TbwkXLSXSheets Sheets = TbwkXLSXSheets::Continuous;
    bool ExportPictures = true;
    // The document information; Created is the moment the filter was made unless set.
    QString Title, Author;
    QDateTime Created = QDateTime::currentDateTimeUtc();

    void Start(int pageCount) override;
    void ExportPage(const TbwkExportedPage& page) override;
    void Finish() override;

private:
    struct Book;
    std::unique_ptr<Book> book_;
};

} // namespace bw::report
