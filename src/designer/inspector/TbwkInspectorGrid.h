#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>

class QLineEdit;
class QToolButton;
class QListWidget;

namespace bw::designer {

class TbwkPropertyList;
class TbwkPropertyEditor;
struct TbwkPropertyItem;

// The inspector's two-column grid: property names and values, expandable rows indented by
// level, the value editor (a text field with a "..." or drop-down button) on the current row,
// and the drop-down list of values.
class TbwkInspectorGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TbwkInspectorGrid(QWidget* parent = nullptr);
    ~TbwkInspectorGrid() override;

    // The list shown (not owned); none shows nothing. The current row becomes the row of the
    // remembered name (exact comparison), else row 0, the name still remembered.
    void SetList(TbwkPropertyList* list);
    TbwkPropertyList* List() const { return list_; }

    struct Row {
        TbwkPropertyItem* item;
        int level;
    };
    const QList<Row>& Rows() const { return rows_; }
    int RowHeight() const { return rowHeight_; }
    int Split() const { return split_; }
    void SetSplit(int split);
    // -1 when there are no rows.
    int CurrentRow() const { return current_; }
    // Applies a pending typed value to the old row first; clamps to the rows.
    void SelectRow(int row);
    TbwkPropertyEditor* CurrentEditor() const;
    // Expands or collapses a row that has sub-rows.
    void ToggleExpanded(int row);

    // The value editor of the current row.
    QLineEdit& ValueField() const { return *edit_; }
    // Applies the text typed since the row was shown, if any.
    void ApplyTypedText();
    // Applies the field's text when it differs from the value; false when it was refused (the
    // message was shown and the value text restored).
    bool ApplyText();
    // Runs the current editor's Edit; true when the value changed.
    bool RunEdit();
    // Opens (or, when it just closed, does not reopen) the drop-down list of the current row.
    void DropDown();
    QListWidget* DropDownList() const;
    // Puts an entry of the open list into the field and applies it.
    void PickFromList(const QString& entry);

    // While locked only the background is painted and nothing is edited.
    void SetLocked(bool locked);
    bool Locked() const { return locked_; }
    // Repaints the values after a change made elsewhere.
    void RefreshValues();

    std::function<void()> OnModified;
    std::function<void(int)> OnRowSelected;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    void placeEditor();
    void updateScrollBar();
    void ensureVisible(int row);
    int rowAt(int y) const;
    // A value was changed: the owner is told and the values repainted.
    void changed();
    void showHint(const QPoint& at);

    TbwkPropertyList* list_ = nullptr;
    QList<Row> rows_;
    int rowHeight_ = 16;
    int split_ = -1;
    int current_ = -1;
    QString lastName_;
    bool locked_ = false;
    bool positioning_ = false;
    bool draggingSplit_ = false;
    bool toggledByPress_ = false;
    // The press of a double click on the value field ran the editor already.
    bool editedByPress_ = false;
    qint64 selectedAt_ = 0;
    QLineEdit* edit_ = nullptr;
    QToolButton* button_ = nullptr;
    QPointer<QListWidget> dropDown_;
};

} // namespace bw::designer
