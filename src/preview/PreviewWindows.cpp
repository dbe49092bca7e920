#include "preview/PreviewWindows.h"

#include "preview/TbwkPreviewForm.h"

#include <QCoreApplication>

namespace bw::preview {

std::unique_ptr<report::TbwkPreviewWindow>
PreviewWindows::CreatePreviewWindow(report::TbwkReport& report) {
    return std::make_unique<TbwkPreviewForm>(report);
}

void PreviewWindows::ProcessEvents() {
    QCoreApplication::processEvents();
}

void RegisterPreviewWindows() {
    report::SetReportWindows(std::make_unique<PreviewWindows>());
}

} // namespace bw::preview
