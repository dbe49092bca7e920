/*
 * Provides modal editors for a group header and a data band, plus EditGroupHeader and
 * EditDataBand, which run them and write back only when the dialog is accepted. Each form copies
 * the band's settings into its widgets in the constructor, and WriteTo copies them back. The group
 * form builds its condition either from a chosen source and field or from a free expression.
 * SourceChosen refills the field list whenever the source changes, and expression editing is
 * handed to the EditExpression callback.
 */
#include "designer/dialogs/TbwkBandEditorForms.h"

#include "core/Error.h"
#include "designer/DesignerCaptions.h"
#include "designer/DesignerContext.h"
#include "designer/dialogs/TbwkExprEditorForm.h"
#include "preview/DialogParts.h"
#include "report/model/FieldReference.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace bw::designer {

using preview::ResourceText;
using namespace bw::report;

namespace {

// The report's data sources by user name, sorted.
QList<QPair<QString, TbwkComponent*>> sortedSources(const TbwkReport& report) {
    QList<QPair<QString, TbwkComponent*>> sources = report.GetDataSetList();
    // The stable, case-insensitive sort keeps the report's order for names that differ only in
    // case.
    std::stable_sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    return sources;
}

} // namespace

// ---- group

TbwkGroupEditorForm::TbwkGroupEditorForm(const TbwkGroupHeader& group, TbwkReport& report,
                                         QWidget* parent)
    : QDialog(parent), report_(report) {
    LoadDesignerResources();
    setWindowTitle(group.Name());
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FieldRB = new QRadioButton(ResourceText("3303"), this);
    SourceCB = new QComboBox(this);
    // Only the names are used here; the components are looked up again by name when needed.
    for (const auto& [name, source] : sortedSources(report_))
        SourceCB->addItem(name);
    FieldCB = new QComboBox(this);
    FieldCB->setEditable(true);
    form->addRow(FieldRB);
    form->addRow(ResourceText("3302"), SourceCB);
    form->addRow(ResourceText("3303"), FieldCB);
    ExpressionRB = new QRadioButton(ResourceText("3305"), this);
    ExpressionE = new QLineEdit(this);
    ExpressionB = new QToolButton(this);
    ExpressionB->setText(QStringLiteral("..."));
    auto* expressionRow = new QHBoxLayout;
    expressionRow->addWidget(ExpressionE);
    expressionRow->addWidget(ExpressionB);
    form->addRow(ExpressionRB);
    form->addRow(expressionRow);
    layout->addLayout(form);
    // Adds each check box to the outer layout, below the form.
    const auto check = [this, layout](const QString& caption) {
        auto* box = new QCheckBox(caption, this);
        layout->addWidget(box);
        return box;
    };
    KeepTogetherCB = check(ResourceText("bvKeepGroup"));
    StartNewPageCB = check(ResourceText("bvStartPage"));
    OutlineCB = check(ResourceText("3205"));
    DrillDownCB = check(ResourceText("bvDrillDown"));
    ResetPageNumbersCB = check(ResourceText("bvResetPageNo"));
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
    // activated fires only when the user picks a source, so the constructor's setCurrentIndex does
    // not trigger it; the constructor calls SourceChosen itself.
    connect(SourceCB, &QComboBox::activated, this, [this] { SourceChosen(); });
    connect(ExpressionB, &QToolButton::clicked, this, [this] {
        QString expression = ExpressionE->text();
        // The callback edits the text in place. The field is updated only when the callback
        // returns true.
        if (EditExpression && EditExpression(expression))
            ExpressionE->setText(expression);
    });

    // A field reference of a known source shows as source and field; an empty condition as
    // the first source; anything else as an expression.
    const std::optional<TbwkFieldReference> reference = SplitFieldReference(group.Condition);
    // source is -1 when the condition is not a field reference or its alias names no listed
    // source.
    const int source = reference ? SourceCB->findText(reference->alias) : -1;
    // The field list is filled in expression mode too, ready for a switch to a field.
    SourceCB->setCurrentIndex(std::max(source, 0));
    SourceChosen();
    // An empty condition opens in field mode on the first source. A field not in the source's list
    // is kept as edit text, so it survives a save.
    if (group.Condition.isEmpty() || source >= 0) {
        FieldRB->setChecked(true);
        if (reference) {
            const int field = FieldCB->findText(reference->field);
            if (field >= 0)
                FieldCB->setCurrentIndex(field);
            else
                FieldCB->setEditText(reference->field);
        }
    } else {
        ExpressionRB->setChecked(true);
        ExpressionE->setText(group.Condition);
    }
    KeepTogetherCB->setChecked(group.KeepTogether);
    StartNewPageCB->setChecked(group.StartNewPage);
    // The outline box is ticked when the group has outline text; on write, the outline text
    // becomes the condition.
    OutlineCB->setChecked(!group.OutlineText.isEmpty());
    DrillDownCB->setChecked(group.DrillDown);
    ResetPageNumbersCB->setChecked(group.ResetPageNumbers);
}

