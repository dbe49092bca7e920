#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace bw::report {
class TbwkDataBand;
class TbwkGroupHeader;
class TbwkReport;
} // namespace bw::report

namespace bw::designer {

class DesignerContext;

// The group dialog: the group's condition as a data source's field or as an expression, and the
// group's flags.
class TbwkGroupEditorForm : public QDialog {
    Q_OBJECT

public:
    TbwkGroupEditorForm(const report::TbwkGroupHeader& group, report::TbwkReport& report,
                        QWidget* parent = nullptr);
    // The condition the fields give: source."field", or the expression.
    QString Condition() const;
    void WriteTo(report::TbwkGroupHeader& group) const;
    // Fills the field list with the chosen source's fields.
    void SourceChosen();

    QRadioButton *FieldRB, *ExpressionRB;
    QComboBox *SourceCB, *FieldCB;
    QLineEdit* ExpressionE;
    QToolButton* ExpressionB;
    QCheckBox *KeepTogetherCB, *StartNewPageCB, *OutlineCB, *DrillDownCB, *ResetPageNumbersCB;
    QPushButton *OkB, *CancelB;

    // Opens the expression editor on the expression (none: the button does nothing).
    std::function<bool(QString&)> EditExpression;

private:
    report::TbwkReport& report_;
};

// The data-band dialog: the band's data source (or none) and its record count. Choosing a
// source resets the count to 0.
class TbwkDataBandEditorForm : public QDialog {
    Q_OBJECT

public:
    TbwkDataBandEditorForm(const report::TbwkDataBand& band, report::TbwkReport& report,
                           QWidget* parent = nullptr);
    void WriteTo(report::TbwkDataBand& band) const;

    QComboBox* SourceCB;
    QSpinBox* CountE;
    QPushButton *OkB, *CancelB;

private:
    report::TbwkReport& report_;
};

// The group header's and the data band's editors; true when they closed with OK.
bool EditGroupHeader(DesignerContext& designer, report::TbwkGroupHeader& group);
bool EditDataBand(DesignerContext& designer, report::TbwkDataBand& band);

} // namespace bw::designer
