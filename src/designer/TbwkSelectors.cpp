/*
 * Provides popup pickers for a colour and a frame line style, and the colour table they share. A
 * selector is put into a new self-deleting popup frame below the control that opens it. A release
 * over a choice stores the value, raises OnSelected and hides the popup, which closes and frees
 * the frame together with the selector inside it. Hiding any popup starts a shared clock that
 * PopupJustClosed reads. The colour selector reads the process-wide table and adds colours picked
 * in the colour dialog through AddCustomColor.
 */
#include "designer/TbwkSelectors.h"

#include "platform/SystemColors.h"
#include "platform/UiServices.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace bw::designer {

using bw::platform::toQColor;

namespace {

// kFree marks a custom slot not yet filled. kTransparent equals the table's first entry and is
// drawn as a crossed white cell.
constexpr uint32_t kFree = 0xFF00000F;
constexpr uint32_t kTransparent = 0x1FFFFFFF;

// One clock serves all popups; it is started at each popup hide and is invalid until the first.
QElapsedTimer& popupClock() {
    static QElapsedTimer clock;
    return clock;
}

QColor systemColour(int index) {
    return toQColor(bw::platform::systemColor(index));
}

} // namespace

// ---- popup

TbwkPopupForm::TbwkPopupForm(QWidget* parent) : QFrame(parent, Qt::Popup) {
    // The frame is freed once closed. Since hideEvent closes it, any hide ends in deletion,
    // including Qt dismissing the popup on an outside click.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLayout(new QVBoxLayout);
    layout()->setContentsMargins(0, 0, 0, 0);
}

void TbwkPopupForm::hideEvent(QHideEvent* event) {
    popupClock().start();
    QFrame::hideEvent(event);
    close();
}

// This is false until some popup has been hidden, because the clock is invalid until then.
bool PopupJustClosed() {
    return popupClock().isValid() && popupClock().elapsed() < 100;
}

void TbwkCustomSelector::Popup(QWidget& control) {
    // Reads the opening control's "tag" property; it is 0 when the control has none or the value
    // is no number.
    Tag = control.property("tag").toInt();
    // The frame is the control's child, so it goes with the control. Adding this selector to the
    // frame's layout reparents it into the frame.
    popup_ = new TbwkPopupForm(&control);
    popup_->layout()->addWidget(this);
    popup_->adjustSize();
    popup_->move(control.mapToGlobal(QPoint(0, control.height() + 2)));
    popup_->show();
}

void TbwkCustomSelector::picked() {
    // OnSelected is raised before the hide, while the selector and its value still exist. Hiding
    // closes the frame, and its deletion takes the selector with it.
    if (OnSelected)
        OnSelected(*this);
    if (popup_)
        popup_->hide();
}

// ---- colour table

std::array<uint32_t, 48>& SelectorColors() {
    static std::array<uint32_t, 48> colors = {
        0x1FFFFFFF, 0x00FFFFFF, 0x00000000, 0x00000080, 0x00008000, 0x00008080, 0x00800000,
        0x00800080, 0x00808080, 0x00C0C0C0, 0x00808000, 0x000000FF, 0x0000FF00, 0x0000FFFF,
        0x00FF0000, 0x00FF00FF, 0x00CCCCCC, 0x00E4E4E4, 0x00FFFF00, 0x0000CCFF, 0x0000CC98,
        0x0098FFFF, 0x00FFCC00, 0x00FF98CC, 0x00D8D8D8, 0x00F0F0F0, 0x00FFFFDC, 0x00CAE4FF,
        0x00CCFFCC, 0x00CCFFFF, 0x00FFF4CC, 0x00CC98FF, 0xFF00000F, 0x0046DAFF, 0x009BEBFF,
        0x0000A47B, 0x00FDBD97, 0x00FED3BA, 0x006ACFFF, 0x00FFF4CC, kFree,      kFree,
        kFree,      kFree,      kFree,      kFree,      kFree,      kFree};
    return colors;
}

void AddCustomColor(uint32_t color) {
    auto& table = SelectorColors();
    if (std::find(table.begin(), table.end(), color) != table.end())
        return;
    // The first kFree at or after index 38 takes the colour.
    for (size_t i = 38; i < table.size(); ++i) {
        if (table[i] == kFree) {
            table[i] = color;
            return;
        }
    }
    // When the table is full, entries 41 to 47 move to 40 to 46, losing the one at 40, and the new
    // colour goes last. Duplicates were turned away above, so this path never stores a colour
    // twice.
    std::copy(table.begin() + 41, table.end(), table.begin() + 40);
    table[47] = color;
}

// ---- colour selector

TbwkColorSelector::TbwkColorSelector(uint32_t color, QWidget* parent)
    : TbwkCustomSelector(parent), color_(color) {
    // The fixed size fits the 8 by 6 grid of 18-pixel cells plus the button. Mouse tracking lets
    // the highlight follow moves even with no button held.
    setFixedSize(155, 143);
    setMouseTracking(true);
}

// Cells are 18 pixels wide and start at (5,5). Example: (41, 30) gives row 25 / 18 = 1 and column
// 36 / 18 = 2, so cell 10. From y 113 the row passes 5, and the point is the button unless it lies
// in the last 6 pixels; an x past the grid clamps to column 7.
int TbwkColorSelector::CellAt(QPoint point, int width) {
    const int row = (point.y() - 5) / 18;
    if (point.y() < 5 || point.x() < 5)
        return -1;
    if (row > 5)
        return point.x() < width - 6 ? 48 : -1;
    const int column = std::min((point.x() - 5) / 18, 7);
    return row * 8 + column;
}

