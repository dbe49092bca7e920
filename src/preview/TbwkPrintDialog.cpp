/*
 * Shows the print dialog for one report: Load copies the report's PrintOptions into the fields,
 * and accept writes them back along with the duplex mode and an optional file to print into.
 * Picking a printer makes it the active printer of TbwkPrinters at once. That is why the printer
 * active at construction is kept and reject restores it. The printer's papers are read only when a
 * non-default print mode needs a sheet, and sheetsRead_ tells whether the sheet list matches the
 * active printer. A file-scope LastChoice remembers copies, collate and range from the last OK,
 * and Load lays them over the report's options when the same report comes back.
 */
#include "preview/TbwkPrintDialog.h"

#include "core/Numbers.h"
#include "core/Ref.h"
#include "platform/UiServices.h"
#include "preview/DialogParts.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/PaperSizes.h"
#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/printing/TbwkPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>

namespace bw::preview {

using namespace bw::report;

namespace {

// Paper code that ApplyPrintModeRule looks for in the sheet list's item data, to preselect a sheet
// when a non-default print mode has none chosen.
constexpr int kA4 = 9;

// The file name with its extension replaced (or added when it has none).
QString withExtension(const QString& fileName, const QString& extension) {
    const int slash = fileName.lastIndexOf(QLatin1Char('/'));
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot counts only when it lies after the last slash, so a dot in a folder name is not taken
    // for the extension: "out/report.prn" gives "out/report.pdf", and "my.dir/report" gives
    // "my.dir/report.pdf".
    return (dot > slash ? fileName.left(dot) : fileName) + extension;
}

// What the last confirmed dialog chose for a report. The print job gives the report its own
// print options back when it ends, so the dialog keeps the range and copies just used itself
// and offers them again the next time it opens on the same report.
struct LastChoice {
    // Compared by address in Load, so only a dialog opened on this same report object takes the
    // remembered values.
    Ref<TbwkReport> report;
    QString copies;
    bool collate = true;
    enum Range { AllPages, CurrentPage, PageNumbers } range = AllPages;
    QString pageNumbers;
};

LastChoice& lastChoice() {
    static LastChoice choice;
    return choice;
}

} // namespace

TbwkPrintDialog::TbwkPrintDialog(TbwkReport& report, QWidget* parent)
    : QDialog(parent), report_(report) {
    setWindowTitle(ResourceText("200"));

    auto* printerGroup = new QGroupBox(ResourceText("201"), this);
    PrintersCB = new QComboBox(printerGroup);
    WhereL1 = new QLabel(printerGroup);
    PropertiesB = new QPushButton(ResourceText("209"), printerGroup);
    FileCB = new QCheckBox(ResourceText("210"), printerGroup);
    auto* printerGrid = new QGridLayout(printerGroup);
    printerGrid->addWidget(new QLabel(ResourceText("212"), printerGroup), 0, 0);
    printerGrid->addWidget(PrintersCB, 0, 1);
    printerGrid->addWidget(PropertiesB, 0, 2);
    printerGrid->addWidget(new QLabel(ResourceText("208"), printerGroup), 1, 0);
    printerGrid->addWidget(WhereL1, 1, 1);
    printerGrid->addWidget(FileCB, 1, 2);

    auto* pagesGroup = new QGroupBox(ResourceText("202"), this);
    AllRB = new QRadioButton(ResourceText("3"), pagesGroup);
    CurPageRB = new QRadioButton(ResourceText("4"), pagesGroup);
    PageNumbersRB = new QRadioButton(ResourceText("5"), pagesGroup);
    PageNumbersE = new QLineEdit(pagesGroup);
    auto* descrL = new QLabel(ResourceText("9"), pagesGroup);
    descrL->setWordWrap(true);
    auto* pagesGrid = new QGridLayout(pagesGroup);
    pagesGrid->addWidget(AllRB, 0, 0);
    pagesGrid->addWidget(CurPageRB, 1, 0);
    pagesGrid->addWidget(PageNumbersRB, 2, 0);
    pagesGrid->addWidget(PageNumbersE, 2, 1);
    pagesGrid->addWidget(descrL, 3, 0, 1, 2);
    AllRB->setChecked(true);

    auto* copiesGroup = new QGroupBox(ResourceText("205"), this);
    // The validator lets only digits through, so the text can still be empty or too long to parse;
    // accept refuses text that does not parse, and StepCopies counts it as 1.
    CopiesE = new QLineEdit(QStringLiteral("1"), copiesGroup);
    CopiesE->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), CopiesE));
    CollateCB = new QCheckBox(ResourceText("204"), copiesGroup);
    CopiesUpB = new QToolButton(copiesGroup);
    CopiesUpB->setArrowType(Qt::UpArrow);
    CopiesDownB = new QToolButton(copiesGroup);
    CopiesDownB->setArrowType(Qt::DownArrow);
    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(CopiesE);
    copiesRow->addWidget(CopiesUpB);
    copiesRow->addWidget(CopiesDownB);
    auto* copiesForm = new QFormLayout(copiesGroup);
    copiesForm->addRow(ResourceText("203"), copiesRow);
    copiesForm->addRow(CollateCB);

    auto* modeGroup = new QGroupBox(ResourceText("213"), this);
    PrintModeCB = new QComboBox(modeGroup);
    PrintModeCB->addItems({ResourceText("pmDefault"), ResourceText("pmSplit"),
                           ResourceText("pmJoin"), ResourceText("pmScale")});
    PagPageSizeCB = new QComboBox(modeGroup);
    auto* modeForm = new QFormLayout(modeGroup);
    modeForm->addRow(PrintModeCB);
    modeForm->addRow(ResourceText("214"), PagPageSizeCB);

    auto* otherGroup = new QGroupBox(ResourceText("207"), this);
    PrintPagesCB = new QComboBox(otherGroup);
    PrintPagesCB->addItems({ResourceText("ppAll"), ResourceText("ppOdd"), ResourceText("ppEven")});
    DuplexCB = new QComboBox(otherGroup);
    DuplexCB->addItems({ResourceText("dupDefault"), ResourceText("dupVert"),
                        ResourceText("dupHorz"), ResourceText("dupSimpl")});
    OrderCB = new QComboBox(otherGroup);
    OrderCB->addItems({ResourceText("poDirect"), ResourceText("poReverse")});
    auto* otherForm = new QFormLayout(otherGroup);
    otherForm->addRow(ResourceText("206"), PrintPagesCB);
    otherForm->addRow(ResourceText("216"), DuplexCB);
    otherForm->addRow(ResourceText("211"), OrderCB);

    QDialogButtonBox* buttons = AddOkCancelButtons(*this, OkB, CancelB);

    auto* grid = new QGridLayout(this);
    grid->addWidget(printerGroup, 0, 0, 1, 2);
    grid->addWidget(pagesGroup, 1, 0);
    grid->addWidget(copiesGroup, 1, 1);
    grid->addWidget(modeGroup, 2, 0);
    grid->addWidget(otherGroup, 2, 1);
    grid->addWidget(buttons, 3, 0, 1, 2);

    // The sheet list starts with its default entry; the printer's papers join it when a print
    // mode needs a sheet.
    PagPageSizeCB->addItem(ResourceText("pgDefault"), 0);
    // The list is filled and the active printer selected before the signals are connected below,
    // so ChoosePrinter does not fire here; it is called once by hand to show the port.
    TbwkPrinters& printers = TbwkPrinters::Instance();
    for (int i = 0; i < printers.Count(); ++i)
        PrintersCB->addItem(printers.Items(i)->Name);
    PrintersCB->setCurrentIndex(printers.ActiveIndex());
    ChoosePrinter(printers.ActiveIndex());
    printerBefore_ = printers.ActiveIndex();

    connect(PrintersCB, &QComboBox::currentIndexChanged, this, &TbwkPrintDialog::ChoosePrinter);
    connect(PrintModeCB, &QComboBox::currentIndexChanged, this,
            &TbwkPrintDialog::ApplyPrintModeRule);
    connect(PropertiesB, &QPushButton::clicked, this, &TbwkPrintDialog::ShowPrinterProperties);
    connect(CopiesUpB, &QToolButton::clicked, this, [this] { StepCopies(1); });
    connect(CopiesDownB, &QToolButton::clicked, this, [this] { StepCopies(-1); });
    // textEdited fires only for the user's typing, so the setText calls in Load do not check the
    // page-numbers button through this link.
    connect(PageNumbersE, &QLineEdit::textEdited, this,
            [this] { PageNumbersRB->setChecked(true); });
    connect(PageNumbersRB, &QRadioButton::clicked, this, [this] { PageNumbersE->setFocus(); });
}

