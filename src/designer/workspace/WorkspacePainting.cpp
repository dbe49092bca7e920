// Painting of the designer workspace: grid, page background, objects, band captions, the marks
// of selected objects and the insertion shapes, and the two images a drag is painted from.
#include "designer/workspace/TbwkDesignerWorkspace.h"

#include "core/Numbers.h"
#include "designer/DesignerCaptions.h"
#include "designer/workspace/WorkspaceHitTest.h"
#include "platform/Canvas.h"
#include "platform/Fonts.h"
#include "platform/SystemColors.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkPage.h"
#include "report/views/PageDrawing.h"
#include "report/views/TbwkView.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>
#include <cmath>

namespace bw::designer {

using namespace bw::report;
using bw::platform::toQColor;

namespace {

QColor bgr(uint32_t value) {
    return toQColor(value);
}

// True for a report component with any of the four print or preview handlers set, or for a band
// with OnAfterCalcHeight; paintObject marks such objects in red.
bool hasEvents(const TbwkComponent* object) {
    const auto* rc = dynamic_cast<const TbwkReportComponent*>(object);
    if (!rc)
        return false;
    if (!rc->OnBeforePrint.isEmpty() || !rc->OnAfterPrint.isEmpty() || !rc->OnAfterData.isEmpty() ||
        !rc->OnPreviewClick.isEmpty())
        return true;
    const auto* band = dynamic_cast<const TbwkBand*>(object);
    return band && !band->OnAfterCalcHeight.isEmpty();
}

// Whether object or one of its parents is in the set.
bool within(const TbwkComponent* object, const QSet<const TbwkComponent*>& set) {
    // The walk starts at object itself, so a selected object and all its descendants count as
    // within.
    for (const TbwkComponent* c = object; c; c = c->Parent()) {
        if (set.contains(c))
            return true;
    }
    return false;
}

int markSize(double zoom) {
    // E.g. zoom 0.5 gives 3 pixels, zoom 1.0 gives 5 and zoom 2.0 gives 7.
    return zoom < 0.7 ? 3 : zoom <= 1.7 ? 5 : 7;
}

} // namespace

void TbwkDesignerWorkspace::paintEvent(QPaintEvent* event) {
    QElapsedTimer timer;
    timer.start();
    QPainter painter(this);
    const QRect area = event->rect();
    // During a rigid drag the frame is composed from cached images: the still image for the dirty
    // area, then the moving image offset by the accumulated move times zoom_ and clipped to that
    // area.
    if (dragLayers_) {
        painter.drawImage(area.topLeft(), dragLayers_->still, area);
        const QPoint shift(qRound(dragLayers_->moved.x() * zoom_),
                           qRound(dragLayers_->moved.y() * zoom_));
        painter.setClipRect(area);
        painter.drawImage(shift, dragLayers_->moving);
        painter.setClipping(false);
        PaintOverlay(painter);
    } else {
        paintScene(painter, area, nullptr, true);
    }
    // paintCount_ and lastPaintNs_ record every paint with its duration, for either path.
    ++paintCount_;
    lastPaintNs_ = timer.nsecsElapsed();
}

void TbwkDesignerWorkspace::paintScene(QPainter& painter, const QRect& area,
                                       const QList<TbwkComponent*>* leaveOut, bool marks) {
    // The background and grid are painted even when disabled or without a page.
    painter.fillRect(area, color_);
    if (showGrid_)
        paintGrid(painter, area);
    if (disabled_ || !page_)
        return;
    bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Screen);
    if (auto* reportPage = dynamic_cast<TbwkReportPage*>(page_)) {
        // The page background is shifted up and left by the margins, scaled by zoom_.
        DrawPageBackground(canvas, *reportPage, zoom_, zoom_, -margins_.left() * zoom_,
                           -margins_.top() * zoom_, TbwkPageOutput::Screen);
    }
    PaintPageDecorations(painter);
    QSet<const TbwkComponent*> skipped;
    // Objects in leaveOut and all their descendants are skipped, which is how the still drag image
    // omits the selection.
    if (leaveOut) {
        for (const TbwkComponent* c : *leaveOut)
            skipped.insert(c);
    }
    const double caption = captionHeight_ * zoom_;
    for (TbwkComponent* object : objects_) {
        if (!skipped.isEmpty() && within(object, skipped))
            continue;
        // Objects whose padded screen box misses the dirty area are not drawn; a band's box also
        // reaches up and left by the caption size, where its caption strip lies.
        QRect box = toScreen(PageRectOf(object)).adjusted(-4, -4, 5, 5);
        if (dynamic_cast<TbwkBand*>(object))
            box.adjust(-qRound(caption), -qRound(caption), 0, 0);
        if (!box.intersects(area))
            continue;
        if (auto* band = dynamic_cast<TbwkBand*>(object)) {
            paintBand(painter, band);
            continue;
        }
        // Report components draw their own content first and the designer decorations go on top.
        if (auto* rc = dynamic_cast<TbwkReportComponent*>(object))
            rc->Draw(canvas, zoom_, zoom_, 0, 0);
        paintObject(painter, object);
    }
    // With marks false, as for the drag images, selection marks and insertion shapes are left out.
    if (marks) {
        paintSelectionMarks(painter);
        paintInsertion(painter);
    }
    PaintOverlay(painter);
}

