/*
 * Paints a two-column property grid over a flat list of rows and keeps one QLineEdit, plus an
 * optional tool button, positioned over the current row's value cell. rebuildRows flattens the
 * property list depth first, descending only into expanded items, and all geometry then maps row
 * index i to y = i * rowHeight_ minus the scroll value. Edits reach the row's editor through
 * ApplyText or RunEdit, whether they come from the field, the button, the drop-down list, or mouse
 * and key events. On success they go through changed to OnModified and a repaint. split_ divides
 * the name and value columns and stays -1 until the viewport first has a width, when it becomes
 * half that width.
 */
#include "designer/inspector/TbwkInspectorGrid.h"

#include "core/Error.h"
#include "designer/TbwkSelectors.h"
#include "designer/inspector/PropertyEditors.h"
#include "designer/inspector/TbwkEventEditor.h"
#include "designer/inspector/TbwkPropertyList.h"
#include "platform/EntryPoint.h"
#include "platform/SystemColors.h"
#include "platform/UiServices.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <utility>

namespace bw::designer {

namespace {

// Width of the "..." or drop-down button at the right end of the current row; the text field gets
// the space between the split and the button.
constexpr int kButtonWidth = 15;

QColor buttonFace() {
    return platform::toQColor(platform::systemColor(platform::colorBtnFace));
}

// Extra indent on screens above 96 pixels per inch.
int dpiExtra(const QWidget& w) {
    return w.logicalDpiX() > 96 ? 2 : 0;
}

// Top-level properties with one of these names are drawn in bold by paintEvent.
bool boldName(const QString& name) {
    for (const char* bold : {"Name", "Width", "Height", "Left", "Top"})
        if (name == QLatin1String(bold))
            return true;
    return false;
}

// Draws the entries of the drop-down list through the editor.
class OwnerDrawnEntries : public QStyledItemDelegate {
public:
    // height is the grid's row height, returned by sizeHint so owner-drawn entries are as tall as
    // grid rows; the editor is held by reference, so the list must not outlive it, and SetList and
    // the destructor close the drop-down.
    OwnerDrawnEntries(TbwkPropertyEditor& editor, int height, QObject* parent)
        : QStyledItemDelegate(parent), editor_(editor), height_(height) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        // Pen and background follow the selection state so DrawListItem draws with the matching
        // colours; save and restore keep them from leaking to the next entry.
        const bool selected = option.state & QStyle::State_Selected;
        painter->setBackground(selected ? option.palette.highlight() : option.palette.base());
        painter->setPen(selected ? option.palette.highlightedText().color()
                                 : option.palette.text().color());
        editor_.DrawListItem(*painter, option.rect, index.data().toString());
        painter->restore();
    }
    // Only the height matters; a width of 0 leaves the width to the list.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(0, height_);
    }

private:
    TbwkPropertyEditor& editor_;
    int height_;
};

} // namespace

TbwkInspectorGrid::TbwkInspectorGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    // Row height is the font height plus 3 pixels, so a 13-pixel font gives 16-pixel rows;
    // rebuildRows passes it on to each editor.
    rowHeight_ = fontMetrics().height() + 3;
    // Tracking delivers moves without a pressed button, which mouseMoveEvent needs for the split
    // cursor and the hints for clipped text.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_ = new QLineEdit(viewport());
    edit_->setFrame(false);
    edit_->hide();
    // The field's keys and clicks go through eventFilter for row navigation, Enter and
    // double-click editing.
    edit_->installEventFilter(this);
    button_ = new QToolButton(viewport());
    button_->hide();
    // One button serves both kinds of row: a Dialog editor runs its Edit, any other opens the
    // value list.
    connect(button_, &QToolButton::clicked, this, [this] {
        TbwkPropertyEditor* editor = CurrentEditor();
        if (!editor)
            return;
        if (editor->Attributes() & TbwkPropertyAttribute::Dialog)
            RunEdit();
        else
            DropDown();
    });
    // The field is a viewport child placed at absolute coordinates, so it has to move whenever the
    // rows scroll.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        placeEditor();
        viewport()->update();
    });
}

