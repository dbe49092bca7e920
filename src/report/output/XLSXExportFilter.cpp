/*
 * Builds an xlsx workbook with libxlsxwriter from the pages' text grid. Each text becomes a cell,
 * merged across grid cells where it spans them, with a shared format built from its font,
 * alignment, fill and frame; pictures are embedded as PNG images. Start opens the workbook on a
 * temporary file. ExportPage stores a page's texts and pictures and, with one sheet per page,
 * writes that sheet at once. A continuous sheet instead keeps every stored page until Finish lays
 * them all on columns taken from all their texts, with a page break between pages. Finish closes
 * the workbook, checks the package read back, and replaces the target atomically.
 */
#include "report/output/XLSXExportFilter.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "platform/SystemColors.h"
#include "report/model/TbwkPage.h"
#include "report/output/ExportCellValue.h"
#include "report/output/ExportGrid.h"
#include "report/output/ExportPictures.h"
#include "report/output/XLSXPackageCheck.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryFile>
#include <cmath>
#include <list>
#include <unordered_map>
#include <xlsxwriter.h>

namespace bw::report {

namespace {

using bw::numbers::bw01cm;

// Pictures are drawn at twice the layout's resolution, so they stay sharp when printed.
constexpr double kPictureScale = 2;
// The longest text a cell holds.
constexpr int kMaxCellText = 32767;
// Excel keeps at most this many manual page breaks on a sheet.
constexpr int kMaxPageBreaks = 1023;

// A text as a cell: its rectangle on the paper, the text to show, the value parsed from it, and
// its format, which belongs to the workbook. Framed makes mergeRange write border cells along a
// merged range.
struct StoredText {
    QRectF Rect;
    QString Text;
    TbwkCellValue Value;
    lxw_format* Format = nullptr;
    bool Framed = false;
};

// Png points into Book::pictures, whose list nodes never move, so the pointer stays valid as more
// pictures are added.
struct StoredPicture {
    QRectF Rect;
    const QByteArray* Png = nullptr;
};

// What a page leaves for its sheet: the texts with their cell formats and the pictures.
struct StoredPage {
    // The report page index, shown one-based in error messages.
    int Index = 0;
    // The paper height in layout pixels; the page's rows span 0 to this.
    double Height = 0;
    bool Landscape = false;
    std::vector<StoredText> Texts;
    std::vector<StoredPicture> Pictures;
};

// Drops alpha, giving the 0xRRGGBB value the library takes. Callers treat a result of 0 (black) as
// no colour and leave the library's default.
uint32_t rgbOf(int color) {
    return bw::platform::toQColor(uint32_t(color)).rgb() & 0xFFFFFF;
}

uint8_t borderStyleOf(const TbwkFrameLine& line) {
    // Widths above 1.5 take the medium styles and above 2.5 the thick one; dotted and double lines
    // have no wider form. A solid line of width 2 gives LXW_BORDER_MEDIUM.
    const bool wide = line.Width > 1.5, thick = line.Width > 2.5;
    switch (line.Style) {
    case fsDash:
        return wide ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
    case fsDot:
    case fsAltDot:
        return LXW_BORDER_DOTTED;
    case fsDashDot:
        return wide ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
    case fsDashDotDot:
        return wide ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
    case fsDouble:
        return LXW_BORDER_DOUBLE;
    default:
        return thick ? LXW_BORDER_THICK : wide ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
    }
}

QByteArray utf8Cut(const QString& text) {
    // The limit counts UTF-16 units and is applied before encoding to UTF-8.
    return text.left(kMaxCellText).toUtf8();
}

// Turns a library error into an exception prefixed by what, such as "Page 3: " and the library's
// message.
void check(lxw_error error, const QString& what) {
    if (error != LXW_NO_ERROR)
        throw bw::Exception(
            QStringLiteral("%1: %2").arg(what, QString::fromUtf8(lxw_strerror(error))));
}

// Merges a range whose first cell the caller writes. Spreadsheets draw a merged cell with its
// first cell's format, and each edge's border with the edge cells' borders; so only a framed
// range gets formatted blank cells, and only along its edges. (The library's own merge writes
// a blank into every cell of the range, which for a large report costs more than the rest of
// the export together.)
void mergeRange(lxw_worksheet* sheet, lxw_row_t firstRow, lxw_col_t firstColumn, lxw_row_t lastRow,
                lxw_col_t lastColumn, lxw_format* format, bool framed, const QString& where) {
    // Only edge cells get a blank with the format. A 4-row by 5-column range gets 13 of them: 14
    // edge cells less the first.
    if (framed) {
        for (lxw_row_t row = firstRow; row <= lastRow; ++row)
            for (lxw_col_t column = firstColumn; column <= lastColumn; ++column) {
                const bool edge = row == firstRow || row == lastRow || column == firstColumn ||
                                  column == lastColumn;
                // The first cell is left to the caller, which writes the value into it.
                if (edge && (row != firstRow || column != firstColumn))
                    check(worksheet_write_blank(sheet, row, column, format), where);
                if (!edge && column == firstColumn)
                    column = lastColumn - 1; // the inside stays empty
            }
    }
    // The range node is appended to the worksheet's own list by hand; calloc leaves its other
    // fields zeroed.
    auto* range = static_cast<lxw_merged_range*>(calloc(1, sizeof(lxw_merged_range)));
    if (!range)
        throw std::bad_alloc();
    range->first_row = firstRow;
    range->last_row = lastRow;
    range->first_col = firstColumn;
    range->last_col = lastColumn;
    // The library frees the list with the worksheet. Its count is 16 bits wide: past that it
    // stays at its largest value rather than wrap to 0, which would leave the list out of the
    // file (the list is written whole; readers go by its entries).
    STAILQ_INSERT_TAIL(sheet->merged_ranges, range, list_pointers);
    if (sheet->merged_range_count < UINT16_MAX)
        ++sheet->merged_range_count;
}

} // namespace

struct TbwkXLSXExport::Book {
    // The workbook is written here first; Finish copies it to FileName only after it passed the
    // check.
    QTemporaryFile file{QDir::tempPath() + QStringLiteral("/bwreport-XXXXXX.xlsx")};
    lxw_workbook* workbook = nullptr;
    // Formats keyed as in formatOf; each distinct key gets one workbook format, shared by every
    // cell with that key.
    QHash<QByteArray, lxw_format*> formats;
    // Continuous sheet: the pages until Finish lays them out on the columns of all of them.
    std::vector<StoredPage> pages;
    // Picture data must live until the workbook is written.
    std::list<QByteArray> pictures;
    // Page-break rows of the continuous sheet; each list ends with a 0 for
    // worksheet_set_h_pagebreaks.
    std::vector<std::vector<lxw_row_t>> breaks;
    // Sheets written one per page; when it stays 0, Finish still adds a sheet.
    int sheets = 0;

