#pragma once

#include "report/model/TbwkReportOptions.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace bw::report {
class TbwkReport;
}

namespace bw::preview {

// The print dialog: printer, page range, copies, print mode with its sheet, odd/even pages,
// duplex and order. It opens on the printers as listed; a printer's papers are read when a
// print mode needs the sheet list, so opening it and choosing a printer stay quick. Showing it
// reads the report's PrintOptions; OK writes them back (after every field has been checked, so a
// refused field changes nothing), Cancel makes the printer that was current before the dialog
// current again.
class TbwkPrintDialog : public QDialog {
    Q_OBJECT

public:
    explicit TbwkPrintDialog(report::TbwkReport& report, QWidget* parent = nullptr);
    ~TbwkPrintDialog() override;

    // Fills the fields from the report's PrintOptions and the duplex mode given.
    void Load(report::TbwkDuplexMode duplex);

    // After OK: the duplex mode chosen and the file to print into (empty: the printer).
    report::TbwkDuplexMode Duplex() const { return duplex_; }
    const QString& PrintFile() const { return printFile_; }

    void accept() override;
    void reject() override;

    QComboBox* PrintersCB;
    QLabel* WhereL1;
    QPushButton* PropertiesB;
    QCheckBox* FileCB;
    QRadioButton *AllRB, *CurPageRB, *PageNumbersRB;
    QLineEdit* PageNumbersE;
    QLineEdit* CopiesE;
    QToolButton *CopiesUpB, *CopiesDownB;
    QCheckBox* CollateCB;
    QComboBox* PrintModeCB;
    QComboBox* PagPageSizeCB;
    QComboBox* PrintPagesCB;
    QComboBox* DuplexCB;
    QComboBox* OrderCB;
    QPushButton *OkB, *CancelB;

private:
    void ChoosePrinter(int index);
    // Fills the sheet list with the current printer's papers, keeping the paper chosen when
    // the printer has it.
    void ReadSheets();
    void ApplyPrintModeRule();
    void ShowPrinterProperties();
    // Adds delta to the copies field, never going below 1.
    void StepCopies(int delta);
    // Asks for the file to print into; false when the user cancels.
    bool AskPrintFile();

    report::TbwkReport& report_;
    int printerBefore_ = -1;
    bool sheetsRead_ = false; // the sheet list holds the current printer's papers
    report::TbwkDuplexMode duplex_ = report::dmNone;
    QString printFile_;
};

// The print dialog as the report's window services run it: false when cancelled. duplex and
// printFile are changed only by OK.
bool RunPrintDialog(report::TbwkReport& report, report::TbwkDuplexMode& duplex, QString& printFile);

} // namespace bw::preview