TbwkInspectorGrid::~TbwkInspectorGrid() {
    // dropDown_ is a QPointer, so this is skipped once the list widget has been destroyed.
    if (dropDown_)
        dropDown_->window()->close();
}

void TbwkInspectorGrid::SetList(TbwkPropertyList* list) {
    // An open drop-down draws through the old list's editor, so it is closed before the rows are
    // replaced.
    if (dropDown_)
        dropDown_->window()->close();
    list_ = list;
    current_ = -1;
    rebuildRows();
    // Only top-level rows are matched against lastName_; with several matches the last wins, and
    // with none the selection falls to row 0.
    int row = 0;
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_.at(i).level == 0 && rows_.at(i).item->Editor->DisplayName() == lastName_)
            row = i;
    // SelectRow overwrites lastName_ with the name of the row it selects, so the remembered name
    // is saved first.
    const QString remembered = lastName_;
    SelectRow(rows_.isEmpty() ? -1 : row);
    if (row == 0)
        lastName_ = remembered; // no row of that name: keep looking for it next time
}

void TbwkInspectorGrid::rebuildRows() {
    rows_.clear();
    // Depth first: each item's sub-rows follow it directly, one level deeper, and only Expanded
    // items contribute their SubList, so collapsing hides a whole subtree.
    const std::function<void(TbwkPropertyList&, int)> add = [&](TbwkPropertyList& list, int level) {
        for (TbwkPropertyItem& item : list.Items()) {
            rows_.append({&item, level});
            if (item.Expanded && item.SubList)
                add(*item.SubList, level + 1);
        }
    };
    if (list_)
        add(*list_, 0);
    for (const Row& row : rows_)
        row.item->Editor->SetRowHeight(rowHeight_);
    // The scroll range depends on the row count, which has just changed.
    updateScrollBar();
}

void TbwkInspectorGrid::SetSplit(int split) {
    split_ = split;
    // The field's left edge follows the split, so it is placed again.
    placeEditor();
    viewport()->update();
}

TbwkPropertyEditor* TbwkInspectorGrid::CurrentEditor() const {
    // The bounds check also covers -1, the value when there are no rows.
    return current_ >= 0 && current_ < rows_.size() ? rows_.at(current_).item->Editor.get()
                                                    : nullptr;
}

void TbwkInspectorGrid::ApplyTypedText() {
    // Only text changed since placeEditor last filled the field is applied; QLineEdit::setText
    // clears the modified flag, so leaving a row does not rewrite unchanged values.
    if (current_ >= 0 && edit_->isVisible() && edit_->isModified())
        ApplyText();
}

void TbwkInspectorGrid::SelectRow(int row) {
    // Pending text belongs to the row being left, so it is applied before current_ moves.
    ApplyTypedText();
    // Out-of-range requests are clamped: with 10 rows, -1 selects row 0 and 25 selects row 9; only
    // an empty grid gives -1.
    current_ = rows_.isEmpty() ? -1 : std::clamp(row, 0, int(rows_.size()) - 1);
    if (TbwkPropertyEditor* editor = CurrentEditor())
        lastName_ = editor->DisplayName();
    placeEditor();
    ensureVisible(current_);
    // eventFilter compares a later press on the field with this time to run the editor when that
    // press follows the selecting click within the double-click interval.
    selectedAt_ = QDateTime::currentMSecsSinceEpoch();
    viewport()->update();
    if (OnRowSelected)
        OnRowSelected(current_);
}

