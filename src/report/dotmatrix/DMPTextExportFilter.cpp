/*
 * Turns the prepared pages of a dot-matrix report into plain text by drawing each page into a grid
 * of character cells and joining the grids. ExportPage sizes a Grid from the paper and offsets
 * every object by the margins. It draws lines and text frames in a first pass and places text
 * objects in a second, so text lands over rules. Start clears the collected text and must come
 * first. Each ExportPage call appends one page, with a form feed before every page after the
 * first. Finish writes all the collected text as UTF-8 in one save.
 */
#include "report/dotmatrix/DMPTextExportFilter.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "report/dotmatrix/TbwkDMPLineView.h"
#include "report/dotmatrix/TbwkDMPMemoView.h"
#include "report/dotmatrix/TbwkDMPPage.h"
#include "report/model/ReportConstants.h"

#include <QDir>
#include <QIODevice>
#include <algorithm>
#include <cmath>

namespace bw::report {

namespace {

// Whether a character takes two columns on a text-mode device (the East Asian wide and
// full-width ranges).
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

int columnsOf(char32_t c) {
    return isWide(c) ? 2 : 1;
}

int columnsOf(const std::u32string& text) {
    int width = 0;
    for (char32_t c : text)
        width += columnsOf(c);
    return width;
}

// A whole number of cells, kept within what any grid holds (damaged values stay off it).
int cells(double value, double cell) {
    // The small tolerance absorbs floating error just below a whole count: a quotient of 2.9999995
    // still gives 3 cells. The clamp keeps the conversion to int in range.
    const double n = std::floor(value / cell + 1e-6);
    return int(std::clamp(n, -1e6, 1e6));
}

int roundedCells(double value, double cell) {
    // Rounds to the nearest cell, with halves going to even under the default rounding mode: 2.5
    // gives 2 and 3.5 gives 4.
    return int(std::clamp(std::nearbyint(value / cell), -1e6, 1e6));
}

// The lines of a text broken at the cell width: at the last blank that fits, or inside a word
// longer than the width.
std::vector<std::u32string> wrapped(const std::u32string& line, int width) {
    std::vector<std::u32string> result;
    std::u32string rest = line;
    // Each pass cuts one line off the front. A width of zero or less leaves the text whole, and
    // the result always holds at least one line, which is an empty one for an empty text.
    while (columnsOf(rest) > width && width > 0) {
        size_t fit = 0;
        // fit counts the leading characters whose columns fit in the width, so rest[fit] is the
        // first character that does not fit.
        for (int used = 0; fit < rest.size() && used + columnsOf(rest[fit]) <= width; ++fit)
            used += columnsOf(rest[fit]);
        // The search includes position fit, so a blank just after the last fitting character is a
        // break too. For example, "ab cd" at width 3 gives fit 3, finds the blank at 2, and yields
        // "ab" and "cd".
        size_t cut = rest.find_last_of(U' ', fit);
        if (cut == std::u32string::npos || cut == 0)
            cut = std::max<size_t>(fit, 1);
        result.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
        // Only one blank at the break is dropped; any further blanks start the next line.
        if (!rest.empty() && rest.front() == U' ')
            rest.erase(0, 1);
    }
    result.push_back(rest);
    return result;
}

// The cells of one page: 0 is a blank, kCovered the second column of a double-width character.
class Grid {
public:
    static constexpr char32_t kCovered = 0xFFFFFFFF;

    Grid(int columns, int rows) : columns_(columns), rows_(rows) {
        cells_.assign(size_t(columns) * size_t(rows), 0);
    }

    bool Inside(int column, int row) const {
        return column >= 0 && row >= 0 && column < columns_ && row < rows_;
    }

    // A character at a cell; false when it does not fit on the page.
    bool Put(int column, int row, char32_t c) {
        const int width = columnsOf(c);
        // Both columns of a double-width character must be on the page, so such a character in the
        // last column is refused rather than split.
        if (!Inside(column, row) || !Inside(column + width - 1, row))
            return false;
        at(column, row) = c;
        if (width == 2)
            at(column + 1, row) = kCovered;
        return true;
    }

