/*
 * Turns a page size into the printing system's media name and hands a PDF file to a printer as one
 * job through the CUPS API. The job's option list is built from the paper, orientation, copies and
 * duplex setting.
 */
#include "platform/PrintJobSubmission.h"

#include "core/Error.h"

#include <QScopeGuard>
#include <cmath>
#include <cups/cups.h>
#include <cups/pwg.h>

namespace bw::platform {

// Rounds to hundredths of a millimetre and asks the PWG size table for a match, treating a name
// beginning with "custom_" as no match. Otherwise the size is given in points (mm × 72 / 25.4,
// rounded), so 100 × 200 mm gives "Custom.283x567".
QByteArray MediaKeyword(QSizeF portraitMm) {
    // The printing system measures media in hundredths of a millimetre.
    const int width = int(std::lround(portraitMm.width() * 100));
    const int length = int(std::lround(portraitMm.height() * 100));
    if (const pwg_media_t* media = pwgMediaForSize(width, length);
        media && media->pwg && qstrncmp(media->pwg, "custom_", 7) != 0)
        return QByteArray(media->pwg);
    const auto points = [](double mm) { return QByteArray::number(std::lround(mm * 72 / 25.4)); };
    return "Custom." + points(portraitMm.width()) + 'x' + points(portraitMm.height());
}

void SubmitPrintJob(const QString& printer, const QString& pdfFile, const QString& title,
                    const JobPaper& paper, int copies, DuplexSetting duplex) {
    cups_option_t* options = nullptr;
    int count = 0;
    // The guard frees the option list on every exit, including the throw below; it reads count, so
    // count must take each cupsAddOption return.
    const auto freeOptions = qScopeGuard([&] { cupsFreeOptions(count, options); });
    // Zero or negative copies become one.
    count = cupsAddOption("copies", QByteArray::number(std::max(1, copies)).constData(), count,
                          &options);
    // The print job repeats the pages itself for collated copies.
    count = cupsAddOption("multiple-document-handling", "separate-documents-uncollated-copies",
                          count, &options);
    // Without a size no media option is set, and the queue's default paper applies.
    if (!paper.portraitMm.isEmpty())
        count = cupsAddOption("media", MediaKeyword(paper.portraitMm).constData(), count, &options);
    // IPP's orientations: 3 portrait, 4 landscape.
    count = cupsAddOption("orientation-requested",
                          paper.orientation == SheetOrientation::Landscape ? "4" : "3", count,
                          &options);
    // Unchanged adds no sides option, leaving the queue's own setting.
    switch (duplex) {
    case DuplexSetting::Unchanged:
        break;
    case DuplexSetting::Simplex:
        count = cupsAddOption("sides", "one-sided", count, &options);
        break;
    case DuplexSetting::LongSide:
        count = cupsAddOption("sides", "two-sided-long-edge", count, &options);
        break;
    case DuplexSetting::ShortSide:
        count = cupsAddOption("sides", "two-sided-short-edge", count, &options);
        break;
    }
    // The printer name and title go as UTF-8 and the file path in the local 8-bit encoding; the
    // return value is the job id.
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(),
                                   pdfFile.toLocal8Bit().constData(), title.toUtf8().constData(),
                                   count, options);
    // A refused job gives 0, and the reason is read from the last CUPS error.
    if (job <= 0)
        throw bw::Exception(QStringLiteral("The printer %1 did not take the job: %2")
                                .arg(printer, QString::fromUtf8(cupsLastErrorString())));
}

} // namespace bw::platform