void TbwkInspectorGrid::ToggleExpanded(int row) {
    // Indexes out of range and rows without a SubList are ignored.
    if (row < 0 || row >= rows_.size() || !rows_.at(row).item->SubList)
        return;
    ApplyTypedText();
    TbwkPropertyItem* item = rows_.at(row).item;
    item->Expanded = !item->Expanded;
    // Row indexes shift when sub-rows appear or vanish, so the current item is kept by pointer and
    // looked up again after the rebuild.
    TbwkPropertyItem* currentItem = current_ >= 0 ? rows_.at(current_).item : nullptr;
    rebuildRows();
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_.at(i).item == currentItem)
            current_ = i;
    placeEditor();
    viewport()->update();
}

void TbwkInspectorGrid::placeEditor() {
    // While positioning_ is true, eventFilter ignores presses and double clicks on the field; the
    // rollback restores false on every return.
    QScopedValueRollback<bool> guard(positioning_, true);
    TbwkPropertyEditor* editor = CurrentEditor();
    if (!editor || locked_) {
        edit_->hide();
        button_->hide();
        return;
    }
    // The split is set once the viewport has a width.
    if (split_ < 0)
        split_ = viewport()->width() / 2;
    const TbwkPropertyAttributes attributes = editor->Attributes();
    // Viewport y of the current row: row 5 with 16-pixel rows scrolled by 40 gives 40.
    const int top = current_ * rowHeight_ - verticalScrollBar()->value();
    int right = viewport()->width();
    const bool hasButton =
        attributes & (TbwkPropertyAttribute::Dialog | TbwkPropertyAttribute::ValueList);
    if (hasButton) {
        button_->setText(attributes & TbwkPropertyAttribute::Dialog ? QStringLiteral("...")
                                                                    : QStringLiteral("▾"));
        // The button fills the row's right end, one pixel short of the row height, which leaves
        // the row's bottom grid line uncovered.
        button_->setGeometry(right - kButtonWidth, top, kButtonWidth, rowHeight_ - 1);
        button_->show();
        right -= kButtonWidth;
    } else {
        button_->hide();
    }
    // The field starts 2 pixels right of the split and ends at the button or viewport edge:
    // viewport 200, split 100 and a button give 200 - 15 - 100 - 2 = 83; the width never goes
    // below 0.
    edit_->setGeometry(split_ + 2, top + 1, std::max(0, right - split_ - 2), rowHeight_ - 2);
    edit_->setReadOnly(attributes & TbwkPropertyAttribute::ReadOnly);
    try {
        // A ValueText that throws leaves the field empty instead of stopping the placement.
        edit_->setText(editor->ValueText());
    } catch (const std::exception&) {
        edit_->setText(QString());
    }
    // Selecting all lets typing replace the whole value.
    edit_->selectAll();
    edit_->show();
}

void TbwkInspectorGrid::updateScrollBar() {
    // Total content height: 20 rows of 16 pixels in a 200-pixel viewport give a scroll range of 0
    // to 120.
    const int total = int(rows_.size()) * rowHeight_;
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(rowHeight_);
}

void TbwkInspectorGrid::ensureVisible(int row) {
    if (row < 0)
        return;
    const int top = row * rowHeight_;
    QScrollBar* bar = verticalScrollBar();
    // Scrolls only as far as needed: up to the row's top when it is above the view, or until its
    // bottom meets the viewport bottom when it is below.
    if (top < bar->value())
        bar->setValue(top);
    else if (top + rowHeight_ > bar->value() + viewport()->height())
        bar->setValue(top + rowHeight_ - viewport()->height());
}

int TbwkInspectorGrid::rowAt(int y) const {
    // The scroll offset is added before dividing: y 40 scrolled by 20 with 16-pixel rows gives row
    // 3; points below the last row give -1.
    const int row = (y + verticalScrollBar()->value()) / rowHeight_;
    return row >= 0 && row < rows_.size() ? row : -1;
}

