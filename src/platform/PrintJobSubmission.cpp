#include "platform/PrintJobSubmission.h"

#include "core/Error.h"

#include <QScopeGuard>
#include <cups/cups.h>

namespace bw::platform {

void SubmitPrintJob(const QString& printer, const QString& pdfFile, const QString& title,
                    int copies, DuplexSetting duplex) {
    cups_option_t* options = nullptr;
    int count = 0;
    const auto freeOptions = qScopeGuard([&] { cupsFreeOptions(count, options); });
    count = cupsAddOption("copies", QByteArray::number(std::max(1, copies)).constData(), count,
                          &options);
    // The print job repeats the pages itself for collated copies.
    count = cupsAddOption("multiple-document-handling", "separate-documents-uncollated-copies",
                          count, &options);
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
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(),
                                   pdfFile.toLocal8Bit().constData(), title.toUtf8().constData(),
                                   count, options);
    if (job <= 0)
        throw bw::Exception(QStringLiteral("The printer %1 did not take the job: %2")
                                .arg(printer, QString::fromUtf8(cupsLastErrorString())));
}

} // namespace bw::platform
