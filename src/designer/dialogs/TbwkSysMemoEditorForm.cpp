/*
 * Builds the text of a system text object in a dialog. The text can be a system variable, picked
 * or typed in an editable list, an aggregate call built from band, data source, field, function
 * and options, or free text. The three radio buttons share one QButtonGroup. Every change to them
 * or to the aggregate fields ends in UpdateSample, which shows the Aggregate string while the
 * aggregate choice is checked. Choosing a band fills in the source from the band's data set, and
 * choosing a source refills the field list; both clear the expression, because a non-empty
 * expression replaces source and field in AggregateText. Result gives the final text to
 * EditSystemText and AskAggregate, which open the dialog with all kinds or in aggregate-only mode.
 */
#include "designer/dialogs/TbwkSysMemoEditorForm.h"

#include "designer/DesignerCaptions.h"
#include "designer/DesignerContext.h"
#include "designer/dialogs/TbwkExprEditorForm.h"
#include "preview/DialogParts.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/views/TbwkMemoView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace bw::designer {

using preview::ResourceText;
using namespace bw::report;

namespace {

// Builds the six variable captions from numbered resource keys in order. The constructor uses the
// list both to fill the variable box and to decide whether incoming text is a system variable.
QStringList systemVariableEntries() {
    QStringList entries;
    for (int i = 1; i <= 6; ++i)
        entries << ResourceText(QByteArray("vt" + QByteArray::number(i)).constData());
    return entries;
}

} // namespace

// Worked examples: SUM with no expression, source Orders, field Total, band Band1 and mode 2 gives
// SUM(<Orders."Total">,Band1,2). COUNT with band Band1 and mode 0 gives COUNT(Band1). COUNT with
// no band and mode 1 gives COUNT(,1).
QString AggregateText(const QString& function, const QString& expression, const QString& source,
                      const QString& field, const QString& band, int mode) {
    QString arguments;
    if (function != QLatin1String("COUNT")) {
        arguments =
            !expression.isEmpty() ? expression : u'<' + source + u'.' + u'"' + field + u'"' + u'>';
        if (!band.isEmpty())
            arguments += u',' + band;
        if (mode != 0)
            arguments += u',' + QString::number(mode);
    } else {
        arguments = band;
        if (mode != 0)
            arguments += u',' + QString::number(mode);
    }
    return function + u'(' + arguments + u')';
}

