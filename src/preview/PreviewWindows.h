#pragma once

#include "report/model/ReportServices.h"

namespace bw::preview {

// The report's window services of a program with a display: the preview window, the print
// dialog, the progress window, the password prompt and the windows of dialog pages; pending window
// messages run while the report prepares, prints or exports.
class PreviewWindows : public report::TbwkReportWindows {
public:
    std::unique_ptr<report::TbwkPreviewWindow>
    CreatePreviewWindow(report::TbwkReport& report) override;
    std::unique_ptr<report::TbwkProgressWindow>
    CreateProgressWindow(report::TbwkReport& report) override;
    bool RunPrintDialog(report::TbwkReport& report, report::TbwkDuplexMode& duplex,
                        QString& printFile) override;
    std::optional<QString> AskPassword(report::TbwkReport& report) override;
    // A TbwkDialogForm.
    std::unique_ptr<report::TbwkDialogWindow> CreateDialogWindow(report::TbwkDialogPage& page,
                                                                 bool threadSafe) override;
    void ProcessEvents() override;
};

// Registers PreviewWindows as the report's window services (programs call it at start-up).
void RegisterPreviewWindows();

} // namespace bw::preview