TbwkPrintDialog::~TbwkPrintDialog() = default;

// Must run before exec, because the constructor leaves the fields at their defaults. The report's
// options are applied first; the remembered last choice, when it belongs to this report, then
// overrides copies, collate and range.
void TbwkPrintDialog::Load(TbwkDuplexMode duplex) {
    const TbwkPrintOptions& options = report_.PrintOptions;
    CopiesE->setText(QString::number(options.Copies));
    CollateCB->setChecked(options.Collate);
    PageNumbersE->setText(options.PageNumbers);
    if (!options.PageNumbers.isEmpty())
        PageNumbersRB->setChecked(true);
    PrintPagesCB->setCurrentIndex(options.PrintPages);
    OrderCB->setCurrentIndex(options.Reverse ? 1 : 0);
    {
        // The blocker stops the mode change from running ApplyPrintModeRule before the other
        // fields are set; it runs once by hand below.
        const QSignalBlocker blocker(PrintModeCB);
        PrintModeCB->setCurrentIndex(options.PrintMode);
    }
    DuplexCB->setCurrentIndex(duplex);
    ApplyPrintModeRule();
    // The saved sheet is looked up by code only when the mode uses a sheet, because only then has
    // ApplyPrintModeRule filled the list from the printer. A code the printer lacks leaves the
    // rule's choice in place.
    if (options.PrintMode != pmDefault) {
        const int sheet = PagPageSizeCB->findData(options.PrintOnSheet);
        if (sheet >= 0)
            PagPageSizeCB->setCurrentIndex(sheet);
    }
    const LastChoice& last = lastChoice();
    if (last.report.get() != &report_)
        return;
    CopiesE->setText(last.copies);
    CollateCB->setChecked(last.collate);
    PageNumbersE->setText(last.pageNumbers);
    switch (last.range) {
    case LastChoice::AllPages:
        AllRB->setChecked(true);
        break;
    case LastChoice::CurrentPage:
        CurPageRB->setChecked(true);
        break;
    case LastChoice::PageNumbers:
        PageNumbersRB->setChecked(true);
        break;
    }
}

