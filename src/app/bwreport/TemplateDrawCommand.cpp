// bwreport template draw: one page of a template as it stands, without data, into a PNG image.

#include "TemplateDrawCommand.h"

#include "CommandLine.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "core/TextFile.h"
#include "platform/Canvas.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/model/TemplateInspection.h"
#include "report/views/DeviceGeometry.h"
#include "report/views/PageDrawing.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

using namespace bw::report;

namespace bw::cli {

namespace {

// Used both as the parser's help and as the tail of the error printed when --png is missing.
QString usage() {
    return QStringLiteral(
        "Usage: bwreport template draw FILE --png OUT [--page N] [--scale S]\n\n"
        "Draws page N (default 1) of the template FILE as it stands, without data, into the PNG\n"
        "image OUT: every object at its design position, at S times its size (default 1, a\n"
        "pixel per report pixel; at most 20). Load errors are printed on standard error; the\n"
        "image is written all the same and the exit status is then 1.\n\n"
        "Options:\n"
        "  --png OUT        The image to write.\n"
        "  --page N         The report page to draw, counted from 1.\n"
        "  --scale S        The scale, above 0 and at most 20.\n"
        "  --password TEXT  The password of a protected template.\n"
        "  -h, --help       Show this help.");
}

// The report pages of a report, in order (the data page and dialog pages are not drawn).
QList<TbwkReportPage*> reportPages(TbwkReport& report) {
    QList<TbwkReportPage*> pages;
    // Only report pages are kept, so --page N counts report pages alone. With Pages() holding a
    // data page, a report page, a dialog page and a report page, page 2 is Pages(3).
    for (int i = 0; i < report.PagesCount(); ++i)
        if (auto* page = dynamic_cast<TbwkReportPage*>(report.Pages(i)))
            pages << page;
    return pages;
}

} // namespace

// Checks the options that need no template first (--png, --scale), then loads, picks the page,
// draws it into an image sized by the page and the scale, and writes that image as PNG. The page
// number is checked only after the load because its range depends on how many report pages the
// template has.
int runTemplateDraw(const QStringList& arguments) {
    CommandParser parser(usage());
    parser.addOption(
        {QStringLiteral("png"), QStringLiteral("The image to write."), QStringLiteral("OUT")});
    // The fourth argument is the default value, so --page and --scale read "1" when not given.
    parser.addOption({QStringLiteral("page"), QStringLiteral("The page."), QStringLiteral("N"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("scale"), QStringLiteral("The scale."), QStringLiteral("S"),
                      QStringLiteral("1")});
    parser.addOption(
        {QStringLiteral("password"), QStringLiteral("The password."), QStringLiteral("TEXT")});
    const int parsed = parser.parse(arguments, 1, 1);
    if (parsed != CommandParser::Proceed)
        return parsed;
    const QString output = parser.value(QStringLiteral("png"));
    // A missing --png is a usage mistake and returns WrongUsage, unlike the other failures, which
    // return Failed.
    if (output.isEmpty()) {
        printError(QStringLiteral("No image to write: give --png OUT.\n\n") + usage());
        return WrongUsage;
    }
    bool pageOk = false, scaleOk = false;
    const int pageNumber = parser.value(QStringLiteral("page")).toInt(&pageOk);
    const double scale = parser.value(QStringLiteral("scale")).toDouble(&scaleOk);
    // !(scale > 0) also rejects NaN, for which every comparison is false. "abc" fails through
    // scaleOk, while "0" and "25" fail through the range.
    if (!scaleOk || !(scale > 0) || scale > 20) {
        printError(QStringLiteral("The scale must be a number above 0 and at most 20, not \"%1\".")
                       .arg(parser.value(QStringLiteral("scale"))));
        return Failed;
    }
    try {
        const QString input = parser.positional().at(0);
        TbwkLoadedTemplate loaded =
            LoadTemplate(bw::textfile::readAll(input), QFileInfo(input).absoluteFilePath());
        for (const QString& error : loaded.Errors)
            printError(error);
        auto* report = dynamic_cast<TbwkReport*>(loaded.Root.get());
        // Also taken when loading yielded no root at all; the load errors have already been
        // printed by then.
        if (!report) {
            printError(QStringLiteral("\"%1\" holds no report to draw.")
                           .arg(QDir::toNativeSeparators(input)));
            return Failed;
        }
        const QList<TbwkReportPage*> pages = reportPages(*report);
        // !pageOk catches a non-number such as "two". --page 3 on a template with two report pages
        // prints that the template has 2 report page(s).
        if (!pageOk || pageNumber < 1 || pageNumber > pages.size()) {
            printError(QStringLiteral("There is no page \"%1\": the template has %2 report "
                                      "page(s).")
                           .arg(parser.value(QStringLiteral("page")))
                           .arg(pages.size()));
            return Failed;
        }
        TbwkReportPage& page = *pages.at(pageNumber - 1);
        // At least one pixel each way, so a page whose scaled size rounds to 0 still gives a valid
        // image.
        const int width = std::max(ToDevicePixel(page.Width() * scale), 1);
        const int height = std::max(ToDevicePixel(page.Height() * scale), 1);
        QImage image(width, height, QImage::Format_RGB32);
        // QImage is null when its buffer cannot be allocated; this is reported here instead of
        // drawing into a null image.
        if (image.isNull()) {
            printError(QStringLiteral("An image of %1 × %2 pixels is too large to draw.")
                           .arg(width)
                           .arg(height));
            return Failed;
        }
        {
            // The painter lives in its own scope so that it has finished with the image before the
            // image is written.
            QPainter painter(&image);
            bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
            DrawTemplatePage(canvas, page, scale);
        }
        // Drawing may add error lines (pictures that cannot be shown).
        for (const QString& error : report->Errors())
            if (!loaded.Errors.contains(error))
                printError(error);
        // A failed PNG write is turned into a bw::FileError thrown from inside the save callback.
        bw::SaveFileAtomically(output, [&image](QIODevice& file) {
            QImageWriter writer(&file, "png");
            if (!writer.write(image))
                throw bw::FileError(writer.errorString());
        });
        // Only load errors decide the status: errors added while drawing are printed but still
        // allow Done.
        return loaded.Errors.isEmpty() ? Done : Failed;
    } catch (const bw::Exception& e) {
        printError(e.message());
        return Failed;
    }
}

} // namespace bw::cli
