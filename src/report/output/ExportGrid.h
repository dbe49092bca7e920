#pragma once

#include <QRectF>
#include <QString>
#include <initializer_list>
#include <vector>

namespace bw::report {

class TbwkCustomMemoView;
struct TbwkExportedPage;

// A text object of a prepared page as the table exports see it: the memo and its box on the
// paper, in pixels at 96 per inch from the paper's corner.
struct TbwkGridText {
    const TbwkCustomMemoView* Memo = nullptr;
    QRectF Rect;
    // The text as the memo shows it, lines joined by "\n".
    QString Text;
};

// The visible text objects of an exported page in tree order, with their printed text and
// their place on the paper: those with text (not blanks alone), or all (the
// frames and fills of empty ones still matter to a spreadsheet).
enum class TbwkGridTexts { WithText, All };
std::vector<TbwkGridText> GridTextsOf(const TbwkExportedPage& page, TbwkGridTexts which);

// The positions of a grid's lines along one axis: the distinct edges of the objects, where
// edges closer than kTolerance count as one (a layout's "same" edge often differs by a hair).
class TbwkGridEdges {
public:
    static constexpr double kTolerance = 1.0;

    void Add(double position) { positions_.push_back(position); }
    // Sorts the positions and merges those within kTolerance of the first of a run.
    void Finish();
    int Count() const { return int(positions_.size()); }
    double At(int index) const { return positions_[size_t(index)]; }
    // The line a position that was added lies on (after Finish).
    int IndexOf(double position) const;

private:
    std::vector<double> positions_;
};

// An object placed on the grid: its first column and row and how many it spans (at least one
// each).
struct TbwkGridCell {
    int Object = 0; // index into the rectangles given to PlaceOnGrid
    int Column = 0, Row = 0;
    int ColumnSpan = 1, RowSpan = 1;
};

// The column edges (left and right) or the row edges (top and bottom) of the rectangles, and
// the extra positions given (the paper's edges, for a layout that keeps the margins).
TbwkGridEdges ColumnEdgesOf(const std::vector<QRectF>& rects,
                            std::initializer_list<double> extra = {});
TbwkGridEdges RowEdgesOf(const std::vector<QRectF>& rects,
                         std::initializer_list<double> extra = {});

// Places each rectangle on the grid of columns and rows, sorted by row, then column. Rectangles
// thinner than the tolerance on either axis are left out. A rectangle that would cover a cell
// an earlier one covers shrinks to its first cell; one whose first cell is taken is left out
// and its index goes to mergedInto's pair (taker, left out), so its text can join the taker's.
// Spreadsheets refuse overlapping merges, and a CSV line has one field per column.
struct TbwkGridPlacement {
    std::vector<TbwkGridCell> Cells;
    std::vector<std::pair<int, int>> Joined;
};
TbwkGridPlacement PlaceOnGrid(const std::vector<QRectF>& rects, const TbwkGridEdges& columns,
                              const TbwkGridEdges& rows);

} // namespace bw::report
