/*
 * The page setup dialog for one report page. It offers the paper size from the current printer's
 * list, width and height, orientation, margins, and whether the change is meant for the current
 * page or all pages. Lengths are shown in the designer's unit, read from the report's settings
 * file, and kept in millimetres. Load fills the fields under the loading_ flag so the handlers
 * stay quiet. Choosing a paper or orientation asks the printer for the resulting size, and typing
 * a size switches to the list's first entry. accept parses and checks all six fields before it
 * writes anything to the page; the dialog changes only the page it was given and reports the
 * scope.
 */
#include "preview/TbwkPageSettingsForm.h"

#include "core/IniFile.h"
#include "core/Numbers.h"
#include "core/PropertyRegistry.h"
#include "platform/UiServices.h"
#include "preview/DialogParts.h"
#include "report/model/PaperSizes.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/printing/TbwkPrinters.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <cmath>

namespace bw::preview {

using namespace bw::report;

namespace {

// Millimetres per displayed unit: 25.4 for an inch, 10 for a centimetre.
double millimetresPerUnit(TbwkDisplayUnit unit) {
    return unit == TbwkDisplayUnit::Inches ? 25.4 : 10;
}

} // namespace

TbwkPageSettingsForm::TbwkPageSettingsForm(TbwkReportPage& page, TbwkDisplayUnit unit,
                                           QWidget* parent)
    : QDialog(parent), page_(page), unit_(unit) {
    setWindowTitle(ResourceText("400"));
    const QString unitText = ResourceText(unit == TbwkDisplayUnit::Inches ? "uInch" : "uCm");
    // A length field in a grid row: caption, field, unit.
    auto addLength = [&](QGridLayout* grid, int row, const char* caption, QWidget* parent) {
        auto* edit = new QLineEdit(parent);
        grid->addWidget(new QLabel(ResourceText(caption), parent), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(unitText, parent), row, 2);
        return edit;
    };

    auto* sizeGroup = new QGroupBox(ResourceText("403"), this);
    auto* sizeGrid = new QGridLayout(sizeGroup);
    SizeCB = new QComboBox(sizeGroup);
    sizeGrid->addWidget(SizeCB, 0, 0, 1, 3);
    WidthE = addLength(sizeGrid, 1, "401", sizeGroup);
    HeightE = addLength(sizeGrid, 2, "402", sizeGroup);

    auto* orientationGroup = new QGroupBox(ResourceText("404"), this);
    PortraitRB = new QRadioButton(ResourceText("410"), orientationGroup);
    LandscapeRB = new QRadioButton(ResourceText("411"), orientationGroup);
    auto* orientation = new QVBoxLayout(orientationGroup);
    orientation->addWidget(PortraitRB);
    orientation->addWidget(LandscapeRB);

    auto* marginsGroup = new QGroupBox(ResourceText("409"), this);
    auto* marginsGrid = new QGridLayout(marginsGroup);
    LeftE = addLength(marginsGrid, 0, "405", marginsGroup);
    TopE = addLength(marginsGrid, 1, "406", marginsGroup);
    RightE = addLength(marginsGrid, 2, "407", marginsGroup);
    BottomE = addLength(marginsGrid, 3, "408", marginsGroup);

    auto* otherGroup = new QGroupBox(ResourceText("412"), this);
    CurrentPageRB = new QRadioButton(ResourceText("413"), otherGroup);
    AllPagesRB = new QRadioButton(ResourceText("414"), otherGroup);
    CurrentPageRB->setChecked(true);
    auto* other = new QVBoxLayout(otherGroup);
    other->addWidget(CurrentPageRB);
    other->addWidget(AllPagesRB);

    QDialogButtonBox* buttons = AddOkCancelButtons(*this, OkB, CancelB);

    auto* grid = new QGridLayout(this);
    grid->addWidget(sizeGroup, 0, 0);
    grid->addWidget(orientationGroup, 0, 1);
    grid->addWidget(marginsGroup, 1, 0);
    grid->addWidget(otherGroup, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);

    // The fields are filled before any signal is connected.
    Load();

    // toggled fires on PortraitRB both when it turns on and when it turns off, so this one
    // connection also covers choosing landscape.
    connect(SizeCB, &QComboBox::currentIndexChanged, this, &TbwkPageSettingsForm::ChoosePaper);
    connect(PortraitRB, &QRadioButton::toggled, this, &TbwkPageSettingsForm::ChoosePaper);
    // Typing a size makes the paper custom (the list's first entry) without asking the printer.
    const auto typedSize = [this] {
        // Raising loading_ around the index change makes ChoosePaper return at once. The rollback
        // restores the earlier value even when the flag was already set.
        const QScopedValueRollback<bool> suspended(loading_, true);
        SizeCB->setCurrentIndex(0);
    };
    connect(WidthE, &QLineEdit::textEdited, this, typedSize);
    connect(HeightE, &QLineEdit::textEdited, this, typedSize);
}

TbwkPageSettingsForm::~TbwkPageSettingsForm() = default;

TbwkDisplayUnit TbwkPageSettingsForm::DesignerUnit(const TbwkReport& report) {
    // Key Units in section Form4.TbwkDesignerForm: 1 means inches, and any other value, or 0 when
    // missing, means centimetres.
    const std::unique_ptr<bw::IniFile> settings = report.GetIniFile();
    return settings->readInteger(QStringLiteral("Form4.TbwkDesignerForm"), QStringLiteral("Units"),
                                 0) == 1
               ? TbwkDisplayUnit::Inches
               : TbwkDisplayUnit::Centimetres;
}

void TbwkPageSettingsForm::Load() {
    // The rollback clears loading_ again on return, so the combo and radio changes made here never
    // reach ChoosePaper.
    const QScopedValueRollback<bool> suspended(loading_, true);
    const TbwkCustomPrinter& printer = TbwkPrinters::Instance().Printer();
    SizeCB->clear();
    SizeCB->addItems(printer.PaperSizes.Names());
    // A paper size of the page that is missing from this printer's list shows the first entry.
    const int paper = printer.PaperSizes.IndexOf(page_.PaperSize());
    SizeCB->setCurrentIndex(paper >= 0 ? paper : 0);
    WidthE->setText(FromMillimetres(page_.PaperWidth()));
    HeightE->setText(FromMillimetres(page_.PaperHeight()));
    (page_.Orientation() == poLandscape ? LandscapeRB : PortraitRB)->setChecked(true);
    LeftE->setText(FromMillimetres(page_.LeftMargin));
    TopE->setText(FromMillimetres(page_.TopMargin));
    RightE->setText(FromMillimetres(page_.RightMargin));
    BottomE->setText(FromMillimetres(page_.BottomMargin));
}

void TbwkPageSettingsForm::ChoosePaper() {
    if (loading_)
        return;
    TbwkCustomPrinter& printer = TbwkPrinters::Instance().Printer();
    // The code is looked up by the displayed name. Only the custom code sends the typed lengths;
    // otherwise width and height go as 0.
    const int code = printer.PaperSizes.CodeOf(SizeCB->currentText());
    double width = 0, height = 0;
    if (code == kCustomPaperSize) {
        const std::optional<double> typedWidth = ToMillimetres(WidthE->text());
        const std::optional<double> typedHeight = ToMillimetres(HeightE->text());
        // A custom size needs both lengths; OK reports the field that is no number.
        if (!typedWidth || !typedHeight)
            return;
        width = *typedWidth;
        height = *typedHeight;
    }
    // The fields then show the width and height the printer settled on, converted to the display
    // unit.
    printer.ApplyPaper(code, width, height, LandscapeRB->isChecked() ? poLandscape : poPortrait);
    const QScopedValueRollback<bool> suspended(loading_, true);
    WidthE->setText(FromMillimetres(printer.PaperWidth));
    HeightE->setText(FromMillimetres(printer.PaperHeight));
}

// Whole values drop their decimals and others keep two. In centimetres, 210 mm shows "21" and 297
// mm shows "29.70".
QString TbwkPageSettingsForm::FromMillimetres(double value) const {
    const double shown = value / millimetresPerUnit(unit_);
    const double whole = std::round(shown);
    if (numbers::sameLength(shown, whole))
        return QString::number(whole, 'f', 0);
    return QString::number(shown, 'f', 2);
}

// In inches, "2.5" gives 63.5 mm; text that is no number gives nullopt.
std::optional<double> TbwkPageSettingsForm::ToMillimetres(const QString& text) const {
    const std::optional<double> value = numbers::tryParseFloat(text);
    if (!value)
        return std::nullopt;
    return *value * millimetresPerUnit(unit_);
}

TbwkPageSettingsScope TbwkPageSettingsForm::Scope() const {
    return AllPagesRB->isChecked() ? TbwkPageSettingsScope::AllPages
                                   : TbwkPageSettingsScope::CurrentPage;
}

// Replaces QDialog::accept. An early return keeps the dialog open with focus on the rejected
// field.
void TbwkPageSettingsForm::accept() {
    // Every field is read before the page changes.
    QLineEdit* const fields[] = {WidthE, HeightE, LeftE, TopE, RightE, BottomE};
    double millimetres[6];
    // The index order follows fields: 0 width, 1 height, 2 to 5 the left, top, right and bottom
    // margins.
    for (int i = 0; i < 6; ++i) {
        const std::optional<double> value = ToMillimetres(fields[i]->text());
        if (!value) {
            platform::ui().showError(numbers::invalidFloatMessage(fields[i]->text()));
            fields[i]->setFocus();
            return;
        }
        millimetres[i] = *value;
    }
    // A paper needs a positive size; the page would refuse it half-way through the change.
    if (!(millimetres[0] > 0) || !(millimetres[1] > 0)) {
        // The negated comparisons also reject NaN. Focus goes to the width when it is bad,
        // otherwise to the height.
        platform::ui().showError(invalidPropertyValueMessage());
        (millimetres[0] > 0 ? HeightE : WidthE)->setFocus();
        return;
    }
    // The paper code is looked up by the displayed name, as in ChoosePaper.
    const int code = TbwkPrinters::Instance().Printer().PaperSizes.CodeOf(SizeCB->currentText());
    page_.SetOrientation(LandscapeRB->isChecked() ? poLandscape : poPortrait);
    page_.SetSizeAndDimensions(code, millimetres[0], millimetres[1]);
    page_.LeftMargin = millimetres[2];
    page_.TopMargin = millimetres[3];
    page_.RightMargin = millimetres[4];
    page_.BottomMargin = millimetres[5];
    page_.UpdatePageSize();
    QDialog::accept();
}

// The unit comes from the designer settings when the page belongs to a TbwkReport, and is
// centimetres otherwise. scope is written only on OK.
bool RunPageSettingsDialog(TbwkReportPage& page, TbwkPageSettingsScope& scope) {
    const auto* report = dynamic_cast<const TbwkReport*>(page.Report());
    TbwkPageSettingsForm form(page, report ? TbwkPageSettingsForm::DesignerUnit(*report)
                                           : TbwkDisplayUnit::Centimetres);
    if (form.exec() != QDialog::Accepted)
        return false;
    scope = form.Scope();
    return true;
}

} // namespace bw::preview