    // Frees a workbook that was never closed, as when the export throws before Finish.
    ~Book() {
        if (workbook)
            lxw_workbook_free(workbook);
    }

    lxw_format* formatOf(const TbwkCustomMemoView& memo, const QString& numberFormat, bool wrap);
    void store(const TbwkExportedPage& page, bool withPictures, StoredPage& stored);
    void writePage(lxw_worksheet* sheet, const StoredPage& page, const TbwkGridEdges& columns,
                   int& rowOffset);
    static void setColumns(lxw_worksheet* sheet, const TbwkGridEdges& columns);
};

lxw_format* TbwkXLSXExport::Book::formatOf(const TbwkCustomMemoView& memo,
                                           const QString& numberFormat, bool wrap) {
    // A highlight in effect supplies the font and, unless its colour is 0x1FFFFFFF, the fill.
    const bool highlighted = memo.Highlight().Active;
    const TbwkFont& font = highlighted ? *memo.Highlight().Font() : *memo.Font();
    int fill = memo.Color;
    if (highlighted && memo.Highlight().Color != 0x1FFFFFFF)
        fill = memo.Highlight().Color;
    const TbwkFrame& frame = memo.Frame();
    const TbwkFrameLine* sides[] = {&frame.LeftLine(), &frame.TopLine(), &frame.RightLine(),
                                    &frame.BottomLine()};
    const int sideBits[] = {ftLeft, ftTop, ftRight, ftBottom};
    // The key of the cell format: every attribute that goes into it, as raw bytes (this runs
    // for every text of a large report).
    QByteArray key;
    key.reserve(128);
    const auto add = [&key](auto value) {
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    add(font.Height());
    add(font.Style());
    add(font.Color());
    add(int(memo.HAlign));
    add(int(memo.VAlign));
    add(wrap);
    add(memo.Rotation());
    add(fill);
    add(frame.Typ);
    for (int i = 0; i < 4; ++i)
        if (frame.Typ & sideBits[i]) {
            add(int(sides[i]->Style));
            add(sides[i]->Width);
            add(sides[i]->Color);
        }
    // The name's length goes in before its characters so that it cannot run into the number format
    // after it: "Ab" then "c" and "A" then "bc" give different keys.
    add(font.Name().size());
    key.append(reinterpret_cast<const char*>(font.Name().constData()),
               font.Name().size() * qsizetype(sizeof(QChar)));
    key.append(reinterpret_cast<const char*>(numberFormat.constData()),
               numberFormat.size() * qsizetype(sizeof(QChar)));
    if (const auto found = formats.constFind(key); found != formats.constEnd())
        return found.value();

    // Reached only for an unseen key; the new format gets every attribute the key holds.
    lxw_format* format = workbook_add_format(workbook);
    format_set_font_name(format, font.Name().toUtf8().constData());
    format_set_font_size(format, font.Size());
    if (font.Style() & TbwkFont::fsBold)
        format_set_bold(format);
    if (font.Style() & TbwkFont::fsItalic)
        format_set_italic(format);
    if (font.Style() & TbwkFont::fsUnderline)
        format_set_underline(format, LXW_UNDERLINE_SINGLE);
    if (font.Style() & TbwkFont::fsStrikeOut)
        format_set_font_strikeout(format);
    if (const uint32_t color = rgbOf(font.Color()))
        format_set_font_color(format, color);
    format_set_align(format, memo.HAlign == haRight    ? LXW_ALIGN_RIGHT
                             : memo.HAlign == haCenter ? LXW_ALIGN_CENTER
                             : memo.HAlign == haBlock  ? LXW_ALIGN_JUSTIFY
                                                       : LXW_ALIGN_LEFT);
    format_set_align(format, memo.VAlign == vaBottom   ? LXW_ALIGN_VERTICAL_BOTTOM
                             : memo.VAlign == vaCenter ? LXW_ALIGN_VERTICAL_CENTER
                                                       : LXW_ALIGN_VERTICAL_TOP);
    if (wrap)
        format_set_text_wrap(format);
    // Spreadsheets turn text by -90 to 90 degrees.
    const int rotation = memo.Rotation();
    // A rotation of 45 stays 45 and 300 becomes -60; angles from 91 to 269, such as 180, leave the
    // text unturned.
    if (rotation > 0 && rotation <= 90)
        format_set_rotation(format, int16_t(rotation));
    else if (rotation >= 270)
        format_set_rotation(format, int16_t(rotation - 360));
    // A fill of 0x1FFFFFFF gets no pattern, so the cell keeps no background.
    if (fill != 0x1FFFFFFF) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, rgbOf(fill));
    }
    using Setter = void (*)(lxw_format*, uint8_t);
    using ColorSetter = void (*)(lxw_format*, lxw_color_t);
    const Setter setters[] = {format_set_left, format_set_top, format_set_right, format_set_bottom};
    const ColorSetter colorSetters[] = {format_set_left_color, format_set_top_color,
                                        format_set_right_color, format_set_bottom_color};
    for (int i = 0; i < 4; ++i) {
        if (!(frame.Typ & sideBits[i]))
            continue;
        setters[i](format, borderStyleOf(*sides[i]));
        if (const uint32_t color = rgbOf(sides[i]->Color))
            colorSetters[i](format, color);
    }
    // An empty number format leaves the cell in the General format.
    if (!numberFormat.isEmpty())
        format_set_num_format(format, numberFormat.toUtf8().constData());
    formats.insert(key, format);
    return format;
}

