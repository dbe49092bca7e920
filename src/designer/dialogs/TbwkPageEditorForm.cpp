/*
 * Builds the page options dialog, fills it from a report page, and keeps paper size, orientation
 * and dimensions consistent through the current printer while the user edits. Lengths are shown in
 * the designer's unit and turned into millimetres on every read, per axis. The updating_ flag,
 * held true by fill and applyPaper, stops the field reactions from acting on changes the code
 * makes itself. accept checks every number before closing, and WriteTo, run by EditPageOptions
 * after OK, copies the same values to the page and to the page of each subreport found under it.
 */
#include "designer/dialogs/TbwkPageEditorForm.h"

#include "core/Error.h"
#include "core/Numbers.h"
#include "designer/DesignerCaptions.h"
#include "designer/DesignerContext.h"
#include "preview/DialogParts.h"
#include "report/model/PaperSizes.h"
#include "report/model/TbwkPage.h"
#include "report/printing/TbwkPrinters.h"
#include "report/views/TbwkSubreport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace bw::designer {

using preview::ResourceText;
using namespace bw::report;

namespace {

// Tray code chosen when a page's tray is not in the printer's list.
constexpr int kDefaultTray = 7;

// Every subreport among the descendants of a component.
void collectSubreports(const TbwkComponent& parent, QList<TbwkSubreport*>& found) {
    for (TbwkComponent* child : parent.Objects()) {
        if (auto* subreport = dynamic_cast<TbwkSubreport*>(child))
            found.append(subreport);
        collectSubreports(*child, found);
    }
}

} // namespace

