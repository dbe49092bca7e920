/*
 * Wraps each export filter in a function that builds it for a file and fills the document details
 * from the report options where the filter has them. It then hands the filter to the pages'
 * Export. The PNG export stages its images in a temporary folder beside the target, and moves them
 * in only after every page was written.
 */
#include "report/output/ReportOutput.h"

#include "core/Error.h"
#include "report/dotmatrix/DMPTextExportFilter.h"
#include "report/model/TbwkReport.h"
#include "report/output/CSVExportFilter.h"
#include "report/output/HTMLExportFilter.h"
#include "report/output/PdfExportFilter.h"
#include "report/output/PngExportFilter.h"
#include "report/output/XLSXExportFilter.h"
#include "report/pages/TbwkPreviewPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace bw::report {

void ExportPdfFile(TbwkPreviewPages& pages, const QString& fileName) {
    TbwkPdfExportFilter pdf(fileName);
    pdf.Title = pages.Report().ReportOptions.Name;
    pdf.Author = pages.Report().ReportOptions.Author;
    pages.Export(pdf);
}

void ExportTextFile(TbwkPreviewPages& pages, const QString& fileName) {
    TbwkDMPTextExportFilter text(fileName);
    pages.Export(text);
}

void ExportCsvFile(TbwkPreviewPages& pages, const QString& fileName) {
    TbwkCSVExport csv(fileName);
    pages.Export(csv);
}

void ExportXlsxFile(TbwkPreviewPages& pages, const QString& fileName) {
    TbwkXLSXExport xlsx(fileName);
    xlsx.Title = pages.Report().ReportOptions.Name;
    xlsx.Author = pages.Report().ReportOptions.Author;
    pages.Export(xlsx);
}

void ExportHtmlFile(TbwkPreviewPages& pages, const QString& fileName) {
    TbwkHTMLExport html(fileName);
    html.Title = pages.Report().ReportOptions.Name;
    pages.Export(html);
}

int ExportPngFolder(TbwkPreviewPages& pages, const QString& folder, int dpi) {
    const QFileInfo target(folder);
    // absolutePath is the target's parent, which must exist before the staging folder can be made
    // inside it.
    if (!QDir().mkpath(target.absolutePath()))
        throw bw::FileError(QStringLiteral("Cannot create the folder \"%1\"")
                                .arg(QDir::toNativeSeparators(target.absolutePath())));
    // The staging folder sits beside the target, so the renames below stay within one parent.
    // QTemporaryDir removes it, with anything left in it, when the function returns or throws.
    QTemporaryDir staging(target.absolutePath() + QStringLiteral("/.bwreport-XXXXXX"));
    if (!staging.isValid())
        throw bw::FileError(QStringLiteral("Cannot create a temporary folder beside \"%1\"")
                                .arg(QDir::toNativeSeparators(folder)));
    TbwkPngExportFilter filter(staging.path(), dpi);
    pages.Export(filter);
    // The target folder is created only after every image was written, so a failed export leaves
    // it untouched.
    if (!QDir().mkpath(folder))
        throw bw::FileError(QStringLiteral("Cannot create the folder \"%1\"")
                                .arg(QDir::toNativeSeparators(folder)));
    for (const QString& file : filter.Files()) {
        const QString destination = QDir(folder).filePath(QFileInfo(file).fileName());
        // An image of the same name from an earlier export is removed first, since QFile::rename
        // does not overwrite.
        QFile::remove(destination);
        if (!QFile::rename(file, destination))
            throw bw::FileError(QStringLiteral("Cannot move the image to \"%1\"")
                                    .arg(QDir::toNativeSeparators(destination)));
    }
    // One image per exported page, all of them moved by now.
    return int(filter.Files().size());
}

} // namespace bw::report