void TbwkXLSXExport::Book::store(const TbwkExportedPage& page, bool withPictures,
                                 StoredPage& stored) {
    Q_ASSERT(page.Page);
    stored.Index = page.Index;
    stored.Height = page.PaperSize.height();
    stored.Landscape = page.Landscape;
    // Texts keep this order in stored.Texts, so the indexes the grid placement returns later pick
    // the matching stored text.
    std::vector<TbwkGridText> texts = GridTextsOf(page, TbwkGridTexts::All);
    stored.Texts.reserve(texts.size());
    for (TbwkGridText& text : texts) {
        StoredText cell;
        cell.Rect = text.Rect;
        if (text.Text.trimmed().isEmpty())
            text.Text.clear(); // blank lines alone: the cell keeps only its format
        // The value may be a number with its own number format, which then goes into the cell
        // format and its key.
        cell.Value = CellValueOf(text.Text, text.Memo->DisplayFormat());
        // A text with a line break wraps even without WordWrap, so each of its lines shows.
        const bool wrap = text.Memo->WordWrap || text.Text.contains(QLatin1Char('\n'));
        cell.Format = formatOf(*text.Memo, cell.Value.NumberFormat, wrap);
        // Any frame side marks the cell framed, so a merged range gets border cells along its
        // edges.
        cell.Framed = text.Memo->Frame().Typ != 0;
        cell.Text = std::move(text.Text);
        stored.Texts.push_back(std::move(cell));
    }
    if (!withPictures)
        return;
    // The margins, scaled by bw01cm, are added to the picture's AbsLeft and AbsTop to give its
    // place on the paper.
    const QPointF origin(page.Page->LeftMargin * bw01cm, page.Page->TopMargin * bw01cm);
    for (const TbwkComponent* object : page.Page->AllObjects()) {
        const auto* picture = dynamic_cast<const TbwkPictureView*>(object);
        if (!picture || !picture->Visible() || picture->Picture().IsEmpty())
            continue;
        // A picture that yields no image is left out.
        const QImage image = ViewImage(*picture, kPictureScale);
        if (image.isNull())
            continue;
        // The bytes go into the list so that the stored pointer stays valid until the workbook is
        // written.
        pictures.push_back(PngBytes(image));
        stored.Pictures.push_back({QRectF(origin + QPointF(picture->AbsLeft(), picture->AbsTop()),
                                          QSizeF(picture->Width(), picture->Height())),
                                   &pictures.back()});
    }
}