void TbwkColorSelector::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(systemColour(bw::platform::colorBtnShadow));
    p.setBrush(systemColour(bw::platform::colorWindow));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const auto& table = SelectorColors();
    for (int i = 0; i < 48; ++i) {
        const int row = i / 8, column = i % 8;
        const QRect cell(QPoint(8 + 18 * column, 8 + 18 * row),
                         QPoint(19 + 18 * column, 19 + 18 * row));
        p.setPen(QColor(0x80, 0x80, 0x80));
        if (table[i] == kTransparent) {
            p.setBrush(Qt::white);
            p.drawRect(cell);
            p.drawLine(10, 10, 18, 18);
            p.drawLine(17, 10, 9, 18);
        } else {
            p.setBrush(toQColor(table[i]));
            p.drawRect(cell);
        }
    }
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(systemColour(bw::platform::colorBtnFace));
    p.drawRect(QRect(QPoint(8, 116), QPoint(width() - 10, height() - 10)));
    p.setPen(Qt::black);
    p.drawText(QRect(8, 118, width() - 17, height() - 127), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Other..."));
    // Highlight 48 frames the button. A cell highlight is a blue square with two light inner
    // rings.
    if (highlight_ == 48) {
        p.setPen(QColor(0x31, 0x6A, 0xC5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(5, 113), QPoint(width() - 7, height() - 7)));
    } else if (highlight_ >= 0) {
        const int row = highlight_ / 8, column = highlight_ % 8;
        QRect square(QPoint(5 + 18 * column, 5 + 18 * row),
                     QPoint(22 + 18 * column, 22 + 18 * row));
        p.setBrush(Qt::NoBrush);
        p.setPen(QColor(0x31, 0x6A, 0xC5));
        p.drawRect(square);
        p.setPen(QColor(0xE2, 0xE6, 0xE8));
        p.drawRect(square.adjusted(1, 1, -1, -1));
        p.drawRect(square.adjusted(2, 2, -2, -2));
    }
}

void TbwkColorSelector::mousePressEvent(QMouseEvent* event) {
    highlight_ = CellAt(event->position().toPoint(), width());
    update();
}

void TbwkColorSelector::mouseMoveEvent(QMouseEvent* event) {
    const int cell = CellAt(event->position().toPoint(), width());
    if (cell != highlight_) {
        highlight_ = cell;
        update();
    }
}

void TbwkColorSelector::mouseReleaseEvent(QMouseEvent* event) {
    const int cell = CellAt(event->position().toPoint(), width());
    // Releasing outside every cell and the button does nothing, and the popup stays open.
    if (cell < 0)
        return;
    if (cell == 48) {
        // The popup is shrunk to nothing while the colour dialog is up.
        if (PopupForm())
            PopupForm()->resize(0, 0);
        QColor chosen = toQColor(color_);
        // A cancelled dialog hides the popup without raising OnSelected, and color_ keeps its
        // value.
        if (!bw::platform::ui().askColor(QString(), chosen)) {
            if (PopupForm())
                PopupForm()->hide();
            return;
        }
        color_ = bw::platform::fromQColor(chosen);
        AddCustomColor(color_);
    } else {
        // The value is taken as stored, even a kTransparent or kFree entry.
        color_ = SelectorColors()[size_t(cell)];
    }
    update();
    picked();
}

// ---- line selector

TbwkLineSelector::TbwkLineSelector(int style, QWidget* parent)
    : TbwkCustomSelector(parent), style_(style) {
    setFixedSize(98, 106);
    setMouseTracking(true);
}

// Rows are 16 pixels high from y 5, clamped to the last row, 5. Example: y 40 gives 35 / 16 = 2,
// the dotted row; y 0 lies above the first row and uses 0 + 10 = 10, row 0.
int TbwkLineSelector::RowAt(int y) {
    int c = y - 5;
    if (c < 0)
        c = y + 10;
    return std::min(c / 16, 5);
}

void TbwkLineSelector::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), systemColour(bw::platform::colorWindow));
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                               Qt::DashDotLine, Qt::DashDotDotLine, Qt::SolidLine};
    for (int i = 0; i < 6; ++i) {
        const int y = 12 + 16 * i;
        QPen pen(Qt::black, 2, kStyles[i]);
        p.setPen(pen);
        if (i == 5) {
            p.drawLine(7, y - 2, width() - 8, y - 2);
            p.drawLine(7, y + 2, width() - 8, y + 2);
        } else {
            p.drawLine(7, y, width() - 8, y);
        }
    }
    if (highlight_ >= 0) {
        // The frame is 2 pixels wide while the button is held.
        p.setPen(QPen(systemColour(bw::platform::colorBtnShadow), pressed_ ? 2 : 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(
            QRect(QPoint(5, 5 + 16 * highlight_), QPoint(width() - 6, 20 + 16 * highlight_)));
    }
}

void TbwkLineSelector::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    highlight_ = RowAt(int(event->position().y()));
    update();
}

void TbwkLineSelector::mouseMoveEvent(QMouseEvent* event) {
    const int row = RowAt(int(event->position().y()));
    if (row != highlight_) {
        highlight_ = row;
        update();
    }
}

void TbwkLineSelector::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    // Any release picks a row, clamped to at most 5, and the pick is always reported.
    style_ = RowAt(int(event->position().y()));
    update();
    picked();
}

} // namespace bw::designer
