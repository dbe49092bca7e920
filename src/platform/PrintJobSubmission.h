#pragma once

#include "platform/SystemPrinter.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

namespace bw::platform {

// The printing system's name of a sheet: the PWG name of a standard size (a Letter sheet is
// "na_letter_8.5x11in"), else a custom size in points ("Custom.200x300").
QByteArray MediaKeyword(QSizeF portraitMm);

// Hands a finished PDF file to the printing system as one job for the printer: its title, the
// paper and orientation, copies of each sheet (not collated) and the sides to print on. The
// paper is named because a queue otherwise prints on its own default paper, turning and
// shrinking the pages to fit it. Throws bw::Exception with the printing system's reason when
// the job is not accepted (an unknown or stopped printer, a queue that takes no jobs, a
// scheduler that cannot be reached).
void SubmitPrintJob(const QString& printer, const QString& pdfFile, const QString& title,
                    const JobPaper& paper, int copies, DuplexSetting duplex);

} // namespace bw::platform
