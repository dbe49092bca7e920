#pragma once

#include <QRect>
#include <QSize>
#include <vector>

namespace bw::preview {

// One laid-out page, in workspace pixels at the workspace's zoom.
struct TbwkPageItem {
    int Width = 0;
    int Height = 0;
    int OffsetX = 0; // left edge in workspace coordinates
    int OffsetY = 0; // top edge in workspace coordinates
};

// The geometry of the pages a workspace shows: pages in rows, as many per row as the width
// allows (one at the usual zooms, several for thumbnails), each row centred, 10 pixels between
// pages and around them. (Not the page-range text of printing, which is report::TbwkPageList.)
class TbwkPageList {
public:
    // The A4 paper size in report pixels, which an empty list shows as the default page.
    static constexpr int kDefaultWidth = 794, kDefaultHeight = 1123;
    static constexpr int kGap = 10;

    int Count() const { return int(items_.size()); }
    const TbwkPageItem& Item(int index) const { return items_[size_t(index)]; }
    void Clear();
    // Appends a page of that size in report pixels, scaled by zoom and rounded.
    void AddPage(int width, int height, double zoom);
    // Lays the pages out in rows no wider than clientWidth (a row always takes one page).
    void CalcBounds(int clientWidth);
    // The page whose top is the last at or above y: with x = 0 a page counts once its top is
    // within a fifth of its height below y (the page scrolling into view); with x != 0 the pages
    // around it are tested for containing (x, y). -1 when none.
    int FindPage(int y, int x = 0) const;
    // The page's rectangle (mirrored within clientWidth for right-to-left); an A4 default at
    // the zoom for an index out of range.
    QRect GetPageBounds(int index, int clientWidth, bool rightToLeft, double zoom) const;
    // (widest row, bottom of the last page); (0, 0) when empty.
    QSize GetMaxBounds() const;
    int MaxWidth() const { return maxWidth_; }

private:
    std::vector<TbwkPageItem> items_;
    int maxWidth_ = 0;
};

} // namespace bw::preview