void TbwkXLSXExport::Book::setColumns(lxw_worksheet* sheet, const TbwkGridEdges& columns) {
    // Count edges bound Count - 1 columns; a layout needing more than LXW_COL_MAX is refused
    // before any column is set.
    if (columns.Count() - 1 > LXW_COL_MAX)
        throw bw::Exception(QStringLiteral("The layout needs %1 columns; a worksheet holds %2")
                                .arg(columns.Count() - 1)
                                .arg(LXW_COL_MAX));
    // Each column's width is the rounded gap between its edges, at least 1 pixel: edges 0 and 37.6
    // give 38.
    for (int c = 0; c + 1 < columns.Count(); ++c)
        worksheet_set_column_pixels(
            sheet, lxw_col_t(c), lxw_col_t(c),
            uint32_t(std::max<long>(1, std::lround(columns.At(c + 1) - columns.At(c)))), nullptr);
}

void TbwkXLSXExport::Book::writePage(lxw_worksheet* sheet, const StoredPage& page,
                                     const TbwkGridEdges& columns, int& rowOffset) {
    std::vector<QRectF> rects;
    rects.reserve(page.Texts.size());
    for (const StoredText& text : page.Texts)
        rects.push_back(text.Rect);
    // The rows run over the whole paper, so a continuous sheet keeps each page's height.
    const TbwkGridEdges rows = RowEdgesOf(rects, {0.0, page.Height});
    const int rowCount = rows.Count() - 1;
    // rowOffset is where this page starts on the sheet; the check is done in 64 bits so the sum
    // cannot wrap.
    if (qint64(rowOffset) + rowCount > LXW_ROW_MAX)
        throw bw::Exception(
            QStringLiteral("Page %1 does not fit on the sheet: a worksheet holds %2 rows")
                .arg(page.Index + 1)
                .arg(LXW_ROW_MAX));
    // Row heights come from the row edges the same way column widths do, at least 1 pixel each.
    for (int r = 0; r < rowCount; ++r)
        worksheet_set_row_pixels(
            sheet, lxw_row_t(rowOffset + r),
            uint32_t(std::max<long>(1, std::lround(rows.At(r + 1) - rows.At(r)))), nullptr);

    const TbwkGridPlacement placement = PlaceOnGrid(rects, columns, rows);
    std::vector<QString> joined;
    // Texts the placement joined into one cell are shown together: the taker's text first, then
    // each non-empty other on its own line. joined stays empty when nothing was joined.
    for (const auto& [taker, other] : placement.Joined) {
        if (joined.empty())
            joined.resize(page.Texts.size());
        QString& text = joined[size_t(taker)];
        if (text.isEmpty())
            text = page.Texts[size_t(taker)].Text;
        if (!page.Texts[size_t(other)].Text.isEmpty())
            text += QLatin1Char('\n') + page.Texts[size_t(other)].Text;
    }
    const QString where = QStringLiteral("Page %1").arg(page.Index + 1);
    for (const TbwkGridCell& cell : placement.Cells) {
        const StoredText& text = page.Texts[size_t(cell.Object)];
        // A joined cell is written as text, since it no longer holds one value.
        const bool alone = joined.empty() || joined[size_t(cell.Object)].isEmpty();
        const QString& shown = alone ? text.Text : joined[size_t(cell.Object)];
        const auto row = lxw_row_t(rowOffset + cell.Row);
        const auto column = lxw_col_t(cell.Column);
        // A text spanning several grid cells is merged first; its content then goes into the
        // range's first cell.
        if (cell.ColumnSpan > 1 || cell.RowSpan > 1)
            mergeRange(sheet, row, column, lxw_row_t(row + cell.RowSpan - 1),
                       lxw_col_t(column + cell.ColumnSpan - 1), text.Format, text.Framed, where);
        // A parsed number is written as a number with its format, so the spreadsheet can compute
        // with it.
        if (text.Value.Type != TbwkCellValue::Text && alone)
            check(worksheet_write_number(sheet, row, column, text.Value.Number, text.Format),
                  where);
        else if (!shown.isEmpty())
            check(
                worksheet_write_string(sheet, row, column, utf8Cut(shown).constData(), text.Format),
                where);
        else
            check(worksheet_write_blank(sheet, row, column, text.Format), where);
    }
    for (const StoredPicture& picture : page.Pictures) {
        // A picture anchors at the grid cell IndexOf finds for its top-left corner and is offset
        // in pixels from that cell's edges.
        const int column = columns.IndexOf(picture.Rect.left());
        const int row = rows.IndexOf(picture.Rect.top());
        lxw_image_options options{};
        options.x_offset = int32_t(std::lround(picture.Rect.left() - columns.At(column)));
        options.y_offset = int32_t(std::lround(picture.Rect.top() - rows.At(row)));
        options.x_scale = options.y_scale = 1;
        check(worksheet_insert_image_buffer_opt(
                  sheet, lxw_row_t(rowOffset + row), lxw_col_t(column),
                  reinterpret_cast<const unsigned char*>(picture.Png->constData()),
                  size_t(picture.Png->size()), &options),
              where);
    }
    // The next page starts right below this one's last row.
    rowOffset += rowCount;
}