void TbwkPrintDialog::ChoosePrinter(int index) {
    TbwkPrinters& printers = TbwkPrinters::Instance();
    const TbwkCustomPrinter* printer = printers.Items(index);
    if (!printer)
        return;
    printers.SetActiveIndex(index);
    WhereL1->setText(printer->Port);
    // The sheet list now belongs to the previous printer. It is reread at once only when the
    // current mode shows it; otherwise ApplyPrintModeRule rereads it when such a mode is picked.
    sheetsRead_ = false;
    if (PrintModeCB->currentIndex() != pmDefault)
        ReadSheets();
}

void TbwkPrintDialog::ReadSheets() {
    // The printer's papers: reading them opens the printer as a device, which takes a while.
    const TbwkCustomPrinter& printer = TbwkPrinters::Instance().Printer();
    // The choice is kept by name, since the list is rebuilt from another printer's papers; index 0
    // is the default entry and counts as no choice.
    const QString chosen =
        PagPageSizeCB->currentIndex() > 0 ? PagPageSizeCB->currentText() : QString();
    PagPageSizeCB->clear();
    PagPageSizeCB->addItem(ResourceText("pgDefault"), 0);
    for (int i = 0; i < printer.PaperSizes.Count(); ++i)
        if (printer.PaperSizes.Code(i) != kCustomPaperSize)
            PagPageSizeCB->addItem(printer.PaperSizes.Names().at(i), printer.PaperSizes.Code(i));
    const int keep = chosen.isEmpty() ? -1 : PagPageSizeCB->findText(chosen);
    // findText gives -1 when the printer lacks the name, and the list falls back to the default
    // entry. For example, with "Letter" chosen and a printer offering only A4 and A5, the index
    // becomes 0.
    PagPageSizeCB->setCurrentIndex(keep > 0 ? keep : 0);
    sheetsRead_ = true;
}

void TbwkPrintDialog::ApplyPrintModeRule() {
    if (PrintModeCB->currentIndex() == pmDefault) {
        PagPageSizeCB->setCurrentIndex(0);
        PagPageSizeCB->setEnabled(false);
        return;
    }
    if (!sheetsRead_)
        ReadSheets();
    PagPageSizeCB->setEnabled(true);
    // When no sheet is chosen yet, the entry whose code is kA4 is preselected if the printer has
    // it; otherwise the default entry stays.
    if (PagPageSizeCB->currentIndex() <= 0) {
        const int a4 = PagPageSizeCB->findData(kA4);
        if (a4 >= 0)
            PagPageSizeCB->setCurrentIndex(a4);
    }
}