void TbwkDesignerWorkspace::paintGrid(QPainter& painter, const QRect& area) {
    switch (gridType_) {
    case TbwkGridType::Centimetres:
    case TbwkGridType::Inches: {
        const bool cm = gridType_ == TbwkGridType::Centimetres;
        // One line per step of bw01cm or bw01in scaled by zoom_; every tenth line is darker, and
        // on a centimetre grid only every fifth is drawn, e.g. 0 dark, 5 light, 10 dark, with 1 to
        // 4 skipped.
        const double step = (cm ? bw::numbers::bw01cm : bw::numbers::bw01in) * zoom_;
        const QColor dark = lcdGrid_ ? QColor(0xE2, 0xE2, 0xE2) : QColor(0xE8, 0xE8, 0xE8);
        const QColor light = lcdGrid_ ? QColor(0xF2, 0xF2, 0xF2) : QColor(0xF8, 0xF8, 0xF8);
        const auto drawLines = [&](bool vertical) {
            const int extent = vertical ? width() : height();
            const int from = vertical ? area.left() : area.top();
            const int to = vertical ? area.right() : area.bottom();
            // Starts one step before the first visible index and stops past the dirty area or the
            // widget's extent.
            for (int i = std::max(0, int(from / step) - 1);; ++i) {
                const int pos = qRound(i * step);
                if (pos > to || pos > extent)
                    break;
                if (pos < from)
                    continue;
                const bool tenth = i % 10 == 0;
                if (cm && !tenth && i % 5 != 0)
                    continue;
                painter.setPen(tenth ? dark : light);
                if (vertical)
                    painter.drawLine(pos, area.top(), pos, area.bottom());
                else
                    painter.drawLine(area.left(), pos, area.right(), pos);
            }
        };
        drawLines(true);
        drawLines(false);
        break;
    }
    case TbwkGridType::Pixels:
    case TbwkGridType::Dialog:
    case TbwkGridType::Characters: {
        const double sx = gridX_ * zoom_, sy = gridY_ * zoom_;
        // Dots are skipped when they would lie 2 pixels apart or less on screen, and all are drawn
        // in one call.
        if (sx <= 2 || sy <= 2)
            break;
        painter.setPen(gridType_ == TbwkGridType::Dialog ? QColor(Qt::black)
                                                         : QColor(0x80, 0x80, 0x80));
        QVector<QPoint> dots;
        for (int j = std::max(0, int(area.top() / sy)); j * sy <= area.bottom() + 1; ++j) {
            const int y = qRound(j * sy);
            for (int i = std::max(0, int(area.left() / sx)); i * sx <= area.right() + 1; ++i)
                dots.append(QPoint(qRound(i * sx), y));
        }
        painter.drawPoints(dots.constData(), int(dots.size()));
        break;
    }
    case TbwkGridType::None:
        break;
    }
}

