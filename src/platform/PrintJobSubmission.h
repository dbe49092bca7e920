#pragma once

#include "platform/SystemPrinter.h"

#include <QString>

namespace bw::platform {

// Hands a finished PDF file to the printing system as one job for the printer: its title,
// copies of each sheet (not collated) and the sides to print on. Throws bw::Exception with
// the printing system's reason when the job is not accepted (an unknown or stopped printer,
// a queue that takes no jobs, a scheduler that cannot be reached).
void SubmitPrintJob(const QString& printer, const QString& pdfFile, const QString& title,
                    int copies, DuplexSetting duplex);

} // namespace bw::platform
