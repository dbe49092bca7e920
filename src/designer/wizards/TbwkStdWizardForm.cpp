/*
 * Runs the report wizard as stacked pages: data source, shown fields, grouping fields, page layout
 * and, for the Standard kind only, a style set. Construction records the report's database data
 * sets, then empties the report for the chosen kind and reloads the designer. Any change to the
 * selected fields rebuilds the group lists from them. Plan() reads every page's widgets into a
 * TbwkStdReportPlan, and accept() builds the report from it; on failure the report is emptied
 * again and the dialog stays open.
 */
#include "designer/wizards/TbwkStdWizardForm.h"

#include "core/Error.h"
#include "designer/DesignerContext.h"
#include "designer/wizards/SourceFieldsScope.h"
#include "designer/wizards/WizardPreview.h"
#include "designer/wizards/WizardStyleSheet.h"
#include "platform/EntryPoint.h"
#include "platform/UiServices.h"
#include "report/model/TbwkDBDataset.h"
#include "report/model/TbwkDataSetItems.h"
#include "report/model/TbwkReport.h"
#include "report/model/TbwkStyles.h"
#include "report/persist/Resources.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <algorithm>

namespace bw::designer {

using namespace bw::report;

namespace {

QString caption(int number) {
    return Resources().Get(QString::number(number));
}

// Creates a named push button with a numbered caption, owned by parent, and appends it to layout.
QPushButton* button(QWidget* parent, QBoxLayout* layout, int captionNumber, const char* name) {
    auto* b = new QPushButton(caption(captionNumber), parent);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
}

QListWidget* list(QWidget* parent, const char* name) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Size of both preview images; WizardSampleImage scales the sample page to its width.
constexpr QSize kPreviewSize(320, 160);

// The texts of all entries, top to bottom; used to copy fields between steps and into the plan.
QStringList texts(const QListWidget& list) {
    QStringList result;
    for (int i = 0; i < list.count(); ++i)
        result.append(list.item(i)->text());
    return result;
}

// Moves the selected entries of `from` to the end of `to`, keeping their order; the entry at the
// index of the first moved one (or the last) is selected afterwards. False when none moved.
bool moveSelected(QListWidget& from, QListWidget& to) {
    // Collected first: taking an item moves the current entry, which may select the next one.
    QList<int> rows;
    for (int i = 0; i < from.count(); ++i)
        if (from.item(i)->isSelected())
            rows.append(i);
    if (rows.isEmpty())
        return false;
    // Copies reach the target before any removal, so the numbers in rows still index the original
    // items.
    for (const int row : rows)
        to.addItem(from.item(row)->text());
    // Signals from `from` are blocked while entries are taken out, so its listeners see no
    // intermediate changes.
    const QSignalBlocker quiet(from);
    // Removed from the back so earlier row numbers stay valid; for rows 1 and 3, row 3 goes first,
    // then row 1.
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        delete from.takeItem(rows[i]);
    from.clearSelection();
    if (from.count())
        from.setCurrentRow(std::min(rows.first(), from.count() - 1));
    return true;
}

// Exchanges the current entry with its neighbour (step -1 up, +1 down); the moved entry stays
// current. False at either end.
bool exchange(QListWidget& list, int step) {
    const int row = list.currentRow();
    const int other = row + step;
    // Rejects a missing current row and both ends: row 0 with step -1 gives -1, and the last row
    // with +1 gives count.
    if (row < 0 || other < 0 || other >= list.count())
        return false;
    // takeItem removes without deleting, so the same item object is reinserted at the neighbour's
    // row.
    QListWidgetItem* item = list.takeItem(row);
    list.insertItem(other, item);
    list.clearSelection();
    list.setCurrentRow(other);
    return true;
}

} // namespace

TbwkStdWizardForm::TbwkStdWizardForm(DesignerContext& designer, TbwkReportKind kind)
    : QDialog(designer.Window()), designer_(designer), kind_(kind),
      styleSheet_(WizardStyleSheet()) {
    setWindowTitle(caption(5600));
    // The database sources the report offers, taken before the report is cleared.
    TbwkReport& report = designer_.Report();
    // Only TbwkCustomDBDataSet sources are offered; a data set listed twice is kept once.
    for (int i = 0; i < report.DataSets().Count(); ++i)
        if (auto* source =
                dynamic_cast<TbwkCustomDBDataSet*>(report.DataSets().Items(i)->DataSet()))
            if (!sources_.contains(source))
                sources_.append(source);
    // Sorted case-insensitively by UserName. The data step adds rows in this order, so a source
    // row indexes sources_ (see chosenSource).
    std::sort(sources_.begin(), sources_.end(), [](TbwkDataSet* a, TbwkDataSet* b) {
        return a->UserName().compare(b->UserName(), Qt::CaseInsensitive) < 0;
    });
    {
        // The lock spans the clearing, and the guard reloads the designer even when
        // MakeEmptyReport throws.
        const DesignerLock lock(designer_);
        const auto reload = qScopeGuard([&] { designer_.ReloadReport(); });
        MakeEmptyReport(designer_, kind_);
    }

    auto* layout = new QVBoxLayout(this);
    steps_ = new QStackedWidget(this);
    layout->addWidget(steps_);
    // Pages are added in Step order, so steps_'s index matches CurrentStep(). The style page
    // exists only for the Standard kind, which makes the dot-matrix wizard one step shorter.
    buildDataStep();
    buildFieldsStep();
    buildGroupsStep();
    buildLayoutStep();
    if (kind_ == TbwkReportKind::Standard)
        buildStyleStep();

    auto* buttons = new QDialogButtonBox(this);
    back_ = buttons->addButton(caption(5627), QDialogButtonBox::ActionRole);
    next_ = buttons->addButton(caption(5628), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Ok)->setText(caption(1));
    buttons->addButton(QDialogButtonBox::Cancel)->setText(caption(2));
    buttons->addButton(QDialogButtonBox::Help)->setShortcut(QKeySequence(Qt::Key_F1));
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [] { Resources().Help(QStringLiteral("TbwkStdWizardForm")); });
    connect(back_, &QPushButton::clicked, this, &TbwkStdWizardForm::Back);
    connect(next_, &QPushButton::clicked, this, &TbwkStdWizardForm::Next);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Selecting row 0 fires currentRowChanged and so reloads the fields. The explicit reload
    // covers an empty source list, where it clears the field and group lists.
    if (sourceList_->count())
        sourceList_->setCurrentRow(0);
    reloadFields(FieldChoice::NoneSelected);
    // styleSets_ is null for dot-matrix reports; selecting row 0 draws the first style preview.
    if (styleSets_ && styleSets_->count())
        styleSets_->setCurrentRow(0);
    updateButtons();
}

