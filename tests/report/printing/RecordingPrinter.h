/*
 * Records a print job in memory. StartSheet opens a white image sized from the current paper at 96
 * dpi and puts a painter and Canvas on it; drawing goes through Canvas(), and EndSheet keeps the
 * image in sheets. ApplyJobSettings resolves the paper through a TbwkVirtualPrinter and logs one
 * line with code, orientation, bin, duplex and copies, while start, end, abort and each finished
 * sheet add their own lines. Tests read log and sheets directly and clear them between jobs.
 */
#pragma once

#include "platform/Canvas.h"
#include "report/printing/TbwkPrinters.h"

#include <QImage>
#include <QPainter>
#include <QStringList>
#include <memory>
#include <vector>

namespace bw::report {

// A printer that keeps every sheet as an image at 96 dpi and logs what the job asked of it.
class RecordingPrinter : public TbwkCustomPrinter {
public:
    RecordingPrinter() : TbwkCustomPrinter("Recorder", "file") {}
    QStringList log;
    std::vector<QImage> sheets;

    void Prepare() override {
        // 96 dpi matches the 96 pixels per inch of each sheet image, so device pixels and image
        // pixels agree.
        DpiX = DpiY = 96;
        AddStandardPaperSizes(PaperSizes);
        Ready = true;
    }
    void StartDocument() override { log << "start"; }
    void EndDocument() override { log << "end"; }
    void AbortDocument() override { log << "abort"; }
    void StartSheet() override {
        // Converts millimetres to pixels: portrait A4 at 210 x 297 gives 793 x 1122.
        image_ =
            QImage(int(PaperWidth / 25.4 * 96), int(PaperHeight / 25.4 * 96), QImage::Format_RGB32);
        image_.fill(Qt::white);
        painter_ = std::make_unique<QPainter>(&image_);
        canvas_ =
            std::make_unique<bw::platform::Canvas>(*painter_, bw::platform::CanvasTarget::Printer);
    }
    void EndSheet() override {
        // The canvas wraps the painter, so it goes first, and the painter is ended before the
        // image is copied out.
        canvas_.reset();
        painter_.reset();
        sheets.push_back(image_);
        log << "sheet";
    }
    void ApplyPaper(int code, double width, double height,
                    TbwkPrinterOrientation orientation) override {
        virtual_.ApplyPaper(code, width, height, orientation);
        Paper = virtual_.Paper;
        PaperWidth = virtual_.PaperWidth;
        PaperHeight = virtual_.PaperHeight;
        Orientation = orientation;
        LeftMargin = TopMargin = RightMargin = BottomMargin = 0;
    }
    void ApplyJobSettings(int code, double width, double height, TbwkPrinterOrientation orientation,
                          int bin, int duplex, int copies) override {
        ApplyPaper(code, width, height, orientation);
        log << QString("paper %1 %2 bin %3 duplex %4 copies %5")
                   .arg(code)
                   .arg(orientation == poLandscape ? "landscape" : "portrait")
                   .arg(bin)
                   .arg(duplex)
                   .arg(copies);
    }
    bw::platform::Canvas* Canvas() override { return canvas_.get(); }

private:
    TbwkVirtualPrinter virtual_;
    QImage image_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<bw::platform::Canvas> canvas_;
};

} // namespace bw::report