TbwkPageEditorForm::TbwkPageEditorForm(const TbwkReportPage& page, TbwkDesignerUnits units,
                                       QWidget* parent)
    : QDialog(parent), units_(units), printer_(TbwkPrinters::Instance().Printer()) {
    LoadDesignerResources();
    setWindowTitle(ResourceText("2700"));
    auto* tabs = new QTabWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);

    const QString unit = UnitLabel(units_);
    // The lambda holds a reference to the local unit text; it runs only inside this constructor,
    // while that local lives.
    const auto lengthRow = [this, &unit](QFormLayout* form, const char* caption) {
        auto* field = new QLineEdit(this);
        auto* row = new QHBoxLayout;
        row->addWidget(field);
        row->addWidget(new QLabel(unit, this));
        form->addRow(ResourceText(caption), row);
        return field;
    };

    auto* paperTab = new QWidget(tabs);
    tabs->addTab(paperTab, ResourceText("2701"));
    auto* paperLayout = new QVBoxLayout(paperTab);
    auto* sizeGroup = new QGroupBox(ResourceText("2704"), paperTab);
    auto* sizeForm = new QFormLayout(sizeGroup);
    SizeCB = new QComboBox(sizeGroup);
    // The list holds the printer's paper names, and sizes are found again by name through IndexOf
    // and CodeOf.
    SizeCB->addItems(printer_.PaperSizes.Names());
    sizeForm->addRow(SizeCB);
    WidthE = lengthRow(sizeForm, "2702");
    HeightE = lengthRow(sizeForm, "2703");
    paperLayout->addWidget(sizeGroup);

    auto* orientationGroup = new QGroupBox(ResourceText("2705"), paperTab);
    auto* orientationRow = new QHBoxLayout(orientationGroup);
    PortraitRB = new QRadioButton(ResourceText("2714"), orientationGroup);
    LandscapeRB = new QRadioButton(ResourceText("2715"), orientationGroup);
    PortraitImage = new QLabel(QStringLiteral("▯"), orientationGroup);
    LandscapeImage = new QLabel(QStringLiteral("▭"), orientationGroup);
    for (QWidget* w :
         std::initializer_list<QWidget*>{PortraitImage, LandscapeImage, PortraitRB, LandscapeRB})
        orientationRow->addWidget(w);
    paperLayout->addWidget(orientationGroup);

    auto* marginGroup = new QGroupBox(ResourceText("2710"), paperTab);
    auto* marginForm = new QFormLayout(marginGroup);
    LeftE = lengthRow(marginForm, "2706");
    TopE = lengthRow(marginForm, "2707");
    RightE = lengthRow(marginForm, "2708");
    BottomE = lengthRow(marginForm, "2709");
    paperLayout->addWidget(marginGroup);

    auto* trayGroup = new QGroupBox(ResourceText("2711"), paperTab);
    auto* trayForm = new QFormLayout(trayGroup);
    Bin1CB = new QComboBox(trayGroup);
    Bin2CB = new QComboBox(trayGroup);
    Bin1CB->addItems(printer_.Trays.Names());
    Bin2CB->addItems(printer_.Trays.Names());
    trayForm->addRow(ResourceText("2712"), Bin1CB);
    trayForm->addRow(ResourceText("2713"), Bin2CB);
    paperLayout->addWidget(trayGroup);

    auto* otherTab = new QWidget(tabs);
    tabs->addTab(otherTab, ResourceText("2716"));
    auto* otherLayout = new QVBoxLayout(otherTab);
    auto* columnGroup = new QGroupBox(ResourceText("2717"), otherTab);
    auto* columnForm = new QFormLayout(columnGroup);
    ColumnsSB = new QSpinBox(columnGroup);
    // Zero columns is allowed here; ColumnsChanged lays it out as one.
    ColumnsSB->setRange(0, TbwkReportPage::kMaxColumns);
    ColumnsSB->setReadOnly(false);
    // With keyboard tracking off, valueChanged fires when the edit ends, so typing "12" lays out
    // columns once rather than for "1" and then "12".
    ColumnsSB->setKeyboardTracking(false);
    columnForm->addRow(ResourceText("2718"), ColumnsSB);
    ColumnWidthE = lengthRow(columnForm, "2719");
    PositionsM = new QPlainTextEdit(columnGroup);
    columnForm->addRow(ResourceText("2720"), PositionsM);
    otherLayout->addWidget(columnGroup);
    auto* otherGroup = new QGroupBox(ResourceText("2721"), otherTab);
    auto* otherForm = new QFormLayout(otherGroup);
    DuplexCB = new QComboBox(otherGroup);
    // fill uses the page's duplex value as the index and writePage turns the index back into the
    // mode, so this order must match TbwkDuplexMode's.
    DuplexCB->addItems({ResourceText("dupDefault"), ResourceText("dupVert"),
                        ResourceText("dupHorz"), ResourceText("dupSimpl")});
    otherForm->addRow(ResourceText("2722"), DuplexCB);
    const auto check = [this, otherForm](const char* caption) {
        auto* box = new QCheckBox(ResourceText(caption), this);
        otherForm->addRow(box);
        return box;
    };
    PrintOnPreviousCB = check("2723");
    MirrorMarginsCB = check("2724");
    LargeHeightCB = check("2725");
    EndlessWidthCB = check("2726");
    EndlessHeightCB = check("2727");
    otherLayout->addWidget(otherGroup);
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));

    // toggled fires when the button is checked or unchecked, so either orientation runs the
    // reaction; activated and textEdited come only from the user, not from setCurrentIndex or
    // setText.
    connect(LandscapeRB, &QRadioButton::toggled, this, [this] { OrientationChanged(); });
    connect(SizeCB, &QComboBox::activated, this, [this] { SizeChosen(); });
    connect(WidthE, &QLineEdit::textEdited, this, [this] { DimensionTyped(); });
    connect(HeightE, &QLineEdit::textEdited, this, [this] { DimensionTyped(); });
    connect(ColumnsSB, &QSpinBox::valueChanged, this, [this] { ColumnsChanged(); });
    // Filled after the connections; updating_ keeps the reactions from acting on the values fill
    // sets.
    fill(page);
}

double TbwkPageEditorForm::millimetres(const QLineEdit* field, TbwkAxis axis) const {
    return UnitsToMillimetres(ReadDialogNumber(field->text()), units_, axis);
}

void TbwkPageEditorForm::showMillimetres(QLineEdit* field, double mm, TbwkAxis axis) const {
    field->setText(DialogNumberText(MillimetresToUnits(mm, units_, axis)));
}

