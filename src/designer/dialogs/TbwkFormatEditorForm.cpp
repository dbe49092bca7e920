/*
 * Shows and edits a TbwkFormat through TbwkFormatPage, which the format dialog wraps with OK and
 * Cancel. Choosing a category reloads its presets from the resources. Each preset's sample goes
 * into the list, and its format string goes into formats_ at the same row. Clicking a preset
 * copies that string into the format box. Show fills the controls from a format, WriteTo writes
 * them back, and EditDisplayFormat calls WriteTo only when the dialog is accepted.
 */
#include "designer/dialogs/TbwkFormatEditorForm.h"

#include "designer/DesignerCaptions.h"
#include "designer/DesignerContext.h"
#include "preview/DialogParts.h"
#include "report/persist/Resources.h"
#include "report/views/TbwkMemoFormats.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw::designer {

using preview::ResourceText;
using namespace bw::report;

namespace {

// Resource names of the categories, indexed by format kind; the category list shows their texts in
// this order, so a list row is a kind.
const char* const kCategories[] = {"fkText", "fkNumber", "fkDateTime", "fkBoolean"};

} // namespace

TbwkFormatPage::TbwkFormatPage(QWidget* parent) : QWidget(parent) {
    LoadDesignerResources();
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(ResourceText("4501"), this));
    CategoryLB = new QListWidget(this);
    for (const char* category : kCategories)
        CategoryLB->addItem(ResourceText(category));
    left->addWidget(CategoryLB);
    layout->addLayout(left);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(ResourceText("4502"), this));
    FormatLB = new QListWidget(this);
    right->addWidget(FormatLB);
    auto* fields = new QFormLayout;
    FormatE = new QLineEdit(this);
    SeparatorE = new QLineEdit(this);
    SeparatorE->setMaxLength(1);
    fields->addRow(ResourceText("4503"), FormatE);
    fields->addRow(ResourceText("4504"), SeparatorE);
    right->addLayout(fields);
    layout->addLayout(right);
    connect(CategoryLB, &QListWidget::currentRowChanged, this, [this] { categoryChosen(); });
    connect(FormatLB, &QListWidget::itemClicked, this, [this] {
        // formats_ runs parallel to FormatLB's rows; the range check keeps an out-of-step row from
        // reading past formats_.
        if (const int row = FormatLB->currentRow(); row >= 0 && row < formats_.size())
            FormatE->setText(formats_.at(row));
    });
}

QStringList TbwkFormatPage::Presets(int kind) {
    LoadDesignerResources();
    QStringList presets;
    // The text category and any kind outside the table have no presets.
    if (kind <= fkText || kind > fkBoolean)
        return presets;
    for (int i = 1; i <= 10; ++i) {
        // Keys are the category name plus 1 to 10, e.g. fkNumber3 for kind 1 at i = 3.
        const QString text =
            Resources().Get(QString::fromLatin1(kCategories[kind]) + QString::number(i));
        // A name without a text looks up as itself.
        if (!text.contains(QLatin1String("fk")))
            presets << text;
    }
    return presets;
}

void TbwkFormatPage::categoryChosen() {
    const int kind = CategoryLB->currentRow();
    FormatLB->clear();
    formats_.clear();
    for (const QString& preset : Presets(kind)) {
        // A preset "12.5;0.0" lists as 12.5 and stores 0.0; without a semicolon indexOf gives -1,
        // left(-1) keeps the whole text and the stored format is empty.
        const qsizetype semicolon = preset.indexOf(u';');
        FormatLB->addItem(preset.left(semicolon));
        formats_ << (semicolon >= 0 ? preset.mid(semicolon + 1) : QString());
    }
    // Only the numeric category takes a decimal separator.
    SeparatorE->setEnabled(kind == fkNumeric);
}

void TbwkFormatPage::Show(const TbwkFormat& format) {
    CategoryLB->setCurrentRow(int(format.Kind));
    // setCurrentRow emits no signal when the row is already current, so categoryChosen is called
    // directly to make the presets match the format's kind.
    categoryChosen();
    FormatE->setText(format.FormatStr);
    SeparatorE->setText(format.DecimalSeparator);
    // Selects the preset whose format equals the format string, or none (row -1) for a custom one;
    // this fires no itemClicked, so FormatE keeps the text just set.
    FormatLB->setCurrentRow(int(formats_.indexOf(format.FormatStr)));
}

void TbwkFormatPage::WriteTo(TbwkFormat& format) const {
    // With no category selected the row is -1, and the kind falls back to 0.
    format.Kind = TbwkFormatKind(std::max(CategoryLB->currentRow(), 0));
    format.FormatStr = FormatE->text();
    // Only the first character is kept, whatever text the box holds.
    format.DecimalSeparator = SeparatorE->text().left(1);
}

TbwkFormatEditorForm::TbwkFormatEditorForm(const TbwkFormat& format, QWidget* parent)
    : QDialog(parent) {
    LoadDesignerResources();
    setWindowTitle(ResourceText("4500"));
    auto* layout = new QVBoxLayout(this);
    Page = new TbwkFormatPage(this);
    Page->Show(format);
    layout->addWidget(Page);
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
}

bool EditDisplayFormat(DesignerContext& designer, TbwkFormat& format) {
    TbwkFormatEditorForm dialog(format, designer.Window());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's format changes only on OK.
    dialog.Page->WriteTo(format);
    return true;
}

} // namespace bw::designer
