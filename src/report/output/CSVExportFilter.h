#pragma once

#include "core/TextCodec.h"
#include "report/pages/ExportFilter.h"

#include <QString>
#include <memory>

namespace bw {
class AtomicFileWriter;
}

namespace bw::report {

// Exports the text objects of the pages as comma-separated values (RFC 4180): each page's
// texts are placed on the grid of their edges (see ExportGrid.h), and every grid row that
// starts a text becomes one line with one field per column of the page, in column order. A
// field holding the separator, a quote or a line break is quoted, quotes doubled; lines end
// with CR LF. The file is written atomically once every page was exported.
class TbwkCSVExport : public TbwkExportFilter {
public:
    explicit TbwkCSVExport(QString fileName);

    // The file written.
    QString FileName;
    ~TbwkCSVExport() override;

    QChar Separator = QLatin1Char(',');
    // UTF-8 (with or without a byte-order mark) or GB18030 for spreadsheets that expect the
    // Chinese code page.
    bw::codec::FileEncoding Encoding = bw::codec::FileEncoding::Utf8;

    void Start(int pageCount) override;
    void ExportPage(const TbwkExportedPage& page) override;
    void Finish() override;

    // One field as RFC 4180 writes it with this separator.
    static QString QuotedField(const QString& text, QChar separator);

private:
    std::unique_ptr<bw::AtomicFileWriter> file_;
};

} // namespace bw::report