void TbwkDesignerWorkspace::paintBand(QPainter& painter, TbwkBand* band) {
    const QRect box = toScreen(PageRectOf(band));
    // The caption strip lies above a horizontal band or left of a vertical one; with a caption
    // height of 0 no strip is painted.
    const int caption = qRound(captionHeight_ * zoom_);
    const QRect stripBox = band->Vertical
                               ? QRect(box.left() - caption, box.top(), caption, box.height())
                               : QRect(box.left(), box.top() - caption, box.width(), caption);
    QRect strip = stripBox;
    const auto* dataBand = dynamic_cast<TbwkDataBand*>(band);
    if (caption > 0) {
        const QColor fill = dataBand ? (band->Vertical ? bgr(0xEEBB00) : bgr(0x30A7E0))
                                     : bgr(bw::platform::systemColor(bw::platform::colorBtnFace));
        painter.fillRect(strip, fill);
        // The font is 8 points at 96 dpi scaled by zoom_, passed as a negative pixel height; e.g.
        // zoom 1 gives 8 * 96 / 72 = 10.67, so -11.
        QFont font = bw::platform::fontFromHeight(QStringLiteral("Tahoma"),
                                                  -int(std::lround(8 * 96.0 / 72 * zoom_)));
        painter.save();
        painter.setClipRect(strip);
        // A vertical band's caption is turned -90 degrees about the strip's bottom-left so text
        // runs upward; the strip is then redefined in the turned coordinates with its sides
        // swapped.
        if (band->Vertical) {
            painter.translate(strip.left(), strip.bottom());
            painter.rotate(-90);
            strip = QRect(0, 0, strip.height(), strip.width());
        }
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QString type = BandTypeName(*band);
        const QRect textBox = strip.adjusted(2, 0, -2, 0);
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, type);
        // The band name follows the bold type name in regular weight, offset by the type name's
        // width.
        const int typeWidth = painter.fontMetrics().horizontalAdvance(type);
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(textBox.adjusted(typeWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral(": ") + band->Name());
        QString right;
        // The right-hand text is a data band's dataset name, else its row count when above 0, or a
        // group header's condition.
        if (dataBand) {
            if (TbwkDataSet* source = dataBand->DataSet())
                right = source->UserName();
            else if (dataBand->RowCount() > 0)
                right = QString::number(dataBand->RowCount());
        } else if (auto* group = dynamic_cast<TbwkGroupHeader*>(band)) {
            right = group->Condition;
        }
        if (!right.isEmpty())
            painter.drawText(textBox, Qt::AlignRight | Qt::AlignVCenter, right);
        painter.restore();
    }
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    if (caption > 0)
        painter.drawRect(stripBox.adjusted(0, 0, -1, -1));
    if (dataBand && dataBand->Columns > 1) {
        QPen dotted(Qt::black);
        dotted.setStyle(Qt::DotLine);
        painter.setPen(dotted);
        const double width = dataBand->ColumnWidth * zoom_;
        const double gap = dataBand->ColumnGap * zoom_;
        // With more than one column each column is outlined dotted, starting i times (width + gap)
        // from the band's left.
        for (int i = 0; i < dataBand->Columns; ++i) {
            const int left = box.left() + qRound(i * (width + gap));
            painter.drawRect(
                QRect(left, box.top(), qRound(width), box.height()).adjusted(0, 0, -1, -1));
        }
    }
    paintObject(painter, band);
}

void TbwkDesignerWorkspace::paintObject(QPainter& painter, TbwkComponent* object) {
    const QRect box = toScreen(PageRectOf(object));
    const auto* view = dynamic_cast<const TbwkView*>(object);
    // Corner marks show where a view without a full frame lies.
    if (view && showEdges_ && !(page_->classInfo()->Flags & kClassDataPage) &&
        (view->Frame().Typ & 15) != 15 && box.width() > 0 && box.height() > 0 &&
        !IsDiagonalLine(view)) {
        const int s = std::max(3, qRound(3 * zoom_));
        painter.setPen(Qt::black);
        const int l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
        painter.drawLine(l, t, l + s, t), painter.drawLine(l, t, l, t + s);
        painter.drawLine(r, t, r - s, t), painter.drawLine(r, t, r, t + s);
        painter.drawLine(l, b, l + s, b), painter.drawLine(l, b, l, b - s);
        painter.drawLine(r, b, r - s, b), painter.drawLine(r, b, r, b - s);
    }
    if (hasEvents(object)) {
        painter.setPen(Qt::red);
        int y = box.top() + 1;
        // Objects with event handlers get a small red staircase of 7, 5, 3 and 1 pixel lines at
        // their top-left.
        for (int length : {7, 5, 3, 1}) {
            painter.drawLine(box.left() + 1, y, box.left() + length, y);
            ++y;
        }
    }
    if (object->IsAncestorObject()) {
        // An inherited object gets an 8-pixel icon at its top-right corner.
        const QRect icon(box.right() - 8, box.top() + 1, 8, 8);
        painter.fillRect(icon, QColor(0x40, 0x40, 0xA0));
        painter.setPen(Qt::white);
        painter.drawLine(icon.left() + 2, icon.bottom() - 1, icon.center().x(), icon.top() + 1);
        painter.drawLine(icon.center().x(), icon.top() + 1, icon.right() - 1, icon.bottom() - 1);
    }
}

