#pragma once

#include "designer/DesignerSettings.h"
#include "designer/dialogs/DialogValues.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace bw::report {
class TbwkCustomPrinter;
class TbwkReportPage;
} // namespace bw::report

namespace bw::designer {

class DesignerContext;

// The page options dialog: paper (from the current printer's list), orientation, margins,
// trays, columns, duplex and the page flags, with lengths in the designer's unit. The current
// printer works out the paper's size while the dialog runs.
class TbwkPageEditorForm : public QDialog {
    Q_OBJECT

public:
    TbwkPageEditorForm(const report::TbwkReportPage& page, TbwkDesignerUnits units,
                       QWidget* parent = nullptr);

    // Writes the fields to the page and to the page of every subreport on it (read by OK; call
    // only after it).
    void WriteTo(report::TbwkReportPage& page) const;

    // The reactions of the fields (run by their controls; public for whoever drives the dialog).
    void OrientationChanged();
    void SizeChosen();
    void DimensionTyped();
    void ColumnsChanged();

    void accept() override;

    QComboBox *SizeCB, *Bin1CB, *Bin2CB, *DuplexCB;
    QLineEdit *WidthE, *HeightE, *LeftE, *TopE, *RightE, *BottomE, *ColumnWidthE;
    QRadioButton *PortraitRB, *LandscapeRB;
    QLabel *PortraitImage, *LandscapeImage;
    QSpinBox* ColumnsSB;
    QPlainTextEdit* PositionsM;
    QCheckBox *PrintOnPreviousCB, *MirrorMarginsCB, *LargeHeightCB, *EndlessWidthCB,
        *EndlessHeightCB;
    QPushButton *OkB, *CancelB;

private:
    void fill(const report::TbwkReportPage& page);
    void applyPaper(bool exchange);
    double millimetres(const QLineEdit* field, TbwkAxis axis) const;
    void showMillimetres(QLineEdit* field, double mm, TbwkAxis axis) const;
    void writePage(report::TbwkReportPage& page) const;

    TbwkDesignerUnits units_;
    report::TbwkCustomPrinter& printer_;
    bool updating_ = false;
};

// Runs the page options dialog on a report page; true when it closed with OK (the page and its
// subreports' pages then hold the dialog's values).
bool EditPageOptions(DesignerContext& designer, report::TbwkReportPage& page);

} // namespace bw::designer
