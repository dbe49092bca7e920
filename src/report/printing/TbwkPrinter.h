#pragma once

#include "report/printing/TbwkCustomPrinter.h"

#include <memory>

namespace bw::platform {
class Canvas;
class SystemPrinter;
} // namespace bw::platform

namespace bw::report {

// A printer of the system (CUPS through Qt's print support). Like the platform's printers it
// was designed for, its canvas starts at the corner of the printable area. Its port is where
// the printer stands (the printing system's location), which is what the print dialog shows.
class TbwkPrinter : public TbwkCustomPrinter {
public:
    TbwkPrinter(const QString& name, const QString& location);
    ~TbwkPrinter() override;

    void Prepare() override;
    void AbortDocument() override;
    void StartDocument() override;
    void StartSheet() override;
    void EndDocument() override;
    void EndSheet() override;
    void ApplyPaper(int code, double width, double height,
                    TbwkPrinterOrientation orientation) override;
    void ApplyJobSettings(int code, double width, double height, TbwkPrinterOrientation orientation,
                          int bin, int duplex, int copies) override;
    bw::platform::Canvas* Canvas() override;

private:
    // Paper, resolution and margins as the device has them now.
    void readCapabilities();

    std::unique_ptr<bw::platform::SystemPrinter> device_;
};

// The printing system of the platform: its printers and the default one.
std::vector<std::unique_ptr<TbwkCustomPrinter>> PlatformPrinters(QString& defaultName);

} // namespace bw::report
