#include "platform/SystemPrinter.h"

#include "core/Error.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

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

SystemPrinter::~SystemPrinter() {
    if (painter_ && painter_->isActive()) {
        printer_->abort();
        painter_->end();
    }
}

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
    printer_->setCopyCount(std::max(1, copies));
}

void SystemPrinter::SetDuplex(DuplexSetting duplex) {
    switch (duplex) {
    case DuplexSetting::Unchanged:
        return;
    case DuplexSetting::Simplex:
        printer_->setDuplex(QPrinter::DuplexNone);
        return;
    case DuplexSetting::LongSide:
        printer_->setDuplex(QPrinter::DuplexLongSide);
        return;
    case DuplexSetting::ShortSide:
        printer_->setDuplex(QPrinter::DuplexShortSide);
        return;
    }
}

void SystemPrinter::SetDocumentName(const QString& name) {
    printer_->setDocName(name);
}

void SystemPrinter::SetOutputFile(const QString& fileName) {
    printer_->setOutputFileName(fileName);
}

void SystemPrinter::BeginDocument() {
    painter_ = std::make_unique<QPainter>();
    firstSheet_ = true;
    if (!painter_->begin(printer_.get())) {
        painter_.reset();
        throw bw::Exception(QStringLiteral("The printer %1 cannot print").arg(name_));
    }
}

void SystemPrinter::NewSheet() {
    if (firstSheet_) {
        firstSheet_ = false;
        return;
    }
    if (!printer_->newPage())
        throw bw::Exception(QStringLiteral("The printer %1 cannot start a page").arg(name_));
}

void SystemPrinter::EndDocument() {
    if (!painter_)
        return;
    const bool ended = painter_->end();
    painter_.reset();
    if (!ended || printer_->printerState() == QPrinter::Error ||
        printer_->printerState() == QPrinter::Aborted)
        throw bw::Exception(QStringLiteral("The printer %1 did not take the job").arg(name_));
}

void SystemPrinter::Abort() {
    if (!painter_)
        return;
    printer_->abort();
    painter_->end();
    painter_.reset();
}

QPainter* SystemPrinter::Painter() const {
    return painter_.get();
}

} // namespace bw::platform
