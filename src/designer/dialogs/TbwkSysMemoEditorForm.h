#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace bw::report {
class TbwkSysMemoView;
class TbwkReport;
} // namespace bw::report

namespace bw::designer {

class DesignerContext;

// Whether the system-text dialog offers all three kinds of text or builds an aggregate alone.
enum class TbwkSysMemoMode { AllKinds, AggregateOnly };

// An aggregate call as the dialog builds it: function(arguments). For functions other than
// COUNT the first argument is the expression, or <source."field"> without one; the band and the
// mode (1 invisible bands counted, 2 running total, 3 both; 0 left out) follow when given. COUNT
// takes the band and the mode.
QString AggregateText(const QString& function, const QString& expression, const QString& source,
                      const QString& field, const QString& band, int mode);

// The system-text dialog: a system variable, an aggregate value built from a data band, a data
// source's field or an expression, or free text.
class TbwkSysMemoEditorForm : public QDialog {
    Q_OBJECT

public:
    // text: the object's text (its final line break is cut); bands: the data bands that can
    // count; the data sources come from the report.
    TbwkSysMemoEditorForm(const QString& text, TbwkSysMemoMode mode, const QStringList& bands,
                          report::TbwkReport& report, QWidget* parent = nullptr);

    // The text chosen: the system variable, "[" aggregate "]", or the free text.
    QString Result() const;
    // The aggregate the fields give.
    QString Aggregate() const;

    // Reactions of the aggregate fields (run by their controls).
    void BandChosen();
    void SourceChosen();
    void FieldChosen();
    void UpdateSample();

    QRadioButton *SystemRB, *AggregateRB, *TextRB;
    QComboBox *VariableCB, *BandCB, *SourceCB, *FieldCB, *FunctionCB;
    QLineEdit *ExpressionE, *TextE;
    QToolButton* ExpressionB;
    QCheckBox *InvisibleCB, *RunningTotalCB;
    QLabel* SampleL;
    QGroupBox *KindGroup, *TextGroup;
    QWidget* AggregatePanel;
    QPushButton *OkB, *CancelB;

    // Opens the expression editor on the expression; set by the caller (none: the button does
    // nothing).
    std::function<bool(QString&)> EditExpression;

private:
    report::TbwkReport& report_;
};

// The system text component editor: edits the object's text; true when OK changed it.
bool EditSystemText(DesignerContext& designer, report::TbwkSysMemoView& memo);
// The memo editor's insert aggregate: the dialog in aggregate-only mode; true with the text
// ("[" aggregate "]") when it closed with OK.
bool AskAggregate(DesignerContext& designer, QString& text);

} // namespace bw::designer
