/*
 * Renders each exported page into a white RGB32 image at the chosen dpi and saves it as a PNG,
 * named from the page index, inside the folder. Start checks the resolution and creates the folder
 * before any page is drawn. files_ collects the saved paths in export order for the caller.
 */
#include "report/output/PngExportFilter.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "core/Numbers.h"
#include "platform/Canvas.h"

#include <QDir>
#include <QIODevice>
#include <QImage>
#include <QPainter>

namespace bw::report {

TbwkPngExportFilter::TbwkPngExportFilter(QString folder, int dpi)
    : folder_(std::move(folder)), dpi_(dpi) {}

QString TbwkPngExportFilter::FileNameOf(int index) {
    // Index 0 gives 0001.png; arg pads to four digits but never cuts, so index 9999 gives
    // 10000.png.
    return QStringLiteral("%1.png").arg(index + 1, 4, 10, QLatin1Char('0'));
}

void TbwkPngExportFilter::Start(int) {
    if (dpi_ < 1 || dpi_ > 2400)
        throw bw::Exception(
            QStringLiteral("The resolution %1 dpi is out of range (1 to 2400)").arg(dpi_));
    if (!QDir().mkpath(folder_))
        throw bw::FileError(QStringLiteral("Cannot create the folder \"%1\"")
                                .arg(QDir::toNativeSeparators(folder_)));
    files_.clear();
}

void TbwkPngExportFilter::ExportPage(const TbwkExportedPage& page) {
    // At 300 dpi the scale is 3.125, so an A4 page of 793.7 × 1122.5 layout pixels becomes 2480 ×
    // 3508 pixels.
    const double scale = dpi_ / 96.0;
    const qint64 width = bw::numbers::roundHalfEven(page.PaperSize.width() * scale);
    const qint64 height = bw::numbers::roundHalfEven(page.PaperSize.height() * scale);
    // A paper side that rounds to zero, or past kMaxSide, is refused before any image memory is
    // taken.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        throw bw::Exception(QStringLiteral("The page %1 is too large for an image at %2 dpi")
                                .arg(page.Index + 1)
                                .arg(dpi_));
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        throw bw::Exception(
            QStringLiteral("Not enough memory for the image of page %1").arg(page.Index + 1));
    // The resolution is stored as dots per metre, rounded: 96 dpi gives 3780.
    image.setDotsPerMeterX(int(dpi_ / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi_ / 0.0254 + 0.5));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
        page.Draw(canvas, scale, scale);
    }
    const QString file = QDir(folder_).filePath(FileNameOf(page.Index));
    SaveFileAtomically(file, [&](QIODevice& device) {
        if (!image.save(&device, "PNG"))
            throw bw::FileError(QStringLiteral("Cannot write the image \"%1\"")
                                    .arg(QDir::toNativeSeparators(file)));
    });
    // A page is listed only once its file was saved.
    files_.append(file);
}

} // namespace bw::report