void TbwkGroupEditorForm::SourceChosen() {
    FieldCB->clear();
    QStringList fields;
    // The cast gives null for a component that is not a data set or a name that is not found,
    // which leaves the field list empty.
    if (auto* source = dynamic_cast<TbwkDataSet*>(report_.GetDataset(SourceCB->currentText()))) {
        try {
            source->GetFieldList(fields);
        } catch (const Exception&) {
            fields.clear(); // a source that cannot list its fields offers none
        }
    }
    FieldCB->addItems(fields);
}

QString TbwkGroupEditorForm::Condition() const {
    if (ExpressionRB->isChecked())
        return ExpressionE->text();
    // Builds Source."Field"; for example, source Orders and field Date give Orders."Date".
    return SourceCB->currentText() + QStringLiteral(".\"") + FieldCB->currentText() + u'"';
}

void TbwkGroupEditorForm::WriteTo(TbwkGroupHeader& group) const {
    group.Condition = Condition();
    group.KeepTogether = KeepTogetherCB->isChecked();
    group.StartNewPage = StartNewPageCB->isChecked();
    group.DrillDown = DrillDownCB->isChecked();
    group.ResetPageNumbers = ResetPageNumbersCB->isChecked();
    // Must come after the condition is written, since it copies the new condition.
    group.OutlineText = OutlineCB->isChecked() ? group.Condition : QString();
}

// ---- data band

TbwkDataBandEditorForm::TbwkDataBandEditorForm(const TbwkDataBand& band, TbwkReport& report,
                                               QWidget* parent)
    : QDialog(parent), report_(report) {
    LoadDesignerResources();
    setWindowTitle(band.Name());
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    SourceCB = new QComboBox(this);
    // Index 0 is the "not assigned" entry, so sources start at index 1; WriteTo relies on this.
    SourceCB->addItem(ResourceText("dbNotAssigned"));
    for (const auto& [name, source] : sortedSources(report_))
        SourceCB->addItem(name);
    CountE = new QSpinBox(this);
    CountE->setRange(0, std::numeric_limits<int>::max());
    form->addRow(ResourceText("3302"), SourceCB);
    form->addRow(ResourceText("3207"), CountE);
    layout->addLayout(form);
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
    // A data set whose name is not in the list shows as not assigned.
    const int source = band.DataSet() ? SourceCB->findText(band.DataSet()->UserName()) : -1;
    SourceCB->setCurrentIndex(std::max(source, 0));
    CountE->setValue(band.RowCount());
    // Connected after the initial values are set, so loading does not zero the count. Any later
    // change of source resets the count to 0.
    connect(SourceCB, &QComboBox::currentIndexChanged, this, [this] { CountE->setValue(0); });
}

void TbwkDataBandEditorForm::WriteTo(TbwkDataBand& band) const {
    const int index = SourceCB->currentIndex();
    // Choosing index 0 removes the band's data set.
    band.SetDataSet(index > 0
                        ? dynamic_cast<TbwkDataSet*>(report_.GetDataset(SourceCB->currentText()))
                        : nullptr);
    band.SetRowCount(CountE->value());
}

bool EditGroupHeader(DesignerContext& designer, TbwkGroupHeader& group) {
    TbwkGroupEditorForm dialog(group, designer.Report(), designer.Window());
    // The lambda captures the dialog and designer by reference; both stay alive while exec runs
    // inside this function.
    dialog.EditExpression = [&](QString& text) {
        return EditExpression(&dialog, designer.Report(), text);
    };
    // On cancel the group is left untouched and false is returned.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.WriteTo(group);
    return true;
}

bool EditDataBand(DesignerContext& designer, TbwkDataBand& band) {
    TbwkDataBandEditorForm dialog(band, designer.Report(), designer.Window());
    // On cancel the band is left untouched and false is returned.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.WriteTo(band);
    return true;
}

} // namespace bw::designer