bool TbwkInspectorGrid::ApplyText() {
    TbwkPropertyEditor* editor = CurrentEditor();
    // Nothing to apply counts as success, so callers see false only for a refused value.
    if (!editor || locked_ || edit_->isReadOnly())
        return true;
    QString current;
    try {
        // If reading the value throws, the typed text is compared with an empty string.
        current = editor->ValueText();
    } catch (const std::exception&) {
    }
    // Unchanged text is not written back, so OnModified fires only for real changes.
    if (edit_->text() == current)
        return true;
    if (!platform::Guarded([&] { editor->SetValueText(edit_->text()); })) {
        // When Guarded reports failure, the field shows the value as it was before the attempt and
        // nothing is reported as modified.
        edit_->setText(current);
        edit_->selectAll();
        return false;
    }
    changed();
    return true;
}

bool TbwkInspectorGrid::RunEdit() {
    TbwkPropertyEditor* editor = CurrentEditor();
    if (!editor || locked_)
        return false;
    bool result = false;
    // result stays false if Edit does not complete under Guarded, which counts as no change.
    platform::Guarded([&] { result = editor->Edit(); });
    // Without a change the field is refilled from the editor, dropping any text typed before.
    if (result)
        changed();
    else
        placeEditor();
    return result;
}

void TbwkInspectorGrid::changed() {
    if (OnModified)
        OnModified();
    RefreshValues();
}

void TbwkInspectorGrid::RefreshValues() {
    // placeEditor refills the field from the editor, so text typed but not applied is discarded.
    placeEditor();
    viewport()->update();
}

QListWidget* TbwkInspectorGrid::DropDownList() const {
    return dropDown_;
}

void TbwkInspectorGrid::DropDown() {
    TbwkPropertyEditor* editor = CurrentEditor();
    // Returns early when PopupJustClosed() is true, so a list that has just closed is not
    // reopened.
    if (!editor || locked_ || PopupJustClosed())
        return;
    // A second request while the list is open closes it, so the button toggles the list.
    if (dropDown_) {
        dropDown_->window()->close();
        return;
    }
    editor->ValueList();
    const QStringList& values = editor->Values();
    const bool ownerDraw = editor->Attributes() & TbwkPropertyAttribute::OwnerDraw;
    auto* popup = new TbwkPopupForm(this);
    auto* list = new QListWidget(popup);
    list->setFrameShape(QFrame::NoFrame);
    popup->layout()->addWidget(list);
    list->addItems(values);
    if (ownerDraw)
        list->setItemDelegate(new OwnerDrawnEntries(*editor, rowHeight_, list));
    QString currentText;
    try {
        currentText = editor->ValueText();
    } catch (const std::exception&) {
    }
    // The entry equal to the current value text, if there is one, starts selected.
    const QList<QListWidgetItem*> found = list->findItems(currentText, Qt::MatchExactly);
    if (!found.isEmpty())
        list->setCurrentItem(found.first());
    // The entries are never cut: the width is the widest entry as the list draws it (its
    // margins included), and the height fits up to eight entries without a scroll bar.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideNone);
    list->setUniformItemSizes(true);
    int width = 0;
    for (const QString& value : values)
        width = std::max(width, list->fontMetrics().horizontalAdvance(value));
    // Widest entry plus 8, such as 90 + 8 = 98; owner-drawn lists add the editor's ExtraListWidth,
    // and others take at least the list's own column hint plus 8.
    width += 8;
    if (ownerDraw)
        width += editor->ExtraListWidth();
    else
        width = std::max(width, list->sizeHintForColumn(0) + 8);
    width += 2 * popup->frameWidth();
    // More than eight entries scroll, so the scroll bar's width is added to keep the entries
    // uncut.
    if (values.size() >= 9)
        width += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // An empty list has no row 0 to measure, so the grid row height stands in, and the height is
    // just the frame.
    const int itemHeight = values.isEmpty() ? rowHeight_ : list->sizeHintForRow(0);
    // Up to eight entries tall: 12 entries of 16 pixels with a 1-pixel frame give 8 * 16 + 2 =
    // 130.
    const int height =
        int(std::min<qsizetype>(values.size(), 8)) * itemHeight + 2 * popup->frameWidth();
    const int columnWidth = viewport()->width() - split_;
    const QPoint fieldBottom = viewport()->mapToGlobal(
        QPoint(split_, current_ * rowHeight_ - verticalScrollBar()->value() + rowHeight_));
    int left;
    // Lists narrower than the value column are widened to it and start 3 pixels left of the split;
    // wider ones end at the viewport's right edge and extend to the left.
    if (width < columnWidth) {
        width = columnWidth;
        left = fieldBottom.x() - 3;
    } else {
        left = viewport()->mapToGlobal(QPoint(viewport()->width(), 0)).x() - width;
    }
    int top = fieldBottom.y();
    if (const QScreen* screen = this->screen()) {
        // The popup's left edge is clamped to x 0, and a popup that would run past the screen
        // bottom is moved up to end there.
        const QRect area = screen->geometry();
        left = std::max(left, 0);
        if (top + height > area.bottom())
            top = area.bottom() - height;
    }
    popup->setGeometry(left, top, width, height);
    connect(list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { PickFromList(item->text()); });
    // From here DropDownList, PickFromList and the closing paths find the open list through
    // dropDown_.
    dropDown_ = list;
    popup->show();
}