TbwkStdWizardForm::~TbwkStdWizardForm() = default;

void TbwkStdWizardForm::buildDataStep() {
    auto* page = new QWidget(steps_);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(caption(5606), page));
    sourceList_ = list(page, "sources");
    for (TbwkDataSet* source : sources_)
        sourceList_->addItem(source->UserName());
    layout->addWidget(sourceList_);
    // No table or query wizards are registered in this program: their buttons stay disabled.
    auto* row = new QHBoxLayout;
    button(page, row, 5630, "newTable")->setEnabled(false);
    button(page, row, 5629, "newQuery")->setEnabled(false);
    layout->addLayout(row);
    // Changing the source drops all field choices: its fields come back as available, with none
    // selected.
    connect(sourceList_, &QListWidget::currentRowChanged, this,
            [this] { reloadFields(FieldChoice::NoneSelected); });
    steps_->addWidget(page);
}

void TbwkStdWizardForm::buildFieldsStep() {
    auto* page = new QWidget(steps_);
    auto* layout = new QHBoxLayout(page);
    availableFields_ = list(page, "availableFields");
    selectedFields_ = list(page, "selectedFields");
    availableFields_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    selectedFields_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QVBoxLayout;
    layout->addWidget(availableFields_);
    layout->addLayout(buttons);
    layout->addWidget(selectedFields_);
    // Moves that change the selected fields rebuild the group step, dropping the groups chosen so
    // far.
    connect(button(page, buttons, 5611, "addField"), &QPushButton::clicked, this, [this] {
        if (moveSelected(*availableFields_, *selectedFields_))
            resetGroups();
    });
    // Add all reloads the source's fields straight into the selected list, in source order, rather
    // than moving entries.
    connect(button(page, buttons, 5612, "addAllFields"), &QPushButton::clicked, this,
            [this] { reloadFields(FieldChoice::AllSelected); });
    connect(button(page, buttons, 5613, "removeField"), &QPushButton::clicked, this, [this] {
        if (moveSelected(*selectedFields_, *availableFields_))
            resetGroups();
    });
    connect(button(page, buttons, 5614, "removeAllFields"), &QPushButton::clicked, this,
            [this] { reloadFields(FieldChoice::NoneSelected); });
    connect(button(page, buttons, 5625, "fieldUp"), &QPushButton::clicked, this, [this] {
        if (exchange(*selectedFields_, -1))
            resetGroups();
    });
    connect(button(page, buttons, 5626, "fieldDown"), &QPushButton::clicked, this, [this] {
        if (exchange(*selectedFields_, +1))
            resetGroups();
    });
    steps_->addWidget(page);
}