void TbwkDesignerWorkspace::paintSelectionMarks(QPainter& painter) {
    // No marks while the page is selected or during a move drag, when the moving image is shown
    // instead.
    if (PageSelected() || (mode_ == TbwkWorkspaceMode::Move && mouseDown_))
        return;
    const int s = markSize(zoom_);
    const bool single = selection_.size() == 1;
    // The object farthest down and right carries the group-sizing handle.
    const TbwkComponent* corner = GroupCornerObject(selection_);
    painter.save();
    // XOR keeps marks visible on any background; only the group-sizing corner is filled solid,
    // with normal compositing restored around it.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const auto mark = [&](QPointF pagePoint, QColor color) {
        const QPoint p(qRound(pagePoint.x() * zoom_), qRound(pagePoint.y() * zoom_));
        painter.fillRect(QRect(p.x() - s / 2, p.y() - s / 2, s, s), color);
    };
    for (const TbwkComponent* c : selection_) {
        const QRectF r = PageRectOf(c);
        // A diagonal line is marked only at its two ends.
        if (IsDiagonalLine(c)) {
            mark(r.topLeft(), Qt::white);
            mark(r.bottomRight(), Qt::white);
            continue;
        }
        const QRectF n = r.normalized();
        const bool groupCorner = !single && c == corner;
        mark(n.topLeft(), Qt::white);
        mark(n.topRight(), Qt::white);
        mark(n.bottomLeft(), Qt::white);
        if (groupCorner) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            mark(n.bottomRight(), bgr(0x808000));
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        } else {
            mark(n.bottomRight(), Qt::white);
        }
        // A single selection also gets the four edge-midpoint handles that hover can grab.
        if (single) {
            for (auto h : {TbwkSizeHandle::Right, TbwkSizeHandle::Left, TbwkSizeHandle::Top,
                           TbwkSizeHandle::Bottom})
                mark(HandlePoint(n, h), Qt::white);
        }
    }
    painter.restore();
}

void TbwkDesignerWorkspace::paintInsertion(QPainter& painter) {
    QPen dotted(QColor(0xC0, 0xC0, 0xC0));
    dotted.setStyle(Qt::DotLine);
    if (mode_ == TbwkWorkspaceMode::RubberBand && mouseDown_ && !rubberBand_.isNull()) {
        painter.save();
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rubberBand_.normalized());
        painter.restore();
    }
    // After insertRect_ is reset to QRectF(), no insertion shape is drawn.
    if (insertRect_.isNull() && insertRect_.topLeft().isNull())
        return;
    if (mode_ == TbwkWorkspaceMode::InsertObject) {
        painter.save();
        dotted.setColor(Qt::black);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(toScreen(insertRect_));
        painter.restore();
    } else if (mode_ == TbwkWorkspaceMode::InsertLine) {
        painter.save();
        painter.setPen(Qt::black);
        const auto cross = [&](QPointF p) {
            const QPoint s(qRound(p.x() * zoom_), qRound(p.y() * zoom_));
            painter.drawLine(s.x() - 4, s.y(), s.x() + 4, s.y());
            painter.drawLine(s.x(), s.y() - 4, s.x(), s.y() + 4);
        };
        cross(insertRect_.topLeft());
        // While dragging a line, its end gets a cross and is joined to the start.
        if (mouseDown_) {
            cross(insertRect_.bottomRight());
            painter.drawLine(QPointF(insertRect_.topLeft() * zoom_),
                             QPointF(insertRect_.bottomRight() * zoom_));
        }
        painter.restore();
    }
}

QRect TbwkDesignerWorkspace::selectionScreenRect() const {
    if (PageSelected())
        return {};
    const int caption = qRound(captionHeight_ * zoom_);
    QRect r = toScreen(SelectionRect());
    // Padded by 8 pixels, plus the caption size up and left, to cover marks and band captions;
    // empty while the page is selected.
    return r.adjusted(-8 - caption, -8 - caption, 8, 8);
}

void TbwkDesignerWorkspace::makeDragLayers() {
    auto layers = std::make_unique<DragLayers>();
    // The still image is the scene without the selection or its descendants and without marks; it
    // covers the whole widget.
    layers->still = QImage(size(), QImage::Format_RGB32);
    {
        QPainter p(&layers->still);
        paintScene(p, rect(), &selection_, false);
    }
    // The moving image is transparent except for the selected objects and their descendants, so
    // paintEvent can shift it over the still image.
    layers->moving = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    layers->moving.fill(Qt::transparent);
    {
        QPainter p(&layers->moving);
        bw::platform::Canvas canvas(p, bw::platform::CanvasTarget::Screen);
        QSet<const TbwkComponent*> moving;
        for (const TbwkComponent* c : selection_)
            moving.insert(c);
        for (TbwkComponent* object : objects_) {
            if (!within(object, moving))
                continue;
            if (auto* band = dynamic_cast<TbwkBand*>(object)) {
                paintBand(p, band);
                continue;
            }
            if (auto* rc = dynamic_cast<TbwkReportComponent*>(object))
                rc->Draw(canvas, zoom_, zoom_, 0, 0);
            paintObject(p, object);
        }
    }
    dragLayers_ = std::move(layers);
}

} // namespace bw::designer