    // A line character; crossing lines meet in "+".
    void Rule(int column, int row, char32_t c) {
        if (!Inside(column, row))
            return;
        char32_t& cell = at(column, row);
        // A repeated rule character or an existing crossing stays as it is. A '-' meeting '|', or
        // the reverse, becomes '+'. A blank or text cell is overwritten by the rule.
        if (cell == c || cell == U'+')
            return;
        cell = (cell == U'-' || cell == U'|') ? U'+' : c;
    }

    void HorizontalRule(int row, int from, int to) {
        for (int column = from; column <= to; ++column)
            Rule(column, row, U'-');
    }

    void VerticalRule(int column, int from, int to) {
        for (int row = from; row <= to; ++row)
            Rule(column, row, U'|');
    }

    QString Text() const {
        QString text;
        for (int row = 0; row < rows_; ++row) {
            std::u32string line;
            for (int column = 0; column < columns_; ++column) {
                const char32_t c = cells_[size_t(row) * size_t(columns_) + size_t(column)];
                // Covered columns are skipped, so each double-width character is written once.
                if (c != kCovered)
                    line.push_back(c ? c : U' ');
            }
            // Trailing blanks are dropped, but every row still ends in a newline, so the page
            // keeps one line per row.
            while (!line.empty() && line.back() == U' ')
                line.pop_back();
            text += QString::fromStdU32String(line) + QLatin1Char('\n');
        }
        return text;
    }

private:
    char32_t& at(int column, int row) {
        return cells_[size_t(row) * size_t(columns_) + size_t(column)];
    }