void TbwkInspectorGrid::PickFromList(const QString& entry) {
    // ApplyText reads the field, so the entry goes there first; the list is closed before
    // applying, so a refused value leaves no list open.
    edit_->setText(entry);
    if (dropDown_)
        dropDown_->window()->close();
    ApplyText();
}

void TbwkInspectorGrid::SetLocked(bool locked) {
    locked_ = locked;
    // placeEditor hides the field and button while locked and shows them again when unlocked.
    placeEditor();
    viewport()->update();
}

void TbwkInspectorGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().window());
    // While locked only the background is drawn.
    if (locked_)
        return;
    if (split_ < 0)
        split_ = viewport()->width() / 2;
    // Above 96 dpi every indent and the expand box shift by 2 pixels.
    const int d = dpiExtra(*this);
    const int offset = verticalScrollBar()->value();
    const QColor face = buttonFace();
    for (int i = 0; i < rows_.size(); ++i) {
        const int y = i * rowHeight_ - offset;
        // Rows wholly outside the viewport are skipped.
        if (y + rowHeight_ < 0 || y > viewport()->height())
            continue;
        const Row& row = rows_.at(i);
        TbwkPropertyEditor& editor = *row.item->Editor;
        const QRect nameCell(0, y, split_, rowHeight_);
        // The current row's name cell is filled with the button-face colour; other rows get a
        // bottom line and a split line in that colour instead.
        if (i == current_) {
            painter.fillRect(nameCell, face);
        } else {
            painter.setPen(face);
            painter.drawLine(0, y + rowHeight_ - 1, viewport()->width(), y + rowHeight_ - 1);
            painter.drawLine(split_, y, split_, y + rowHeight_ - 1);
        }
        // Each level indents by 12 pixels plus the dpi extra, so level 2 above 96 dpi starts at
        // 28.
        const int indent = row.level * (12 + d);
        int nameX = d + 13 + indent;
        if (row.item->SubList) {
            // A 9-pixel box with a horizontal bar; the vertical bar is added only when the row is
            // collapsed.
            const QRect box(indent + 1, y + d + 3, 9, 9);
            painter.setPen(QColor(0x80, 0x80, 0x80));
            painter.setBrush(Qt::white);
            painter.drawRect(box);
            painter.setPen(Qt::black);
            painter.drawLine(indent + 3, y + d + 7, indent + 7, y + d + 7);
            if (!row.item->Expanded)
                painter.drawLine(indent + 5, y + d + 5, indent + 5, y + d + 9);
            nameX = indent + 1 + 12 + d;
        }
        QFont font = this->font();
        // Bold applies only to top-level rows, so a sub-row named Width stays plain.
        font.setBold(row.level == 0 && boldName(editor.DisplayName()));
        painter.setFont(font);
        painter.setPen(palette().windowText().color());
        painter.drawText(QRect(nameX, y, split_ - nameX, rowHeight_),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         editor.DisplayName());
        painter.setFont(this->font());
        // The visible field covers the current row's value cell, so that value is not painted
        // under it.
        if (i == current_ && edit_->isVisible())
            continue;
        painter.setPen(QColor(0x00, 0x00, 0x80)); // navy
        const QRect valueCell(split_ + 2, y + 1, viewport()->width() - split_ - 2, rowHeight_ - 1);
        painter.save();
        // Clipping keeps owner-drawn or long values inside the cell; an editor that throws leaves
        // the cell empty.
        painter.setClipRect(valueCell);
        try {
            if (editor.Attributes() & TbwkPropertyAttribute::OwnerDraw)
                editor.DrawValue(painter, valueCell);
            else
                painter.drawText(valueCell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                 editor.ValueText());
        } catch (const std::exception&) {
        }
        painter.restore();
    }
}

void TbwkInspectorGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The split returns to half the width when it is unset or leaves less than 30 pixels for the
    // value column.
    if (split_ < 0 || split_ > viewport()->width() - 30)
        split_ = viewport()->width() / 2;
    updateScrollBar();
    placeEditor();
}

void TbwkInspectorGrid::mousePressEvent(QMouseEvent* event) {
    if (locked_)
        return;
    const QPoint at = event->position().toPoint();
    // mouseDoubleClickEvent reads this to tell whether the preceding press already toggled the
    // row.
    toggledByPress_ = false;
    // A press from 4 pixels left to 2 pixels right of the split starts dragging it instead of
    // selecting.
    if (at.x() >= split_ - 4 && at.x() <= split_ + 2) {
        draggingSplit_ = true;
        return;
    }
    const int row = rowAt(at.y());
    if (row < 0)
        return;
    TbwkPropertyEditor& editor = *rows_.at(row).item->Editor;
    // A press on the first 15 pixels of a Boolean row's value cell selects the row and runs its
    // Edit at once.
    if (at.x() > split_ && at.x() <= split_ + 15 && dynamic_cast<TbwkBooleanEditor*>(&editor)) {
        if (row != current_)
            SelectRow(row);
        RunEdit();
        return;
    }
    if (row != current_)
        SelectRow(row);
    // Focus moves to the field so key presses reach eventFilter.
    edit_->setFocus();
    const int level = rows_.at(row).level;
    // The expand box is hit from level * 12 to level * 12 + 13 pixels, so 12 to 25 at level 1.
    if (rows_.at(row).item->SubList && at.x() >= level * 12 && at.x() <= level * 12 + 13) {
        ToggleExpanded(row);
        toggledByPress_ = true;
    }
}

void TbwkInspectorGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (draggingSplit_) {
        // The split keeps more than 30 pixels on each side; positions outside are ignored.
        if (at.x() > 30 && at.x() < viewport()->width() - 30)
            SetSplit(at.x());
        return;
    }
    const bool nearSplit = at.x() >= split_ - 4 && at.x() <= split_ + 2;
    viewport()->setCursor(nearSplit ? Qt::SplitHCursor : Qt::ArrowCursor);
    showHint(at);
}

void TbwkInspectorGrid::mouseReleaseEvent(QMouseEvent*) {
    draggingSplit_ = false;
}

void TbwkInspectorGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint().y());
    if (row < 0)
        return;
    if (rows_.at(row).item->SubList) {
        // The press of this double click already toggled the row, and toggling again would undo
        // it.
        if (!toggledByPress_)
            ToggleExpanded(row);
        return;
    }
    // Other rows open their editor only when already current.
    if (row == current_)
        RunEdit();
}