void TbwkPageEditorForm::fill(const TbwkReportPage& page) {
    // The rollback restores updating_ to its former value when fill returns.
    const QScopedValueRollback updating(updating_, true);
    const int size = printer_.PaperSizes.IndexOf(page.PaperSize());
    // A paper size the printer does not list selects the custom entry.
    SizeCB->setCurrentIndex(size >= 0 ? size : printer_.PaperSizes.IndexOf(kCustomPaperSize));
    showMillimetres(WidthE, page.PaperWidth(), TbwkAxis::Horizontal);
    showMillimetres(HeightE, page.PaperHeight(), TbwkAxis::Vertical);
    (page.Orientation() == poLandscape ? LandscapeRB : PortraitRB)->setChecked(true);
    showMillimetres(LeftE, page.LeftMargin, TbwkAxis::Horizontal);
    showMillimetres(TopE, page.TopMargin, TbwkAxis::Vertical);
    showMillimetres(RightE, page.RightMargin, TbwkAxis::Horizontal);
    showMillimetres(BottomE, page.BottomMargin, TbwkAxis::Vertical);
    const auto tray = [this](int code) {
        const int index = printer_.Trays.IndexOf(code);
        return index >= 0 ? index : printer_.Trays.IndexOf(kDefaultTray);
    };
    Bin1CB->setCurrentIndex(tray(page.Bin));
    Bin2CB->setCurrentIndex(tray(page.BinOtherPages));
    ColumnsSB->setValue(page.Columns());
    showMillimetres(ColumnWidthE, page.ColumnWidth, TbwkAxis::Horizontal);
    QStringList positions;
    for (const QString& entry : page.ColumnPositions)
        positions << DialogNumberText(MillimetresToUnits(
            bw::numbers::tryParseFloat(entry).value_or(0), units_, TbwkAxis::Horizontal));
    PositionsM->setPlainText(positions.join(u'\n'));
    DuplexCB->setCurrentIndex(int(page.Duplex));
    PrintOnPreviousCB->setChecked(page.PrintOnPreviousPage);
    MirrorMarginsCB->setChecked(page.MirrorMargins);
    LargeHeightCB->setChecked(page.LargeDesignHeight);
    EndlessWidthCB->setChecked(page.EndlessWidth);
    EndlessHeightCB->setChecked(page.EndlessHeight);
    // Sets the orientation image; applyPaper is skipped because updating_ is still true.
    OrientationChanged();
}

void TbwkPageEditorForm::OrientationChanged() {
    PortraitImage->setVisible(PortraitRB->isChecked());
    LandscapeImage->setVisible(!PortraitRB->isChecked());
    // Turning the page has the printer work out the paper again for the new orientation.
    if (!updating_)
        applyPaper(true);
}

void TbwkPageEditorForm::SizeChosen() {
    if (!updating_)
        applyPaper(false);
}

void TbwkPageEditorForm::applyPaper(bool exchange) {
    const QScopedValueRollback updating(updating_, true);
    // Reading the fields happens inside the check, so text that is not a number stops the update
    // without changing the fields.
    DialogChecksPass(nullptr, [&] {
        const int code = printer_.PaperSizes.CodeOf(SizeCB->currentText());
        const double width = millimetres(WidthE, TbwkAxis::Horizontal);
        const double height = millimetres(HeightE, TbwkAxis::Vertical);
        const TbwkPrinterOrientation orientation =
            PortraitRB->isChecked() ? poPortrait : poLandscape;
        // A custom size keeps its own dimensions; only turning it exchanges them.
        if (code == kCustomPaperSize && exchange)
            printer_.ApplyPaper(code, height, width, orientation);
        else
            printer_.ApplyPaper(code, width, height, orientation);
        // The fields show the printer's result; updating_ is still held, so setting them starts no
        // other reaction.
        showMillimetres(WidthE, printer_.PaperWidth, TbwkAxis::Horizontal);
        showMillimetres(HeightE, printer_.PaperHeight, TbwkAxis::Vertical);
    });
}

void TbwkPageEditorForm::DimensionTyped() {
    if (updating_)
        return;
    // Typing a width or height switches the list to the custom entry, or to the first entry when
    // the printer lists no custom size.
    const int custom = printer_.PaperSizes.IndexOf(kCustomPaperSize);
    SizeCB->setCurrentIndex(custom >= 0 ? custom : 0);
}

void TbwkPageEditorForm::ColumnsChanged() {
    if (updating_)
        return;
    DialogChecksPass(nullptr, [&] {
        // Zero columns lays out as one. Paper 210 mm wide with margins of 10 and 10 and three
        // columns: 190 mm printable, columns 63.33 mm wide at 0, 63.33 and 126.67, shown in the
        // designer's unit.
        const int count = std::max(ColumnsSB->value(), 1);
        const double printable = millimetres(WidthE, TbwkAxis::Horizontal) -
                                 millimetres(LeftE, TbwkAxis::Horizontal) -
                                 millimetres(RightE, TbwkAxis::Horizontal);
        const double width = printable / count;
        showMillimetres(ColumnWidthE, width, TbwkAxis::Horizontal);
        QStringList positions;
        for (int k = 0; k < count; ++k)
            positions << DialogNumberText(
                MillimetresToUnits(k * width, units_, TbwkAxis::Horizontal));
        PositionsM->setPlainText(positions.join(u'\n'));
    });
}

