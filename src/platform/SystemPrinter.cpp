#include "platform/SystemPrinter.h"

#include "core/Error.h"
#include "platform/PdfDocument.h"
#include "platform/PrintJobSubmission.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace bw::platform {

QStringList SystemPrinterNames() {
    return QPrinterInfo::availablePrinterNames();
}

QString DefaultSystemPrinterName() {
    return QPrinterInfo::defaultPrinterName();
}

SystemPrinter::SystemPrinter(const QString& name)
    : name_(name), printer_(std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name),
                                                       QPrinter::HighResolution)) {
    printer_->setFullPage(true);
}

SystemPrinter::~SystemPrinter() = default;

bool SystemPrinter::IsValid() const {
    return printer_->isValid() && !QPrinterInfo::printerInfo(name_).isNull();
}

QList<QPair<QString, int>> SystemPrinter::PaperSizes() const {
    QList<QPair<QString, int>> sizes;
    for (const QPageSize& size : QPrinterInfo::printerInfo(name_).supportedPageSizes()) {
        const int code = size.windowsId();
        if (code > 0 && code < 256)
            sizes.append({size.name(), code});
    }
    return sizes;
}

int SystemPrinter::Resolution() const {
    return printer_->resolution();
}

QSizeF SystemPrinter::PaperSize() const {
    return printer_->pageLayout().fullRect(QPageLayout::Millimeter).size();
}

QRectF SystemPrinter::PrintableRect() const {
    return printer_->pageLayout().paintRect(QPageLayout::Millimeter);
}

int SystemPrinter::PaperCode() const {
    const int code = printer_->pageLayout().pageSize().windowsId();
    return code > 0 ? code : 256;
}

SheetOrientation SystemPrinter::Orientation() const {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape
               ? SheetOrientation::Landscape
               : SheetOrientation::Portrait;
}

void SystemPrinter::SetPaper(int code, QSizeF customSize, SheetOrientation orientation) {
    QPageSize size(QPageSize::id(code));
    if (code <= 0 || code >= 256 || QPageSize::id(code) == QPageSize::Custom) {
        if (customSize.width() <= 0 || customSize.height() <= 0)
            return;
        size = QPageSize(customSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    }
    printer_->setPageSize(size);
    printer_->setPageOrientation(orientation == SheetOrientation::Landscape
                                     ? QPageLayout::Landscape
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

void SystemPrinter::BeginDocument() {
    Q_ASSERT(!document_);
    QString file = outputFile_;
    if (file.isEmpty()) {
        if (!IsValid())
            throw bw::Exception(QStringLiteral("The printer %1 cannot print").arg(name_));
        spoolDir_ = std::make_unique<QTemporaryDir>();
        if (!spoolDir_->isValid())
            throw bw::FileError(QStringLiteral("Cannot create a folder for the print job: %1")
                                    .arg(spoolDir_->errorString()));
        file = spoolDir_->filePath(QStringLiteral("job.pdf"));
    }
    document_ = std::make_unique<PdfDocument>(file, std::max(72, printer_->resolution()));
    document_->SetTitle(documentName_);
    document_->SetCreator(QStringLiteral("Bellwork"));
}

void SystemPrinter::NewSheet() {
    Q_ASSERT(document_);
    painter_ = &document_->NewPage(printer_->pageLayout().fullRect(QPageLayout::Millimeter).size());
}

void SystemPrinter::EndDocument() {
    if (!document_)
        return;
    painter_ = nullptr;
    const auto cleanUp = qScopeGuard([this] {
        document_.reset();
        spoolDir_.reset();
    });
    document_->Finish();
    if (!spoolDir_)
        return; // the PDF file is the result
    SubmitPrintJob(name_, document_->FileName(), documentName_, copies_, duplex_);
}

void SystemPrinter::Abort() {
    painter_ = nullptr;
    document_.reset();
    spoolDir_.reset();
}

QPainter* SystemPrinter::Painter() const {
    return painter_;
}

} // namespace bw::platform