void TbwkPrintDialog::ShowPrinterProperties() {
    TbwkCustomPrinter& printer = TbwkPrinters::Instance().Printer();
    printer.ShowPropertiesDialog();
    // The printer reports duplex in the platform's numbering: 1 simplex, 2 vertical,
    // 3 horizontal.
    switch (printer.Duplex) {
    case 1:
        DuplexCB->setCurrentIndex(dmSimplex);
        break;
    case 2:
        DuplexCB->setCurrentIndex(dmVertical);
        break;
    case 3:
        DuplexCB->setCurrentIndex(dmHorizontal);
        break;
    // Any other value, such as 0, leaves the duplex list as it was.
    default:
        break;
    }
}

void TbwkPrintDialog::StepCopies(int delta) {
    // Text that does not parse, such as an empty field, counts as 1, so Up gives 2 and Down gives
    // 1.
    const int copies = numbers::tryParseInt(CopiesE->text()).value_or(1);
    // The sum is taken in 64 bits and capped at INT32_MAX before the cast, then kept at least 1:
    // 2147483647 + 1 stays 2147483647, and 1 - 1 becomes 1.
    CopiesE->setText(
        QString::number(std::max(1, int(std::min<int64_t>(int64_t(copies) + delta, INT32_MAX)))));
}

bool TbwkPrintDialog::AskPrintFile() {
    // The printers write PDF, so the file gets ".pdf" (the filter follows), not the ".prn" of
    // printer-language output.
    QString fileName;
    QString filter = ResourceText("510");
    filter.replace(QStringLiteral("*.prn"), QStringLiteral("*.pdf"));
    if (!platform::ui().askFileName(platform::FileDialogKind::Save, ResourceText("507"), filter,
                                    fileName) ||
        fileName.isEmpty())
        return false;
    printFile_ = withExtension(fileName, QStringLiteral(".pdf"));
    return true;
}

void TbwkPrintDialog::accept() {
    // Every field is checked before anything is written.
    const std::optional<int32_t> copies = numbers::tryParseInt(CopiesE->text());
    if (!copies) {
        platform::ui().showError(numbers::invalidIntegerMessage(CopiesE->text()));
        return;
    }

    TbwkCustomPrinter& printer = TbwkPrinters::Instance().Printer();
    // The printer's file target is cleared first, so a file chosen for an earlier print does not
    // carry over when the box is unticked.
    printer.FileName.clear();
    printFile_.clear();
    if (FileCB->isChecked()) {
        // Cancelling the file question cancels the whole dialog: reject restores the earlier
        // printer, and the report's options are left as they were.
        if (!AskPrintFile()) {
            reject();
            return;
        }
        printer.FileName = printFile_;
    }

    TbwkPrintOptions& options = report_.PrintOptions;
    options.Copies = *copies;
    options.Collate = CollateCB->isChecked();
    // The range is stored as text in PageNumbers: empty for all pages, the current preview page's
    // number, or the field's text as typed.
    if (AllRB->isChecked())
        options.PageNumbers.clear();
    else if (CurPageRB->isChecked())
        // The store counts pages from 0; page numbers count from 1.
        options.PageNumbers = QString::number(PreparedPages(report_).CurrentPreviewPage + 1);
    else
        options.PageNumbers = PageNumbersE->text();
    options.PrintPages = TbwkPrintPages(PrintPagesCB->currentIndex());
    duplex_ = TbwkDuplexMode(DuplexCB->currentIndex());
    options.Duplex = duplex_;
    options.Reverse = OrderCB->currentIndex() == 1;
    options.PrintMode = TbwkPrintMode(PrintModeCB->currentIndex());
    options.PrintOnSheet = printer.PaperSizes.CodeOf(PagPageSizeCB->currentText());

    LastChoice& last = lastChoice();
    last.report = &report_;
    last.copies = QString::number(*copies);
    last.collate = options.Collate;
    last.range = AllRB->isChecked()       ? LastChoice::AllPages
                 : CurPageRB->isChecked() ? LastChoice::CurrentPage
                                          : LastChoice::PageNumbers;
    // Kept even when another range is chosen, so the typed numbers are still in the field next
    // time.
    last.pageNumbers = PageNumbersE->text();
    QDialog::accept();
}

void TbwkPrintDialog::reject() {
    TbwkPrinters& printers = TbwkPrinters::Instance();
    // Puts back the printer that was active when the dialog opened, if the user switched; -1 means
    // none was recorded.
    if (printerBefore_ >= 0 && printers.ActiveIndex() != printerBefore_)
        printers.SetActiveIndex(printerBefore_);
    QDialog::reject();
}

bool RunPrintDialog(TbwkReport& report, TbwkDuplexMode& duplex, QString& printFile) {
    TbwkPrintDialog dialog(report);
    dialog.Load(duplex);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    duplex = dialog.Duplex();
    printFile = dialog.PrintFile();
    return true;
}

} // namespace bw::preview
