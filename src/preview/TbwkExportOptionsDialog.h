#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace bw::report {
class TbwkExportFilter;
}

namespace bw::preview {

// The options dialog of the spreadsheet, CSV and web page exports: which pages (all, the
// current one, or a range such as "1,3,5-12"), and the filter's own choices: one sheet or a
// sheet per page and pictures for the spreadsheet, the separator and the encoding for CSV. It
// starts from the filter's settings and writes them back on OK.
class TbwkExportOptionsDialog : public QDialog {
    Q_OBJECT

public:
    TbwkExportOptionsDialog(report::TbwkExportFilter& filter, QWidget* parent = nullptr);
    ~TbwkExportOptionsDialog() override;

    // Writes the choices into the filter.
    void ApplyTo(report::TbwkExportFilter& filter) const;

    QRadioButton *AllRB, *CurPageRB, *PageNumbersRB;
    QLineEdit* PageNumbersE;
    // Spreadsheet only.
    QRadioButton *OneSheetRB = nullptr, *SheetPerPageRB = nullptr;
    QCheckBox* PicturesCB = nullptr;
    // CSV only.
    QComboBox *SeparatorCB = nullptr, *EncodingCB = nullptr;
    QPushButton *OkB, *CancelB;
};

// The dialog as the preview window runs it before an export: false when cancelled.
bool RunExportOptionsDialog(report::TbwkExportFilter& filter);

} // namespace bw::preview