TbwkSysMemoEditorForm::TbwkSysMemoEditorForm(const QString& text, TbwkSysMemoMode mode,
                                             const QStringList& bands, TbwkReport& report,
                                             QWidget* parent)
    : QDialog(parent), report_(report) {
    LoadDesignerResources();
    // Aggregate-only mode shows its own title.
    setWindowTitle(ResourceText(mode == TbwkSysMemoMode::AggregateOnly ? "agAggregate" : "3300"));
    auto* layout = new QVBoxLayout(this);

    KindGroup = new QGroupBox(this);
    auto* kindLayout = new QVBoxLayout(KindGroup);
    SystemRB = new QRadioButton(ResourceText("3307"), KindGroup);
    VariableCB = new QComboBox(KindGroup);
    // The box is editable, so a name outside the six captions can be typed.
    VariableCB->setEditable(true);
    VariableCB->addItems(systemVariableEntries());
    AggregateRB = new QRadioButton(ResourceText("3306"), KindGroup);
    kindLayout->addWidget(SystemRB);
    kindLayout->addWidget(VariableCB);
    kindLayout->addWidget(AggregateRB);
    layout->addWidget(KindGroup);

    AggregatePanel = new QWidget(this);
    auto* aggregate = new QFormLayout(AggregatePanel);
    BandCB = new QComboBox(AggregatePanel);
    BandCB->setEditable(true);
    BandCB->addItems(bands);
    // Band, source and function start with nothing chosen, so their texts are empty until the user
    // picks.
    BandCB->setCurrentIndex(-1);
    SourceCB = new QComboBox(AggregatePanel);
    SourceCB->setEditable(true);
    // Only the names from the report's data set list are offered; the second member of each pair
    // is not used here.
    for (const auto& [name, source] : report_.GetDataSetList())
        SourceCB->addItem(name);
    SourceCB->setCurrentIndex(-1);
    FieldCB = new QComboBox(AggregatePanel);
    FieldCB->setEditable(true);
    FunctionCB = new QComboBox(AggregatePanel);
    // Function is the one combo that is not editable, so its text is one of these five or empty.
    FunctionCB->addItems({"SUM", "MIN", "MAX", "AVG", "COUNT"});
    FunctionCB->setCurrentIndex(-1);
    ExpressionE = new QLineEdit(AggregatePanel);
    ExpressionB = new QToolButton(AggregatePanel);
    ExpressionB->setText(QStringLiteral("..."));
    auto* expressionRow = new QHBoxLayout;
    expressionRow->addWidget(ExpressionE);
    expressionRow->addWidget(ExpressionB);
    InvisibleCB = new QCheckBox(ResourceText("3308"), AggregatePanel);
    RunningTotalCB = new QCheckBox(ResourceText("3310"), AggregatePanel);
    SampleL = new QLabel(AggregatePanel);
    aggregate->addRow(ResourceText("3301"), BandCB);
    aggregate->addRow(ResourceText("3302"), SourceCB);
    aggregate->addRow(ResourceText("3303"), FieldCB);
    aggregate->addRow(ResourceText("3304"), FunctionCB);
    aggregate->addRow(ResourceText("3305"), expressionRow);
    aggregate->addRow(InvisibleCB);
    aggregate->addRow(RunningTotalCB);
    aggregate->addRow(SampleL);
    layout->addWidget(AggregatePanel);

    TextGroup = new QGroupBox(this);
    auto* textLayout = new QVBoxLayout(TextGroup);
    TextRB = new QRadioButton(ResourceText("3309"), TextGroup);
    TextE = new QLineEdit(TextGroup);
    textLayout->addWidget(TextRB);
    textLayout->addWidget(TextE);
    layout->addWidget(TextGroup);
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));

    // The three choices are one group across the boxes.
    auto* choices = new QButtonGroup(this);
    // Switching choices toggles two buttons, so the sample is rebuilt twice; UpdateSample only
    // reads the controls.
    for (QRadioButton* choice : {SystemRB, AggregateRB, TextRB}) {
        choices->addButton(choice);
        connect(choice, &QRadioButton::toggled, this, [this] { UpdateSample(); });
    }
    // activated fires only for a user's choice, not for setCurrentIndex or setEditText in code, so
    // BandChosen calls SourceChosen itself.
    connect(BandCB, &QComboBox::activated, this, [this] { BandChosen(); });
    connect(SourceCB, &QComboBox::activated, this, [this] { SourceChosen(); });
    connect(FieldCB, &QComboBox::activated, this, [this] { FieldChosen(); });
    connect(FunctionCB, &QComboBox::currentTextChanged, this, [this] { UpdateSample(); });
    connect(InvisibleCB, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    connect(RunningTotalCB, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    connect(ExpressionE, &QLineEdit::textChanged, this, [this] { UpdateSample(); });
    connect(ExpressionB, &QToolButton::clicked, this, [this] {
        QString expression = ExpressionE->text();
        // The text is replaced only when a callback is set, it reports success and the expression
        // it returns is not empty.
        if (EditExpression && EditExpression(expression) && !expression.isEmpty())
            ExpressionE->setText(expression);
    });

    QString shown = text;
    // A text object's text ends in its line break.
    if (shown.endsWith(QLatin1String("\r\n")))
        shown.chop(2);
    else if (shown.endsWith(u'\n'))
        shown.chop(1);
    // With aggregate-only mode the kind and text boxes are hidden. Otherwise, text that is
    // non-empty and is not one of the six captions opens as free text, and any other text, empty
    // included, goes into the variable box.
    if (mode == TbwkSysMemoMode::AggregateOnly) {
        AggregateRB->setChecked(true);
        KindGroup->hide();
        TextGroup->hide();
    } else if (!shown.isEmpty() && !systemVariableEntries().contains(shown)) {
        TextRB->setChecked(true);
        TextE->setText(shown);
        TextE->setFocus();
    } else {
        SystemRB->setChecked(true);
        VariableCB->setEditText(shown);
    }
    // Shows the sample once for the starting state.
    UpdateSample();
}

void TbwkSysMemoEditorForm::BandChosen() {
    // The band is looked up by name. It must be a data band with a data set that is not a user
    // data set, or the source is left as it is.
    auto* band = dynamic_cast<TbwkDataBand*>(report_.FindObject(BandCB->currentText()));
    if (!band || !band->DataSet() || dynamic_cast<TbwkUserDataSet*>(band->DataSet()))
        return;
    const QString name = band->DataSet()->UserName();
    // Selects the matching entry, or types the name in when the report's list does not have it.
    const int index = SourceCB->findText(name);
    if (index >= 0)
        SourceCB->setCurrentIndex(index);
    else
        SourceCB->setEditText(name);
    // Called directly because activated does not fire for the change made in code above.
    SourceChosen();
}

void TbwkSysMemoEditorForm::SourceChosen() {
    // The field list is cleared first, so a source name that matches no data set leaves it empty.
    FieldCB->clear();
    if (auto* source = dynamic_cast<TbwkDataSet*>(report_.GetDataset(SourceCB->currentText()))) {
        QStringList fields;
        try {
            source->GetFieldList(fields);
        } catch (const Exception&) {
            fields.clear(); // a source that cannot list its fields offers none
        }
        FieldCB->addItems(fields);
    }
    // Clearing the expression lets the new source and field show in the sample, since a non-empty
    // expression takes their place.
    ExpressionE->clear();
    UpdateSample();
}

void TbwkSysMemoEditorForm::FieldChosen() {
    ExpressionE->clear();
    UpdateSample();
}

QString TbwkSysMemoEditorForm::Aggregate() const {
    // The checkboxes combine into the mode: invisible 1, running total 2, both 3.
    const int mode = (InvisibleCB->isChecked() ? 1 : 0) + (RunningTotalCB->isChecked() ? 2 : 0);
    return AggregateText(FunctionCB->currentText(), ExpressionE->text(), SourceCB->currentText(),
                         FieldCB->currentText(), BandCB->currentText(), mode);
}

void TbwkSysMemoEditorForm::UpdateSample() {
    SampleL->setText(AggregateRB->isChecked() ? Aggregate() : QString());
}

QString TbwkSysMemoEditorForm::Result() const {
    // The aggregate choice is checked first, then free text; otherwise the variable box's text is
    // the result.
    if (AggregateRB->isChecked())
        return u'[' + Aggregate() + u']';
    if (TextRB->isChecked())
        return TextE->text();
    return VariableCB->currentText();
}

namespace {

// The names of the data bands among the objects of the designer's current page.
QStringList dataBandsOf(const DesignerContext& designer) {
    QStringList names;
    if (TbwkPage* page = designer.CurrentPage())
        for (TbwkComponent* c : page->AllObjects())
            if (dynamic_cast<TbwkDataBand*>(c))
                names << c->Name();
    return names;
}

} // namespace

bool EditSystemText(DesignerContext& designer, TbwkSysMemoView& memo) {
    // The memo's lines are joined with CRLF for the dialog. The result is always stored as one
    // line, and false is returned when it equals the old lines.
    TbwkSysMemoEditorForm dialog(memo.Memo.join(QStringLiteral("\r\n")), TbwkSysMemoMode::AllKinds,
                                 dataBandsOf(designer), designer.Report(), designer.Window());
    // The dialog's expression button opens the report's expression editor over this dialog.
    dialog.EditExpression = [&](QString& expression) {
        return EditExpression(&dialog, designer.Report(), expression);
    };
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList lines = {dialog.Result()};
    if (lines == memo.Memo)
        return false;
    memo.Memo = lines;
    return true;
}

bool AskAggregate(DesignerContext& designer, QString& text) {
    // Starts from empty text in aggregate-only mode, so the aggregate choice is checked and Result
    // is the bracketed aggregate.
    TbwkSysMemoEditorForm dialog(QString(), TbwkSysMemoMode::AggregateOnly, dataBandsOf(designer),
                                 designer.Report(), designer.Window());
    dialog.EditExpression = [&](QString& expression) {
        return EditExpression(&dialog, designer.Report(), expression);
    };
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.Result();
    return true;
}

} // namespace bw::designer