void TbwkInspectorGrid::wheelEvent(QWheelEvent* event) {
    // Each 120 units scroll one row, so a delta of 240 moves up two rows; smaller deltas scroll
    // nothing.
    const int notches = event->angleDelta().y() / 120;
    verticalScrollBar()->setValue(verticalScrollBar()->value() - notches * rowHeight_);
}

void TbwkInspectorGrid::leaveEvent(QEvent*) {
    QToolTip::hideText();
}

void TbwkInspectorGrid::showHint(const QPoint& at) {
    const int row = rowAt(at.y());
    if (row < 0) {
        QToolTip::hideText();
        return;
    }
    TbwkPropertyEditor& editor = *rows_.at(row).item->Editor;
    QString text;
    QRect cell;
    const int y = row * rowHeight_ - verticalScrollBar()->value();
    // Over the name column the name is hinted; over the value column the value is, except on the
    // current row, whose field shows it.
    if (at.x() < split_) {
        text = editor.DisplayName();
        cell = QRect(0, y, split_, rowHeight_);
    } else if (row != current_) {
        try {
            text = editor.ValueText();
        } catch (const std::exception&) {
        }
        cell = QRect(split_, y, viewport()->width() - split_, rowHeight_);
    }
    // A hint appears only when the text plus 16 pixels reaches the cell width: text 190 pixels
    // wide in a 200-pixel cell gives 206, so it shows.
    if (text.isEmpty() || fontMetrics().horizontalAdvance(text) + 16 < cell.width()) {
        QToolTip::hideText();
        return;
    }
    // Passing the cell hides the tooltip once the pointer leaves that cell.
    QToolTip::showText(viewport()->mapToGlobal(cell.topLeft()), text, viewport(), cell);
}

bool TbwkInspectorGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Rows per page, at least 1: a 100-pixel viewport with 16-pixel rows pages by 6.
        const int page = std::max(1, viewport()->height() / rowHeight_);
        switch (key->key()) {
        case Qt::Key_Escape:
            // Escape refills the field from the editor, dropping the typed text.
            placeEditor();
            return true;
        case Qt::Key_Up:
            // Moving to another row goes through SelectRow, which applies the typed text to the
            // row being left.
            if (current_ > 0)
                SelectRow(current_ - 1);
            return true;
        case Qt::Key_Down:
            if (current_ + 1 < rows_.size())
                SelectRow(current_ + 1);
            return true;
        case Qt::Key_PageUp:
            // Page keys jump by a page and stop at the first or last row.
            SelectRow(std::max(0, current_ - page));
            return true;
        case Qt::Key_PageDown:
            SelectRow(std::min(int(rows_.size()) - 1, current_ + page));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (TbwkPropertyEditor* editor = CurrentEditor()) {
                // An event row without a typed change goes to its handler (writing one).
                const bool eventRow =
                    dynamic_cast<TbwkEventEditor*>(editor) && !edit_->isModified();
                if ((editor->Attributes() & TbwkPropertyAttribute::Dialog) || eventRow)
                    RunEdit();
                else
                    ApplyText();
            }
            // The value stays selected after Enter, so the next keystrokes replace it.
            edit_->selectAll();
            return true;
        default:
            break;
        }
    }
    // A double click on the value cell runs the row's editor, as on its name; once only when
    // its second press already did (right after the row was selected).
    if (watched == edit_ && event->type() == QEvent::MouseButtonDblClick && !positioning_) {
        if (!std::exchange(editedByPress_, false))
            RunEdit();
        return true;
    }
    if (watched == edit_ && event->type() == QEvent::MouseButtonPress && !positioning_) {
        editedByPress_ = false;
        // A press on the field within the double-click interval after the row was selected runs
        // the editor and is consumed.
        if (QDateTime::currentMSecsSinceEpoch() - selectedAt_ <
            QApplication::doubleClickInterval()) {
            editedByPress_ = true;
            RunEdit();
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace bw::designer
