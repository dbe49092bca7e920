/*
 * Adapts TbwkCustomPrinter to a bw::platform::SystemPrinter owned through device_. Every paper
 * change goes to the device, and then readCapabilities copies the device's resolution, paper and
 * printable area back into the public fields. A job runs StartDocument, then StartSheet for each
 * sheet, and ends with EndDocument or AbortDocument. PlatformPrinters creates one such printer for
 * each system printer.
 */
#include "report/printing/TbwkPrinter.h"

#include "core/Error.h"
#include "core/Numbers.h"
#include "platform/Canvas.h"
#include "platform/SystemPrinter.h"

#include <QTransform>

namespace bw::report {

using bw::platform::SheetOrientation;

namespace {

SheetOrientation sheetOrientation(TbwkPrinterOrientation orientation) {
    return orientation == poLandscape ? SheetOrientation::Landscape : SheetOrientation::Portrait;
}

// A custom size as the device takes it: the portrait sheet, turned by the orientation.
QSizeF portraitSize(double width, double height, TbwkPrinterOrientation orientation) {
    // Example: width 297 and height 210 with poLandscape are passed as the portrait size 210 by
    // 297.
    return orientation == poLandscape ? QSizeF(height, width) : QSizeF(width, height);
}

} // namespace

TbwkPrinter::TbwkPrinter(const QString& name, const QString& location)
    : TbwkCustomPrinter(name, location),
      device_(std::make_unique<bw::platform::SystemPrinter>(name)) {}

TbwkPrinter::~TbwkPrinter() = default;

void TbwkPrinter::readCapabilities() {
    DpiX = DpiY = device_->Resolution();
    const QSizeF paper = device_->PaperSize();
    const QRectF printable = device_->PrintableRect();
    // Values are rounded half to even, and the right and bottom margins are whatever remains
    // beside the rounded printable area. Example: paper 210, printable left 4.2 and width 201.5
    // give left 4, width 202 and a right margin of 4.
    const auto mm = [](double value) { return double(bw::numbers::roundHalfEven(value)); };
    PaperWidth = mm(paper.width());
    PaperHeight = mm(paper.height());
    LeftMargin = mm(printable.left());
    TopMargin = mm(printable.top());
    RightMargin = PaperWidth - mm(printable.width()) - LeftMargin;
    BottomMargin = PaperHeight - mm(printable.height()) - TopMargin;
}

void TbwkPrinter::Prepare() {
    // Returns at once after a successful Prepare, so the paper list is filled only once; an
    // invalid device leaves Ready false.
    if (Ready)
        return;
    if (!device_->IsValid())
        return;
    readCapabilities();
    DefaultPaper = Paper = device_->PaperCode();
    DefaultPaperWidth = PaperWidth;
    DefaultPaperHeight = PaperHeight;
    DefaultOrientation = Orientation =
        device_->Orientation() == SheetOrientation::Landscape ? poLandscape : poPortrait;
    for (const auto& [name, code] : device_->PaperSizes())
        PaperSizes.Add(name.left(64), code);
    Bin = Duplex = -1;
    Ready = true;
}

void TbwkPrinter::ApplyPaper(int code, double width, double height,
                             TbwkPrinterOrientation orientation) {
    device_->SetPaper(code, portraitSize(width, height, orientation),
                      sheetOrientation(orientation));
    // The device's values replace the requested size, except for code 256, where the requested
    // width and height are kept instead of the rounded device values.
    readCapabilities();
    if (code == 256) {
        PaperWidth = width;
        PaperHeight = height;
    }
    Paper = code;
    Orientation = orientation;
}

void TbwkPrinter::ApplyJobSettings(int code, double width, double height,
                                   TbwkPrinterOrientation orientation, int, int duplex,
                                   int copies) {
    // The paper tray is the driver's default: Qt's print support offers no tray list.
    device_->SetPaper(code, portraitSize(width, height, orientation),
                      sheetOrientation(orientation));
    device_->SetCopies(copies);
    // An override from the properties dialog (Duplex other than -1) wins over the job's duplex. A
    // value of 1, or any value outside 2 to 4, leaves the device's duplex unchanged.
    const int wanted = Duplex != -1 ? Duplex : duplex;
    switch (wanted) {
    case 2:
        device_->SetDuplex(bw::platform::DuplexSetting::LongSide);
        break;
    case 3:
        device_->SetDuplex(bw::platform::DuplexSetting::ShortSide);
        break;
    case 4:
        device_->SetDuplex(bw::platform::DuplexSetting::Simplex);
        break;
    default:
        break;
    }
    readCapabilities();
    Paper = code;
    Orientation = orientation;
}

void TbwkPrinter::StartDocument() {
    device_->SetDocumentName(Title.isEmpty() ? QStringLiteral("Bellwork Document") : Title);
    device_->SetOutputFile(FileName);
    device_->BeginDocument();
}

void TbwkPrinter::StartSheet() {
    device_->NewSheet();
    // The translation turns millimetres into device dots: a 5 mm left margin at 600 dpi shifts the
    // origin by 5 * 600 / 25.4, about 118 dots.
    bw::platform::Canvas* canvas = device_->SheetCanvas();
    Q_ASSERT(canvas);
    // The page is drawn from the printable area's corner, as the job expects.
    canvas->setTransform(
        QTransform::fromTranslate(LeftMargin * DpiX / 25.4, TopMargin * DpiY / 25.4));
}

void TbwkPrinter::EndSheet() {}

void TbwkPrinter::EndDocument() {
    // Clearing the dialog overrides here keeps them from carrying over into the next job.
    Bin = Duplex = -1;
    device_->EndDocument();
}

void TbwkPrinter::AbortDocument() {
    device_->Abort();
}

bw::platform::Canvas* TbwkPrinter::Canvas() {
    return device_->SheetCanvas();
}

std::vector<std::unique_ptr<TbwkCustomPrinter>> PlatformPrinters(QString& defaultName) {
    std::vector<std::unique_ptr<TbwkCustomPrinter>> printers;
    const bw::platform::SystemPrinterList list = bw::platform::ListSystemPrinters();
    // The caller owns the returned printers, none of which is prepared yet; defaultName receives
    // the name of the system's default printer.
    for (const auto& [name, location] : list.printers)
        printers.push_back(std::make_unique<TbwkPrinter>(name, location));
    defaultName = list.defaultName;
    return printers;
}

} // namespace bw::report
