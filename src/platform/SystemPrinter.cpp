/*
 * Drives one system printer through CUPS and Qt's print device. ListSystemPrinters enumerates the
 * CUPS destinations, and SystemPrinter answers paper and resolution questions from a QPrinter it
 * makes on first use. A print run calls BeginDocument, then NewSheet for each sheet (drawn through
 * SheetCanvas), then EndDocument or Abort. With an output file, every sheet goes into that one
 * PDF. Otherwise, sheets are spooled into numbered PDF files in a temporary folder: a new file
 * starts whenever the paper or orientation changes, and each file becomes its own job at the end.
 */
#include "platform/SystemPrinter.h"

#include "core/Error.h"
#include "platform/PdfDocument.h"
#include "platform/PrintJobSubmission.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cups/cups.h>

namespace bw::platform {

SystemPrinterList ListSystemPrinters() {
    SystemPrinterList list;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // The guard frees the destination array however the loop is left, including when appending
    // throws.
    const auto freeDests = qScopeGuard([&] { cupsFreeDests(count, dests); });
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& dest = dests[i];
        QString name = QString::fromLocal8Bit(dest.name);
        // A printer instance is listed as name/instance, so each CUPS instance appears as its own
        // entry.
        if (dest.instance)
            name += u'/' + QString::fromLocal8Bit(dest.instance);
        const char* location = cupsGetOption("printer-location", dest.num_options, dest.options);
        list.printers.append({name, QString::fromUtf8(location ? location : "")});
        if (dest.is_default)
            list.defaultName = name;
    }
    return list;
}

SystemPrinter::SystemPrinter(const QString& name) : name_(name) {}

SystemPrinter::~SystemPrinter() = default;

QPrinter& SystemPrinter::device() const {
    // Made on first use: a print device reads the driver's description, which takes long
    // enough that a list of printers must not pay it for every printer it shows.
    if (!printer_) {
        // info_ and printer_ are created together here: IsValid and PaperSizes dereference info_
        // once device() has run, so one must never exist without the other.
        info_ = std::make_unique<QPrinterInfo>(QPrinterInfo::printerInfo(name_));
        printer_ = std::make_unique<QPrinter>(*info_, QPrinter::HighResolution);
        printer_->setFullPage(true);
    }
    return *printer_;
}

bool SystemPrinter::IsValid() const {
    return device().isValid() && !info_->isNull();
}

QList<QPair<QString, int>> SystemPrinter::PaperSizes() const {
    QList<QPair<QString, int>> sizes;
    device();
    // device() is called only so that info_ exists. Sizes whose paper code lies outside 1 to 255
    // are left out.
    for (const QPageSize& size : info_->supportedPageSizes()) {
        const int code = size.windowsId();
        if (code > 0 && code < 256)
            sizes.append({size.name(), code});
    }
    return sizes;
}

int SystemPrinter::Resolution() const {
    return device().resolution();
}

QSizeF SystemPrinter::PaperSize() const {
    return device().pageLayout().fullRect(QPageLayout::Millimeter).size();
}

QRectF SystemPrinter::PrintableRect() const {
    return device().pageLayout().paintRect(QPageLayout::Millimeter);
}

int SystemPrinter::PaperCode() const {
    const int code = device().pageLayout().pageSize().windowsId();
    // A size without a positive platform code is reported as 256, the first value that PaperSizes
    // and SetPaper treat as outside the table.
    return code > 0 ? code : 256;
}

SheetOrientation SystemPrinter::Orientation() const {
    return device().pageLayout().orientation() == QPageLayout::Landscape
               ? SheetOrientation::Landscape
               : SheetOrientation::Portrait;
}

