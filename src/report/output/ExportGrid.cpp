/*
 * Lays the text objects of an exported page out on a table grid for the table exports. GridTextsOf
 * collects the visible memos with their printed text and their box on the paper. ColumnEdgesOf and
 * RowEdgesOf gather box edges into TbwkGridEdges, whose Finish must run before IndexOf is used.
 * PlaceOnGrid then maps each box to its first cell and span, using an Occupancy table so that no
 * two placed boxes share a cell. It also reports boxes whose first cell was already taken, so
 * callers can join their text to the taker's.
 */
#include "report/output/ExportGrid.h"

#include "report/model/TbwkPage.h"
#include "report/pages/ExportFilter.h"
#include "report/views/TbwkMemoView.h"

#include <algorithm>
#include <unordered_map>

namespace bw::report {

std::vector<TbwkGridText> GridTextsOf(const TbwkExportedPage& page, TbwkGridTexts which) {
    Q_ASSERT(page.Page);
    std::vector<TbwkGridText> texts;
    // Boxes are offset by the page's margin corner, which puts them in paper coordinates.
    const QPointF origin = page.MarginCorner;
    // The objects the page draws, as it draws them.
    for (const TbwkComponent* object : page.Page->AllObjects()) {
        const auto* memo = dynamic_cast<const TbwkCustomMemoView*>(object);
        if (!memo || !memo->Visible())
            continue;
        QString text = memo->PrintedLines().join(QLatin1Char('\n'));
        // With All, memos whose text is only blanks are kept.
        if (which == TbwkGridTexts::WithText && text.trimmed().isEmpty())
            continue;
        texts.push_back({memo,
                         QRectF(origin + QPointF(memo->AbsLeft(), memo->AbsTop()),
                                QSizeF(memo->Width(), memo->Height())),
                         std::move(text)});
    }
    return texts;
}

void TbwkGridEdges::Finish() {
    // A position is kept only when it lies more than kTolerance past the last kept one, so a run
    // is measured from its first value. For example, 0, 0.4, 50, 50.8, 100 become 0, 50, 100,
    // while a value 1.5 past a kept line starts a new line even when it is within 1 of its
    // neighbour.
    std::sort(positions_.begin(), positions_.end());
    std::vector<double> merged;
    for (double position : positions_)
        if (merged.empty() || position - merged.back() > kTolerance)
            merged.push_back(position);
    positions_ = std::move(merged);
}

int TbwkGridEdges::IndexOf(double position) const {
    // Returns the last line at or before the position. A merged position lies just above its kept
    // line and maps to it, so 50.8 maps to the line at 50. Positions below the first line map to
    // 0.
    const auto after = std::upper_bound(positions_.begin(), positions_.end(), position);
    return std::max(0, int(after - positions_.begin()) - 1);
}

TbwkGridEdges ColumnEdgesOf(const std::vector<QRectF>& rects, std::initializer_list<double> extra) {
    TbwkGridEdges edges;
    for (double position : extra)
        edges.Add(position);
    for (const QRectF& r : rects) {
        edges.Add(r.left());
        edges.Add(r.right());
    }
    edges.Finish();
    return edges;
}

TbwkGridEdges RowEdgesOf(const std::vector<QRectF>& rects, std::initializer_list<double> extra) {
    TbwkGridEdges edges;
    for (double position : extra)
        edges.Add(position);
    for (const QRectF& r : rects) {
        edges.Add(r.top());
        edges.Add(r.bottom());
    }
    edges.Finish();
    return edges;
}

namespace {

// Which object covers each cell: a dense table for the usual page, a map for huge grids.
class Occupancy {
public:
    Occupancy(int columns, int rows) : columns_(columns) {
        // The dense table holds columns × rows entries, with -1 meaning free. Above kDenseCells
        // the map is used instead, keyed the same way by row * columns + column.
        if (qint64(columns) * rows <= kDenseCells)
            dense_.assign(size_t(columns) * size_t(rows), -1);
    }

    int At(int column, int row) const {
        const qint64 key = qint64(row) * columns_ + column;
        if (!dense_.empty())
            return dense_[size_t(key)];
        const auto found = sparse_.find(key);
        return found == sparse_.end() ? -1 : found->second;
    }

    void Set(int column, int row, int object) {
        const qint64 key = qint64(row) * columns_ + column;
        if (!dense_.empty())
            dense_[size_t(key)] = object;
        else
            sparse_[key] = object;
    }

private:
    static constexpr qint64 kDenseCells = 4'000'000;
    int columns_;
    std::vector<int> dense_;
    std::unordered_map<qint64, int> sparse_;
};

} // namespace

TbwkGridPlacement PlaceOnGrid(const std::vector<QRectF>& rects, const TbwkGridEdges& columns,
                              const TbwkGridEdges& rows) {
    TbwkGridPlacement placement;
    std::vector<TbwkGridCell> cells;
    cells.reserve(rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        const QRectF& r = rects[i];
        TbwkGridCell cell;
        cell.Object = int(i);
        cell.Column = columns.IndexOf(r.left());
        cell.Row = rows.IndexOf(r.top());
        cell.ColumnSpan = columns.IndexOf(r.right()) - cell.Column;
        cell.RowSpan = rows.IndexOf(r.bottom()) - cell.Row;
        if (cell.ColumnSpan < 1 || cell.RowSpan < 1)
            continue; // thinner than the tolerance: no cell of its own
        cells.push_back(cell);
    }
    // Reading order; objects at the same cell keep their tree order.
    std::stable_sort(cells.begin(), cells.end(), [](const TbwkGridCell& a, const TbwkGridCell& b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
    });
    // The table is given at least one column and one row, so it is never sized zero.
    Occupancy taken(std::max(1, columns.Count()), std::max(1, rows.Count()));
    for (TbwkGridCell& cell : cells) {
        // A box whose first cell is taken gets no cell and is recorded in Joined as the pair
        // (taker, object), both indices into rects.
        const int taker = taken.At(cell.Column, cell.Row);
        if (taker >= 0) {
            placement.Joined.emplace_back(taker, cell.Object);
            continue;
        }
        bool free = true;
        for (int row = cell.Row; free && row < cell.Row + cell.RowSpan; ++row)
            for (int column = cell.Column; free && column < cell.Column + cell.ColumnSpan; ++column)
                free = taken.At(column, row) < 0;
        // A box that overlaps an earlier one somewhere past its first cell keeps only that first
        // cell, which was just found free.
        if (!free)
            cell.ColumnSpan = cell.RowSpan = 1;
        for (int row = cell.Row; row < cell.Row + cell.RowSpan; ++row)
            for (int column = cell.Column; column < cell.Column + cell.ColumnSpan; ++column)
                taken.Set(column, row, cell.Object);
        placement.Cells.push_back(cell);
    }
    return placement;
}

} // namespace bw::report