TbwkXLSXExport::TbwkXLSXExport(QString fileName) : FileName(std::move(fileName)) {}

TbwkXLSXExport::~TbwkXLSXExport() = default;

void TbwkXLSXExport::Start(int) {
    book_ = std::make_unique<Book>();
    // Opening creates the file under a unique name; closing it lets the library write to it by
    // name.
    if (!book_->file.open())
        throw bw::FileError(
            QStringLiteral("Cannot create a temporary file in \"%1\": %2")
                .arg(QDir::toNativeSeparators(QDir::tempPath()), book_->file.errorString()));
    book_->file.close();
    lxw_workbook_options options{};
    // ZIP64 lets the package grow past the 4 GB limit of plain zip files.
    options.use_zip64 = LXW_TRUE;
    book_->workbook =
        workbook_new_opt(QFile::encodeName(book_->file.fileName()).constData(), &options);
    if (!book_->workbook)
        throw bw::Exception(QStringLiteral("Not enough memory for the workbook"));
    // The UTF-8 copies must live until workbook_set_properties has read them.
    const QByteArray title = Title.toUtf8(), author = Author.toUtf8();
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(title.constData());
    properties.author = const_cast<char*>(author.constData());
    // Created becomes the creation time in seconds since the epoch.
    properties.created = time_t(Created.toSecsSinceEpoch());
    workbook_set_properties(book_->workbook, &properties);
}

