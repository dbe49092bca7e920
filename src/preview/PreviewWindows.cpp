/*
 * Implements the report's window factory with the preview module's Qt windows. Most methods
 * forward to the preview's own constructors and dialog runners. RegisterPreviewWindows installs
 * one instance through SetReportWindows, after which the report creates its windows through it.
 */
#include "preview/PreviewWindows.h"

#include "dialogpage/TbwkDialogForm.h"
#include "preview/TbwkPasswordForm.h"
#include "preview/TbwkPreviewForm.h"
#include "preview/TbwkPrintDialog.h"
#include "preview/TbwkProgress.h"

#include <QCoreApplication>

namespace bw::preview {

std::unique_ptr<report::TbwkPreviewWindow>
PreviewWindows::CreatePreviewWindow(report::TbwkReport& report) {
    return std::make_unique<TbwkPreviewForm>(report);
}

std::unique_ptr<report::TbwkProgressWindow>
PreviewWindows::CreateProgressWindow(report::TbwkReport& report) {
    return preview::CreateProgressWindow(report);
}

bool PreviewWindows::RunPrintDialog(report::TbwkReport& report, report::TbwkDuplexMode& duplex,
                                    QString& printFile) {
    return preview::RunPrintDialog(report, duplex, printFile);
}

std::optional<QString> PreviewWindows::AskPassword(report::TbwkReport& report) {
    return preview::AskPassword(report);
}

std::unique_ptr<report::TbwkDialogWindow>
PreviewWindows::CreateDialogWindow(report::TbwkDialogPage&, bool threadSafe) {
    // The dialog page is not passed on; only the threadSafe flag reaches the form.
    return std::make_unique<dialogpage::TbwkDialogForm>(threadSafe);
}

// Processes the events queued for the calling thread's event loop, then returns.
void PreviewWindows::ProcessEvents() {
    QCoreApplication::processEvents();
}

void RegisterPreviewWindows() {
    report::SetReportWindows(std::make_unique<PreviewWindows>());
}

} // namespace bw::preview