void TbwkStdWizardForm::buildGroupsStep() {
    auto* page = new QWidget(steps_);
    auto* layout = new QHBoxLayout(page);
    groupFields_ = list(page, "groupFields");
    groups_ = list(page, "groups");
    auto* buttons = new QVBoxLayout;
    layout->addWidget(groupFields_);
    layout->addLayout(buttons);
    layout->addWidget(groups_);
    // Moving a field into groups_ takes it out of groupFields_, which Plan() uses as the columns,
    // so a field is either a column or a group level.
    connect(button(page, buttons, 5615, "addGroup"), &QPushButton::clicked, this,
            [this] { moveSelected(*groupFields_, *groups_); });
    connect(button(page, buttons, 5616, "removeGroup"), &QPushButton::clicked, this,
            [this] { moveSelected(*groups_, *groupFields_); });
    connect(button(page, buttons, 5625, "groupUp"), &QPushButton::clicked, this,
            [this] { exchange(*groups_, -1); });
    connect(button(page, buttons, 5626, "groupDown"), &QPushButton::clicked, this,
            [this] { exchange(*groups_, +1); });
    steps_->addWidget(page);
}

void TbwkStdWizardForm::buildLayoutStep() {
    auto* page = new QWidget(steps_);
    auto* layout = new QHBoxLayout(page);
    // Builds a two-option group box whose first option starts checked and returns the second, so
    // its checked state alone tells the choice.
    const auto choice = [page, layout](int title, int first, int second, const char* secondName) {
        auto* box = new QGroupBox(caption(title), page);
        auto* boxLayout = new QVBoxLayout(box);
        auto* a = new QRadioButton(caption(first), box);
        auto* b = new QRadioButton(caption(second), box);
        b->setObjectName(QString::fromLatin1(secondName));
        a->setChecked(true);
        boxLayout->addWidget(a);
        boxLayout->addWidget(b);
        layout->addWidget(box);
        return b;
    };
    // A checked landscape_ means landscape and a checked columnar_ means columnar; unchecked means
    // portrait and tabular.
    landscape_ = choice(5617, 5618, 5619, "landscape");
    columnar_ = choice(5620, 5621, 5622, "columnar");
    fitToWidth_ = new QCheckBox(caption(5623), page);
    fitToWidth_->setObjectName(QStringLiteral("fitToWidth"));
    layout->addWidget(fitToWidth_);
    layoutPreview_ = new QLabel(page);
    layoutPreview_->setObjectName(QStringLiteral("layoutPreview"));
    layout->addWidget(layoutPreview_);
    // The layout preview uses the first style set for Standard reports with a non-empty sheet,
    // else draws unstyled (nullptr). It repaints whenever the layout option toggles.
    const auto paint = [this] {
        const TbwkStyles* first = kind_ == TbwkReportKind::Standard && styleSheet_->Count()
                                      ? styleSheet_->Items(0)
                                      : nullptr;
        layoutPreview_->setPixmap(QPixmap::fromImage(WizardSampleImage(
            columnar_->isChecked() ? TbwkWizardLayout::Columnar : TbwkWizardLayout::Tabular, first,
            kPreviewSize)));
    };
    connect(columnar_, &QRadioButton::toggled, this, paint);
    paint();
    steps_->addWidget(page);
}