void SystemPrinter::SetPaper(int code, QSizeF customSize, SheetOrientation orientation) {
    QPageSize size(QPageSize::id(code));
    // A code outside 1 to 255, or one that Qt maps to Custom, uses customSize instead. If that
    // size lacks a positive width and height, the call returns early and keeps the current paper
    // and orientation.
    if (code <= 0 || code >= 256 || QPageSize::id(code) == QPageSize::Custom) {
        if (customSize.width() <= 0 || customSize.height() <= 0)
            return;
        size = QPageSize(customSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    }
    device().setPageSize(size);
    device().setPageOrientation(orientation == SheetOrientation::Landscape ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait);
}

void SystemPrinter::SetCopies(int copies) {
    copies_ = std::max(1, copies);
}

void SystemPrinter::SetDuplex(DuplexSetting duplex) {
    duplex_ = duplex;
}

void SystemPrinter::SetDocumentName(const QString& name) {
    documentName_ = name;
}

void SystemPrinter::SetOutputFile(const QString& fileName) {
    outputFile_ = fileName;
}

JobPaper SystemPrinter::currentPaper() const {
    const QPageLayout layout = device().pageLayout();
    QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    // The size is stood upright, so an A4 sheet is 210 x 297 whichever way it lies. Only the
    // orientation records landscape, so two runs of sheets compare equal exactly when both the
    // paper and its orientation match.
    if (size.width() > size.height())
        size.transpose();
    return {size, layout.orientation() == QPageLayout::Landscape ? SheetOrientation::Landscape
                                                                 : SheetOrientation::Portrait};
}

void SystemPrinter::BeginDocument() {
    Q_ASSERT(!document_);
    spooled_.clear();
    // With an output file, one PDF is written directly: there is no spool folder and no IsValid
    // check, and its resolution follows the device but is never below 72.
    if (!outputFile_.isEmpty()) {
        document_ = std::make_unique<PdfDocument>(outputFile_, std::max(72, device().resolution()));
        document_->SetTitle(documentName_);
        document_->SetCreator(QStringLiteral("Bellwork"));
        return;
    }
    if (!IsValid())
        throw bw::Exception(QStringLiteral("The printer %1 cannot print").arg(name_));
    spoolDir_ = std::make_unique<QTemporaryDir>();
    if (!spoolDir_->isValid())
        throw bw::FileError(QStringLiteral("Cannot create a folder for the print job: %1")
                                .arg(spoolDir_->errorString()));
    // The first spool part starts with the paper set now. NewSheet replaces that paper if it
    // changes before the first page is drawn.
    startSpoolPart();
}

void SystemPrinter::startSpoolPart() {
    Q_ASSERT(spoolDir_ && !document_);
    document_ = std::make_unique<PdfDocument>(
        spoolDir_->filePath(QStringLiteral("job-%1.pdf").arg(spooled_.size() + 1)),
        std::max(72, device().resolution()));
    document_->SetTitle(documentName_);
    document_->SetCreator(QStringLiteral("Bellwork"));
    documentPaper_ = currentPaper();
}

void SystemPrinter::finishSpoolPart() {
    Q_ASSERT(document_ && documentPaper_);
    document_->Finish();
    // The finished file and its paper are appended to spooled_, keeping job order, and document_
    // is emptied, as startSpoolPart asserts.
    spooled_.push_back({document_->FileName(), *documentPaper_});
    document_.reset();
    documentPaper_.reset();
}

void SystemPrinter::NewSheet() {
    Q_ASSERT(document_);
    if (spoolDir_) {
        // A sheet on other paper starts the next job's file; sheets before the first keep
        // the paper of the first.
        const JobPaper paper = currentPaper();
        if (document_->PageCount() == 0) {
            documentPaper_ = paper;
        } else if (paper != *documentPaper_) {
            // canvas_ points at a page of the document being finished, so it is cleared before
            // that document is released.
            canvas_ = nullptr;
            finishSpoolPart();
            startSpoolPart();
        }
    }
    // Each page takes the full sheet size in millimetres, so the pages of one PDF may differ in
    // size. SheetCanvas returns this canvas until the next NewSheet, EndDocument or Abort.
    canvas_ = &document_->NewPage(device().pageLayout().fullRect(QPageLayout::Millimeter).size());
}

void SystemPrinter::EndDocument() {
    if (!document_)
        return;
    canvas_ = nullptr;
    // The guard clears every piece of job state however EndDocument is left, including after a
    // thrown Finish or a failed submission, so BeginDocument's assertion holds for the next
    // document and the spool folder is removed.
    const auto cleanUp = qScopeGuard([this] {
        document_.reset();
        documentPaper_.reset();
        spooled_.clear();
        spoolDir_.reset();
    });
    if (!spoolDir_) {
        document_->Finish(); // the PDF file is the result
        return;
    }
    finishSpoolPart();
    // Parts are submitted in order, each with the copies and duplex values set at this moment. If
    // one submission throws, the later parts are not submitted.
    for (const SpoolPart& part : spooled_)
        SubmitPrintJob(name_, part.file, documentName_, part.paper, copies_, duplex_);
}

void SystemPrinter::Abort() {
    // Drops the job without finishing or submitting anything; the spool files go with spoolDir_.
    canvas_ = nullptr;
    document_.reset();
    documentPaper_.reset();
    spooled_.clear();
    spoolDir_.reset();
}

Canvas* SystemPrinter::SheetCanvas() const {
    return canvas_;
}

} // namespace bw::platform