    int columns_, rows_;
    std::vector<char32_t> cells_;
};

struct CellOrigin {
    int column = 0, row = 0;
};

// The frame runs through the cells around the text's cells.
void drawFrame(Grid& grid, const TbwkDMPMemoView& text, CellOrigin origin) {
    const int typ = text.Frame().Typ;
    if (!typ)
        return;
    // Example: text at column 5 that is 3 cells wide covers columns 5 to 7. Its side rules go in
    // columns 4 and 8, and the top and bottom rules span 4 to 8, meeting the sides in '+'.
    const int left = origin.column + roundedCells(text.AbsLeft(), bw1CharX);
    const int top = origin.row + roundedCells(text.AbsTop(), bw1CharY);
    const int right = left + roundedCells(text.Width(), bw1CharX);
    const int bottom = top + roundedCells(text.Height(), bw1CharY);
    if (typ & ftTop)
        grid.HorizontalRule(top - 1, left - 1, right);
    if (typ & ftBottom)
        grid.HorizontalRule(bottom, left - 1, right);
    if (typ & ftLeft)
        grid.VerticalRule(left - 1, top - 1, bottom);
    if (typ & ftRight)
        grid.VerticalRule(right, top - 1, bottom);
}

} // namespace

TbwkDMPTextExportFilter::TbwkDMPTextExportFilter(QString fileName)
    : fileName_(std::move(fileName)) {}

void TbwkDMPTextExportFilter::Start(int) {
    text_.clear();
    pagesWritten_ = 0;
}

void TbwkDMPTextExportFilter::ExportPage(const TbwkExportedPage& exported) {
    const auto* page = dynamic_cast<const TbwkDMPPage*>(exported.Page);
    if (!page)
        throw bw::Exception(
            QStringLiteral("Page %1 is not a dot-matrix page: the text export writes only the "
                           "pages of dot-matrix reports")
                .arg(exported.Index + 1));
    const int columns = roundedCells(page->PaperWidth() * bw01cm, bw1CharX);
    const int rows = roundedCells(page->PaperHeight() * bw01cm, bw1CharY);
    // The grid is refused before it is allocated: any side of zero or less, or any size beyond the
    // limits. The cell product is computed in 64 bits.
    if (columns < 1 || rows < 1 || columns > kMaxSide || rows > kMaxSide ||
        qint64(columns) * rows > kMaxCells)
        throw bw::Exception(QStringLiteral("Page %1 has no grid of %2 × %3 character cells to "
                                           "export")
                                .arg(exported.Index + 1)
                                .arg(columns)
                                .arg(rows));
    Grid grid(columns, rows);
    // Objects are placed within the margins.
    const CellOrigin origin{roundedCells(page->LeftMargin * bw01cm, bw1CharX),
                            roundedCells(page->TopMargin * bw01cm, bw1CharY)};
    const QList<TbwkComponent*> objects = page->AllObjects();

    // Lines and frames first: text never stands under them, it stands inside its frame.
    for (const TbwkComponent* object : objects) {
        if (!object->Visible() || (object->Parent() && !object->Parent()->Visible()))
            continue;
        if (const auto* line = dynamic_cast<const TbwkDMPLineView*>(object)) {
            if (line->Diagonal)
                continue;
            const double left = line->AbsLeft(), top = line->AbsTop();
            // Lines sit in cell middles, so their position is floored to the cell they run
            // through. Rounding would move a line in the middle of cell 3, at 3.5 cells, into cell
            // 4.
            const int column = origin.column + cells(left, bw1CharX);
            const int row = origin.row + cells(top, bw1CharY);
            // A line wider than tall is horizontal. Its rule runs from the start cell to the cell
            // of its far end, both ends included.
            if (line->Width() > line->Height())
                grid.HorizontalRule(row, column,
                                    origin.column + cells(left + line->Width(), bw1CharX));
            else
                grid.VerticalRule(column, row, origin.row + cells(top + line->Height(), bw1CharY));
        } else if (const auto* text = dynamic_cast<const TbwkDMPMemoView*>(object)) {
            drawFrame(grid, *text, origin);
        }
    }
    for (const TbwkComponent* object : objects) {
        const auto* text = dynamic_cast<const TbwkDMPMemoView*>(object);
        if (!text || !text->Visible() || (text->Parent() && !text->Parent()->Visible()))
            continue;
        const int left = origin.column + roundedCells(text->AbsLeft(), bw1CharX);
        const int top = origin.row + roundedCells(text->AbsTop(), bw1CharY);
        const int width = std::max(0, roundedCells(text->Width(), bw1CharX));
        const int height = std::max(0, roundedCells(text->Height(), bw1CharY));
        const bool cut = text->TruncOutboundText();
        std::vector<std::u32string> lines;
        for (const QString& line : text->Memo) {
            const std::u32string chars = line.toStdU32String();
            if (text->WordWrap && width > 0)
                for (std::u32string& part : wrapped(chars, width))
                    lines.push_back(std::move(part));
            else
                lines.push_back(chars);
        }
        const int count = int(lines.size());
        int first = 0;
        // Rows count from the object's top. Bottom alignment puts the last line on the last row.
        // Centre alignment uses integer division: height 5 with 2 lines starts at row 1, and 5
        // lines in height 2 start at row -1.
        if (text->VAlign == vaBottom)
            first = height - count;
        else if (text->VAlign == vaCenter)
            first = (height - count) / 2;
        for (int i = 0; i < count; ++i) {
            const int row = first + i;
            // With cutting on, rows outside the object are dropped. With it off they are still
            // placed, and only the page edge stops them.
            if (cut && (row < 0 || row >= height))
                continue;
            const std::u32string& line = lines[size_t(i)];
            const int used = columnsOf(line);
            int column = 0;
            // haBlock starts at column 0, like haLeft. A line wider than the object gives a
            // negative start for right and centre alignment.
            if (text->HAlign == haRight)
                column = width - used;
            else if (text->HAlign == haCenter)
                column = (width - used) / 2;
            for (char32_t c : line) {
                const int w = columnsOf(c);
                // Cutting ends the line at the first character outside the object's columns, on
                // either side.
                if (cut && (column < 0 || column + w > width))
                    break;
                // A character refused while the column is still left of the object is skipped, so
                // the rest of the line can come onto the page. A refusal further right means the
                // page edge has been reached.
                if (!grid.Put(left + column, top + row, c) && column >= 0)
                    break;
                column += w;
            }
        }
    }
    if (pagesWritten_++ > 0)
        text_ += QLatin1Char('\f');
    text_ += grid.Text();
}

void TbwkDMPTextExportFilter::Finish() {
    const QByteArray bytes = text_.toUtf8();
    // Nothing is written before Finish; the whole text is encoded once and handed to the atomic
    // save.
    SaveFileAtomically(fileName_, [&](QIODevice& device) { device.write(bytes); });
}

} // namespace bw::report