void TbwkPageEditorForm::accept() {
    // The seven length fields must hold numbers first; if not, the dialog stays open.
    if (!DialogNumbersValid({WidthE, HeightE, LeftE, TopE, RightE, BottomE, ColumnWidthE}))
        return;
    // Every position line must be a number, and the paper must keep a size.
    const bool valid =
        DialogChecksPass(PositionsM,
                         [&] {
                             // Blank lines are skipped; every other line must read as a number or
                             // the check fails on the positions box.
                             for (const QString& line : PositionsM->toPlainText().split(u'\n'))
                                 if (!line.trimmed().isEmpty())
                                     ReadDialogNumber(line);
                         }) &&
        DialogChecksPass(WidthE, [&] {
            // The negated comparisons also reject a value that is not a number, which would fail
            // both "> 0" and "<= 0".
            if (!(millimetres(WidthE, TbwkAxis::Horizontal) > 0) ||
                !(millimetres(HeightE, TbwkAxis::Vertical) > 0))
                throw Exception(invalidPropertyValueMessage());
        });
    if (valid)
        QDialog::accept();
}

void TbwkPageEditorForm::writePage(TbwkReportPage& page) const {
    page.SetOrientation(PortraitRB->isChecked() ? poPortrait : poLandscape);
    // The paper code comes from the name chosen in the list, with the typed width and height in
    // millimetres.
    page.SetSizeAndDimensions(printer_.PaperSizes.CodeOf(SizeCB->currentText()),
                              millimetres(WidthE, TbwkAxis::Horizontal),
                              millimetres(HeightE, TbwkAxis::Vertical));
    page.LeftMargin = millimetres(LeftE, TbwkAxis::Horizontal);
    page.TopMargin = millimetres(TopE, TbwkAxis::Vertical);
    page.RightMargin = millimetres(RightE, TbwkAxis::Horizontal);
    page.BottomMargin = millimetres(BottomE, TbwkAxis::Vertical);
    // Trays are stored by the code that belongs to the chosen name.
    page.Bin = printer_.Trays.CodeOf(Bin1CB->currentText());
    page.BinOtherPages = printer_.Trays.CodeOf(Bin2CB->currentText());
    page.SetColumns(ColumnsSB->value());
    page.ColumnWidth = millimetres(ColumnWidthE, TbwkAxis::Horizontal);
    page.ColumnPositions.clear();
    // Blank lines are dropped; each position is turned back into millimetres and stored as text,
    // as fill reads it.
    for (const QString& line : PositionsM->toPlainText().split(u'\n'))
        if (!line.trimmed().isEmpty())
            page.ColumnPositions << DialogNumberText(
                UnitsToMillimetres(ReadDialogNumber(line), units_, TbwkAxis::Horizontal));
    page.PrintOnPreviousPage = PrintOnPreviousCB->isChecked();
    page.MirrorMargins = MirrorMarginsCB->isChecked();
    page.EndlessWidth = EndlessWidthCB->isChecked();
    page.EndlessHeight = EndlessHeightCB->isChecked();
    page.LargeDesignHeight = LargeHeightCB->isChecked();
    // The index is turned straight into the mode, relying on the list order set in the
    // constructor.
    page.Duplex = TbwkDuplexMode(DuplexCB->currentIndex());
}

void TbwkPageEditorForm::WriteTo(TbwkReportPage& page) const {
    writePage(page);
    QList<TbwkSubreport*> subreports;
    collectSubreports(page, subreports);
    // Subreports with no page are skipped, and so is a subreport whose page is this page, which
    // would otherwise be written twice.
    for (TbwkSubreport* subreport : subreports)
        if (TbwkReportPage* inner = subreport->Page(); inner && inner != &page)
            writePage(*inner);
}

bool EditPageOptions(DesignerContext& designer, TbwkReportPage& page) {
    TbwkPageEditorForm dialog(page, designer.Units(), designer.Window());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The page is written only after OK, inside a check, after accept has already read every
    // field.
    DialogChecksPass(nullptr, [&] { dialog.WriteTo(page); });
    return true;
}

} // namespace bw::designer