void TbwkStdWizardForm::buildStyleStep() {
    auto* page = new QWidget(steps_);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(caption(5624), page));
    styleSets_ = list(page, "styleSets");
    stylePreview_ = new QLabel(page);
    stylePreview_->setObjectName(QStringLiteral("stylePreview"));
    // Connected before rows are added, and the constructor selects row 0 afterwards so the preview
    // appears. Rows follow the sheet's indexes.
    connect(styleSets_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            stylePreview_->setPixmap(QPixmap::fromImage(WizardSampleImage(
                TbwkWizardLayout::Tabular, styleSheet_->Items(row), kPreviewSize)));
    });
    for (int i = 0; i < styleSheet_->Count(); ++i)
        styleSets_->addItem(styleSheet_->Items(i)->Name);
    layout->addWidget(styleSets_);
    layout->addWidget(stylePreview_);
    steps_->addWidget(page);
}

// Casts the page index to Step; valid because pages are added in enum order.
TbwkStdWizardForm::Step TbwkStdWizardForm::CurrentStep() const {
    return Step(steps_->currentIndex());
}

// Stays on the last page; updateButtons then disables Next there, and Back on the first page.
void TbwkStdWizardForm::Next() {
    if (steps_->currentIndex() < steps_->count() - 1)
        steps_->setCurrentIndex(steps_->currentIndex() + 1);
    updateButtons();
}

void TbwkStdWizardForm::Back() {
    if (steps_->currentIndex() > 0)
        steps_->setCurrentIndex(steps_->currentIndex() - 1);
    updateButtons();
}

void TbwkStdWizardForm::updateButtons() {
    back_->setEnabled(steps_->currentIndex() > 0);
    next_->setEnabled(steps_->currentIndex() < steps_->count() - 1);
}

TbwkDataSet* TbwkStdWizardForm::chosenSource() const {
    const int row = sourceList_->currentRow();
    return row >= 0 && row < sources_.size() ? sources_[row] : nullptr;
}

void TbwkStdWizardForm::reloadFields(FieldChoice choice) {
    availableFields_->clear();
    selectedFields_->clear();
    if (TbwkDataSet* source = chosenSource()) {
        QStringList fields;
        // The field list is read while a SourceFieldsScope for the source is alive, inside
        // platform::Guarded.
        platform::Guarded([&] {
            const SourceFieldsScope open(source);
            source->GetFieldList(fields);
        });
        (choice == FieldChoice::AllSelected ? selectedFields_ : availableFields_)->addItems(fields);
    }
    resetGroups();
}

// groupFields_ restarts as a copy of the selected fields in their order, and all groups are
// dropped.
void TbwkStdWizardForm::resetGroups() {
    groupFields_->clear();
    groups_->clear();
    groupFields_->addItems(texts(*selectedFields_));
}

// columns are the selected fields not moved into groups, in their order. For example, selected A,
// B, C with B grouped gives columns A, C and groups B.
TbwkStdReportPlan TbwkStdWizardForm::Plan() const {
    TbwkStdReportPlan plan;
    plan.kind = kind_;
    plan.source = chosenSource();
    plan.columns = texts(*groupFields_);
    plan.groups = texts(*groups_);
    plan.orientation = landscape_->isChecked() ? poLandscape : poPortrait;
    plan.layout = columnar_->isChecked() ? TbwkWizardLayout::Columnar : TbwkWizardLayout::Tabular;
    plan.fitToPageWidth = fitToWidth_->isChecked();
    // Style sets apply only when the style page exists and a row is current; otherwise plan.styles
    // keeps its default.
    if (styleSets_ && styleSets_->currentRow() >= 0)
        plan.styles = styleSheet_->Items(styleSets_->currentRow());
    return plan;
}

void TbwkStdWizardForm::accept() {
    const DesignerLock lock(designer_);
    const auto reload = qScopeGuard([&] { designer_.ReloadReport(); });
    try {
        BuildStdReport(designer_.Report(), Plan());
    } catch (const bw::Exception& error) {
        MakeEmptyReport(designer_, kind_); // no half-built report
        bw::platform::ui().showError(error.message());
        return; // the dialog stays open for another choice
    }
    QDialog::accept();
}

} // namespace bw::designer
