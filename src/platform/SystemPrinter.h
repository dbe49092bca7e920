#pragma once

#include <QList>
#include <QPair>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QPrinterInfo;
class QTemporaryDir;

namespace bw::platform {

class Canvas;
class PdfDocument;

// The system's printers as the printing system lists them (CUPS: an instance as
// "printer/instance"), where each stands as its administrator described it (empty when not
// described), and the name of the default one (empty when there is none). One request to the
// printing system: the printers' papers are read only when a printer is opened as a device.
struct SystemPrinterList {
    struct Entry {
        QString name, location;
    };
    QList<Entry> printers;
    QString defaultName;
};
SystemPrinterList ListSystemPrinters();

enum class SheetOrientation { Portrait, Landscape };
enum class DuplexSetting { Unchanged, Simplex, LongSide, ShortSide };

// The paper a job asks the printer for: the sheet as it stands upright (width below height, in
// millimetres) and the way the page lies on it.
struct JobPaper {
    QSizeF portraitMm;
    SheetOrientation orientation = SheetOrientation::Portrait;

    bool operator==(const JobPaper&) const = default;
};

// One printer of the system as a device: its paper sizes, resolution and margins, documents
// and sheets drawn through a canvas. Sizes are millimetres; paper codes are the platform's
// numbers (1 Letter, 9 A4, ...).
//
// A document is written as a PDF, each sheet in its own size, and handed to the printing
// system when it ends, so a refused job is reported: one job for each run of sheets on the
// same paper and orientation, each job naming its paper (a job names one paper for all its
// sheets). With an output file set, the PDF is the result and the printing system is not
// involved (the PDF-file printer).
class SystemPrinter {
public:
    explicit SystemPrinter(const QString& name);
    ~SystemPrinter();
    SystemPrinter(const SystemPrinter&) = delete;
    SystemPrinter& operator=(const SystemPrinter&) = delete;

    const QString& Name() const { return name_; }
    // Whether the printing system knows the printer.
    bool IsValid() const;
    // The paper sizes the driver offers: (name, paper code), custom sizes left out.
    QList<QPair<QString, int>> PaperSizes() const;
    int Resolution() const;
    // The current sheet and its printable rectangle, in millimetres from the sheet's corner.
    QSizeF PaperSize() const;
    QRectF PrintableRect() const;
    int PaperCode() const;
    SheetOrientation Orientation() const;

    // A code of the platform's table, or a custom size when the code has none.
    void SetPaper(int code, QSizeF customSize, SheetOrientation orientation);
    // Copies of each sheet, for the whole job: the value set when the document ends counts.
    void SetCopies(int copies);
    void SetDuplex(DuplexSetting duplex);
    void SetDocumentName(const QString& name);
    // Prints into a file instead of the device (empty: the device).
    void SetOutputFile(const QString& fileName);

    // Throws bw::Exception when the printer cannot start the document.
    void BeginDocument();
    // Starts a sheet of the paper set now, its canvas's origin at the sheet's corner.
    void NewSheet();
    // Throws bw::Exception when the job failed at its end (a full disk, a refused job).
    void EndDocument();
    void Abort();
    // The canvas of the sheet, between NewSheet and the next sheet or the document's end.
    Canvas* SheetCanvas() const;

private:
    // The paper set now, as a job names it.
    JobPaper currentPaper() const;
    // Starts the spool file of the next run of sheets.
    void startSpoolPart();
    // Ends the spool file being written and keeps it for the jobs.
    void finishSpoolPart();

    struct SpoolPart {
        QString file;
        JobPaper paper;
    };

    // The print device, made on first use.
    QPrinter& device() const;

    QString name_;
    mutable std::unique_ptr<QPrinterInfo> info_;
    mutable std::unique_ptr<QPrinter> printer_;
    QString outputFile_, documentName_;
    int copies_ = 1;
    DuplexSetting duplex_ = DuplexSetting::Unchanged;
    std::unique_ptr<QTemporaryDir> spoolDir_;
    std::unique_ptr<PdfDocument> document_;
    std::optional<JobPaper> documentPaper_; // the paper of the spool file being written
    std::vector<SpoolPart> spooled_;        // finished spool files, in order
    Canvas* canvas_ = nullptr;
};

} // namespace bw::platform
