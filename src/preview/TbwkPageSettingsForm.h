#pragma once

#include "preview/TbwkPreview.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace bw::report {
class TbwkReport;
class TbwkReportPage;
} // namespace bw::report

namespace bw::preview {

// The unit the page settings show lengths in (the designer's unit choice).
enum class TbwkDisplayUnit { Centimetres, Inches };

// The page settings dialog: paper size from the current printer's list, orientation, margins
// and whether the change is for the current page or all pages. Lengths are millimetres on the
// page and shown in the display unit. Choosing a paper or an orientation asks the printer for
// that paper's sizes; typing a size makes the paper custom. OK applies everything to the page
// once every field has been read; a field that is no number is refused with an error.
class TbwkPageSettingsForm : public QDialog {
    Q_OBJECT

public:
    TbwkPageSettingsForm(report::TbwkReportPage& page, TbwkDisplayUnit unit,
                         QWidget* parent = nullptr);
    ~TbwkPageSettingsForm() override;

    // The designer's unit as the report's settings store keeps it (centimetres by default).
    static TbwkDisplayUnit DesignerUnit(const report::TbwkReport& report);

    TbwkPageSettingsScope Scope() const;
    void accept() override;

    QLineEdit *WidthE, *HeightE;
    QComboBox* SizeCB;
    QRadioButton *PortraitRB, *LandscapeRB;
    QLineEdit *LeftE, *TopE, *RightE, *BottomE;
    QRadioButton *CurrentPageRB, *AllPagesRB;
    QPushButton *OkB, *CancelB;

private:
    void Load();
    void ChoosePaper();
    QString FromMillimetres(double value) const;
    std::optional<double> ToMillimetres(const QString& text) const;

    report::TbwkReportPage& page_;
    TbwkDisplayUnit unit_;
    bool loading_ = false;
};

// The dialog as the preview control's PageSettingsDialog hook runs it, in the unit of the
// page's report: false when cancelled.
bool RunPageSettingsDialog(report::TbwkReportPage& page, TbwkPageSettingsScope& scope);

} // namespace bw::preview
