/*
 * Keeps a range and a page for each axis itself and drives the standard scroll bars from them, so
 * each bar's maximum is range minus page. Positions live in the scroll bars. When one moves, Qt
 * calls scrollContentsBy, which shifts the painted pixels and passes the position change to the
 * HorzScrolled or VertScrolled hook of a subclass.
 */
#include "preview/TbwkScrollWin.h"

#include <QScrollBar>
#include <algorithm>

namespace bw::preview {

TbwkScrollWin::TbwkScrollWin(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    SetSmallChange(1);
    SetLargeChange(10);
}

int TbwkScrollWin::HorzPosition() const {
    return horizontalScrollBar()->value();
}

int TbwkScrollWin::VertPosition() const {
    return verticalScrollBar()->value();
}

void TbwkScrollWin::SetHorzPosition(int position) {
    // The bar clamps to 0..range - page and does nothing when the value stays.
    horizontalScrollBar()->setValue(position);
}

void TbwkScrollWin::SetVertPosition(int position) {
    verticalScrollBar()->setValue(position);
}

void TbwkScrollWin::SetHorzRange(int range) {
    horz_.range = std::max(0, range);
    applyRange(Qt::Horizontal);
}

void TbwkScrollWin::SetVertRange(int range) {
    vert_.range = std::max(0, range);
    applyRange(Qt::Vertical);
}

void TbwkScrollWin::SetHorzPage(int page) {
    horz_.page = std::max(0, page);
    applyRange(Qt::Horizontal);
}

void TbwkScrollWin::SetVertPage(int page) {
    vert_.page = std::max(0, page);
    applyRange(Qt::Vertical);
}

void TbwkScrollWin::SetSmallChange(int step) {
    smallChange_ = step;
    horizontalScrollBar()->setSingleStep(step);
    verticalScrollBar()->setSingleStep(step);
}

void TbwkScrollWin::SetLargeChange(int step) {
    largeChange_ = step;
    horizontalScrollBar()->setPageStep(step);
    verticalScrollBar()->setPageStep(step);
}

int TbwkScrollWin::ClientWidth() const {
    return viewport()->width();
}

int TbwkScrollWin::ClientHeight() const {
    return viewport()->height();
}

void TbwkScrollWin::applyRange(Qt::Orientation orientation) {
    const Axis& axis = orientation == Qt::Horizontal ? horz_ : vert_;
    QScrollBar* bar = orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    // A range of 1000 with a page of 300 gives a bar from 0 to 700, while a range of 200 under the
    // same page gives 0 to 0. setRange clamps the current value into the new bounds.
    bar->setRange(0, std::max(0, axis.range - axis.page));
}

void TbwkScrollWin::scrollContentsBy(int dx, int dy) {
    // Qt passes the change of the contents' offset: the opposite of the position's change.
    viewport()->scroll(dx, dy);
    // A move from position 10 to 25 arrives as dy = -15 and calls VertScrolled(15); an axis that
    // did not move calls no hook.
    if (dx)
        HorzScrolled(-dx);
    if (dy)
        VertScrolled(-dy);
}

} // namespace bw::preview
