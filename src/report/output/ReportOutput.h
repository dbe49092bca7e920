#pragma once

#include <QString>

namespace bw::report {

class TbwkPreviewPages;

// Prepared pages written to files the way the tools and the preview offer it. Both throw
// bw::Exception (FileError for files) and leave no half-written result behind.

// The pages as one PDF file, titled with the report's name and signed with its author.
void ExportPdfFile(TbwkPreviewPages& pages, const QString& fileName);

// The pages of a dot-matrix report as their character grids in one UTF-8 text file (see
// TbwkDMPTextExportFilter); a report with other pages is refused and nothing is written.
void ExportTextFile(TbwkPreviewPages& pages, const QString& fileName);

// The text objects of the pages as a CSV file (see TbwkCSVExport), UTF-8.
void ExportCsvFile(TbwkPreviewPages& pages, const QString& fileName);

// The pages as a spreadsheet file (see TbwkXLSXExport), all pages on one sheet.
void ExportXlsxFile(TbwkPreviewPages& pages, const QString& fileName);

// The pages as one self-contained web page (see TbwkHTMLExport), titled with the report's
// name.
void ExportHtmlFile(TbwkPreviewPages& pages, const QString& fileName);

// The pages as PNG images 0001.png, 0002.png ... in folder (created when missing), at dpi.
// They are written beside the folder first and moved in only when all were written. Returns
// the number of images.
int ExportPngFolder(TbwkPreviewPages& pages, const QString& folder, int dpi);

} // namespace bw::report