void TbwkXLSXExport::ExportPage(const TbwkExportedPage& page) {
    Q_ASSERT(book_);
    StoredPage stored;
    book_->store(page, ExportPictures, stored);
    // A continuous sheet keeps the stored page, pictures included, until Finish.
    if (Sheets == TbwkXLSXSheets::Continuous) {
        book_->pages.push_back(std::move(stored));
        return;
    }
    // The sheet name carries the one-based page number.
    const QByteArray name = QStringLiteral("第%1页").arg(page.Index + 1).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book_->workbook, name.constData());
    if (!sheet)
        throw bw::Exception(
            QStringLiteral("Cannot add the worksheet of page %1").arg(page.Index + 1));
    if (page.Landscape)
        worksheet_set_landscape(sheet);
    std::vector<QRectF> rects;
    for (const StoredText& text : stored.Texts)
        rects.push_back(text.Rect);
    // A sheet of its own takes its columns from this page's texts alone, starting at 0.
    const TbwkGridEdges columns = ColumnEdgesOf(rects, {0.0});
    Book::setColumns(sheet, columns);
    int rowOffset = 0;
    book_->writePage(sheet, stored, columns, rowOffset);
    ++book_->sheets;
}

void TbwkXLSXExport::Finish() {
    if (!book_)
        return;
    // With one sheet per page but no page exported, an empty sheet is still added; pages is then
    // empty, so no column or row gets set.
    if (Sheets == TbwkXLSXSheets::Continuous || book_->sheets == 0) {
        lxw_worksheet* sheet = workbook_add_worksheet(book_->workbook, nullptr);
        if (!sheet)
            throw bw::Exception(QStringLiteral("Cannot add a worksheet"));
        std::vector<QRectF> rects;
        for (const StoredPage& page : book_->pages)
            for (const StoredText& text : page.Texts)
                rects.push_back(text.Rect);
        const TbwkGridEdges columns = ColumnEdgesOf(rects, {0.0});
        // Frees the gathered rectangles before the rows are written.
        rects = {};
        Book::setColumns(sheet, columns);
        // The continuous sheet takes only its first page's orientation.
        if (!book_->pages.empty() && book_->pages.front().Landscape)
            worksheet_set_landscape(sheet);
        std::vector<lxw_row_t>& breaks = book_->breaks.emplace_back();
        int rowOffset = 0;
        for (const StoredPage& page : book_->pages) {
            // A break goes before each page but the first; once kMaxPageBreaks are set, later
            // pages get none.
            if (rowOffset > 0 && breaks.size() < kMaxPageBreaks)
                breaks.push_back(lxw_row_t(rowOffset));
            book_->writePage(sheet, page, columns, rowOffset);
        }
        if (!breaks.empty()) {
            // The 0 ends the list for the library.
            breaks.push_back(0);
            worksheet_set_h_pagebreaks(sheet, breaks.data());
        }
        book_->pages.clear();
    }
    const lxw_error closed = workbook_close(book_->workbook);
    book_->workbook = nullptr; // closing frees it, whatever the outcome
    if (closed != LXW_NO_ERROR)
        throw bw::FileError(
            QStringLiteral("Cannot write the file \"%1\": %2")
                .arg(QDir::toNativeSeparators(FileName), QString::fromUtf8(lxw_strerror(closed))));
    // The finished workbook is checked whole, then replaces the target in one step.
    QByteArray package;
    // The closed package is read back whole, so the check sees what actually reached the temporary
    // file.
    ReadFile(book_->file.fileName(), [&](QIODevice& device) { package = ReadRest(device); });
    const QString damage = CheckSpreadsheetPackage(package);
    if (!damage.isEmpty())
        throw bw::FileError(QStringLiteral("Cannot write the file \"%1\": %2 (is the disk full?)")
                                .arg(QDir::toNativeSeparators(FileName), damage));
    // The checked bytes replace the target in one step.
    SaveFileAtomically(FileName, [&](QIODevice& device) { device.write(package); });
    // Releasing the book also deletes the temporary file, as QTemporaryFile removes it by default.
    book_.reset();
}

} // namespace bw::report
