#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace bw::report {
class TbwkFormat;
}

namespace bw::designer {

class DesignerContext;

// The display-format page: a category (text, number, date and time, Boolean), the category's
// preset formats, the format string and the decimal separator (numbers only). The memo editor
// shows it as a page of its own; the display-format dialog holds it alone.
class TbwkFormatPage : public QWidget {
    Q_OBJECT

public:
    explicit TbwkFormatPage(QWidget* parent = nullptr);

    void Show(const report::TbwkFormat& format);
    void WriteTo(report::TbwkFormat& format) const;
    // The category's presets as "sample;format" texts; the resources category + 1 ... + 10
    // that have a text.
    static QStringList Presets(int kind);

    QListWidget *CategoryLB, *FormatLB;
    QLineEdit *FormatE, *SeparatorE;

private:
    void categoryChosen();
    QStringList formats_;
};

class TbwkFormatEditorForm : public QDialog {
    Q_OBJECT

public:
    explicit TbwkFormatEditorForm(const report::TbwkFormat& format, QWidget* parent = nullptr);
    TbwkFormatPage* Page;
    QPushButton *OkB, *CancelB;
};

// Edits a text object's display format; true when it closed with OK.
bool EditDisplayFormat(DesignerContext& designer, report::TbwkFormat& format);

} // namespace bw::designer
