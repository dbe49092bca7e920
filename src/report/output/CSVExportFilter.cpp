/*
 * Writes each exported page's non-blank text objects as CSV rows into one file, which Start opens
 * and Finish commits. For each page, ExportPage turns the text boxes into grid edges and places
 * every box on that grid. Boxes that lost their cell add their text to the taker's. It then emits
 * one line per grid row that holds a placed cell, with fields in column order. Start must run
 * before any ExportPage, because the writer it creates is what ExportPage writes into.
 */
#include "report/output/CSVExportFilter.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "report/output/ExportGrid.h"

#include <QIODevice>

namespace bw::report {

TbwkCSVExport::TbwkCSVExport(QString fileName) : FileName(std::move(fileName)) {}

TbwkCSVExport::~TbwkCSVExport() = default;

// Text without the separator, a quote, CR or LF goes out unchanged. Otherwise every quote is
// doubled and the whole is wrapped in quotes, so a,b becomes "a,b" and say "hi" becomes "say
// ""hi""".
QString TbwkCSVExport::QuotedField(const QString& text, QChar separator) {
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void TbwkCSVExport::Start(int) {
    // Both checks run before the writer is created, so a bad separator or encoding throws without
    // opening any file.
    if (Separator.isNull() || Separator == QLatin1Char('"') || Separator == QLatin1Char('\r') ||
        Separator == QLatin1Char('\n'))
        throw bw::Exception(QStringLiteral("The separator cannot be a quote or a line break"));
    if (Encoding != bw::codec::FileEncoding::Utf8 && Encoding != bw::codec::FileEncoding::Utf8Bom &&
        Encoding != bw::codec::FileEncoding::Gb18030)
        throw bw::Exception(QStringLiteral("The CSV export writes UTF-8 or GB18030 only"));
    file_ = std::make_unique<bw::AtomicFileWriter>(FileName);
    // The byte-order mark that belongs to the chosen encoding goes first, before any page body.
    file_->Device().write(bw::codec::byteOrderMark(Encoding).toByteArray());
}

void TbwkCSVExport::ExportPage(const TbwkExportedPage& page) {
    Q_ASSERT(file_ && page.Page);
    std::vector<TbwkGridText> texts = GridTextsOf(page, TbwkGridTexts::WithText);
    std::vector<QRectF> rects;
    rects.reserve(texts.size());
    for (const TbwkGridText& text : texts)
        rects.push_back(text.Rect);
    const TbwkGridEdges columns = ColumnEdgesOf(rects);
    const TbwkGridEdges rows = RowEdgesOf(rects);
    const TbwkGridPlacement placement = PlaceOnGrid(rects, columns, rows);
    // Objects whose cell another one took add their text to the taker's.
    for (const auto& [taker, joined] : placement.Joined)
        texts[size_t(taker)].Text += QLatin1Char('\n') + texts[size_t(joined)].Text;

    // n edges bound n - 1 columns between them; max keeps the count at one or more when a page has
    // fewer than two edges.
    const int fieldCount = std::max(1, columns.Count() - 1);
    QString out;
    QStringList fields;
    // Cells arrive sorted by row and then column, so each pass of the outer loop consumes one run
    // of equal rows. Rows where no cell starts produce no line, and columns without a cell stay
    // empty fields.
    for (size_t i = 0; i < placement.Cells.size();) {
        const int row = placement.Cells[i].Row;
        fields.fill(QString(), fieldCount);
        for (; i < placement.Cells.size() && placement.Cells[i].Row == row; ++i) {
            const TbwkGridCell& cell = placement.Cells[i];
            fields[cell.Column] = QuotedField(texts[size_t(cell.Object)].Text, Separator);
        }
        out += fields.join(Separator);
        out += QLatin1String("\r\n");
    }
    // The encoded body of the whole page is written in one call; a negative result throws
    // FileError.
    if (file_->Device().write(bw::codec::encodeFileBody(out, Encoding)) < 0)
        throw bw::FileError(QStringLiteral("Cannot write the file \"%1\"").arg(FileName));
}

void TbwkCSVExport::Finish() {
    // Without an open writer there is nothing to commit.
    if (!file_)
        return;
    file_->Commit();
    file_.reset();
}

} // namespace bw::report
