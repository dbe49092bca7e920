/*
 * Lays out preview pages in centred rows and answers position queries. AddPage records the zoomed
 * sizes. CalcBounds must run after the pages are added and after every width change, because it
 * sets the offsets that FindPage, GetPageBounds and GetMaxBounds read. FindPage's binary search
 * relies on OffsetY never decreasing along the list, which the row layout gives.
 */
#include "preview/TbwkPageList.h"

#include "core/Numbers.h"

#include <algorithm>

namespace bw::preview {

namespace {

int rounded(double value) {
    return int(bw::numbers::roundHalfEven(value));
}

} // namespace

void TbwkPageList::Clear() {
    items_.clear();
    maxWidth_ = 0;
}

void TbwkPageList::AddPage(int width, int height, double zoom) {
    TbwkPageItem item;
    item.Width = rounded(width * zoom);
    item.Height = rounded(height * zoom);
    items_.push_back(item);
}

// Rows fill left to right. A page that would pass clientWidth starts a new row, unless it is the
// row's first page.
void TbwkPageList::CalcBounds(int clientWidth) {
    maxWidth_ = 0;
    int y = kGap;
    size_t i = 0;
    while (i < items_.size()) {
        const size_t rowStart = i;
        int x = 0, rowHeight = 0;
        for (; i < items_.size(); ++i) {
            TbwkPageItem& item = items_[i];
            if (i > rowStart && x + item.Width > clientWidth)
                break;
            item.OffsetX = x;
            item.OffsetY = y;
            rowHeight = std::max(rowHeight, item.Height);
            // x ends one gap past the row's last page, so the row's width is x - kGap.
            x += item.Width + kGap;
        }
        maxWidth_ = std::max(maxWidth_, x);
        // For a client 800 wide and one page 600 wide, x is 610 and the shift is (800 - 610 + 10)
        // / 2 + 10 = 110, so the page spans 110..710. A row wider than the client shifts by the
        // gap alone.
        const int shift = std::max((clientWidth - x + kGap) / 2, 0) + kGap;
        for (size_t j = rowStart; j < i; ++j)
            items_[j].OffsetX += shift;
        y += rowHeight + kGap;
    }
}

int TbwkPageList::FindPage(int y, int x) const {
    int low = 0, high = Count() - 1, found = -1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const TbwkPageItem& item = items_[size_t(middle)];
        // With x 0, a page 500 high already counts once its top is within 100 pixels below y.
        const int add = x == 0 ? rounded(item.Height / 5.0) : 0;
        if (item.OffsetY <= y + add) {
            found = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    if (x == 0)
        return found;
    // Only pages within 20 indexes of the y match are tested for containing the point; a miss
    // returns the y match.
    const int last = std::min(Count() - 1, found + 20);
    for (int i = std::max(0, found - 20); i <= last; ++i) {
        const TbwkPageItem& item = items_[size_t(i)];
        if (x >= item.OffsetX && x < item.OffsetX + item.Width && y >= item.OffsetY &&
            y < item.OffsetY + item.Height)
            return i;
    }
    return found;
}

QRect TbwkPageList::GetPageBounds(int index, int clientWidth, bool rightToLeft, double zoom) const {
    if (index < 0 || index >= Count()) {
        const double width = kDefaultWidth * zoom;
        const int left = clientWidth >= width ? rounded((clientWidth - width) / 2) : kGap;
        const int top = rounded(kGap * zoom);
        return QRect(left, top, rounded(width), rounded(kDefaultHeight * zoom));
    }
    const TbwkPageItem& item = items_[size_t(index)];
    // Right-to-left mirrors the left edge: client 800, width 600 and offset 110 give 90.
    const int left = rightToLeft ? clientWidth - item.Width - item.OffsetX : item.OffsetX;
    return QRect(left, item.OffsetY, item.Width, item.Height);
}

QSize TbwkPageList::GetMaxBounds() const {
    if (items_.empty())
        return {0, 0};
    const TbwkPageItem& last = items_.back();
    return {maxWidth_, last.OffsetY + last.Height};
}

} // namespace bw::preview
