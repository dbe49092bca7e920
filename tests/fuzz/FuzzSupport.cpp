#include "FuzzSupport.h"

#include "platform/Canvas.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/persist/Resources.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

namespace bw::fuzz {

namespace {
QTemporaryDir& scratchDir() {
    static QTemporaryDir dir;
    return dir;
}
} // namespace

void drawFirstPages(bw::report::TbwkPreviewPages& pages, int count) {
    QImage image(120, 160, QImage::Format_RGB32);
    for (int i = 0; i < pages.Count() && i < count; ++i) {
        QPainter painter(&image);
        bw::platform::Canvas canvas(painter, bw::platform::CanvasTarget::Image);
        pages.DrawPage(i, canvas, 0.1, 0.1, 0, 0);
    }
}

QString scratchFile(const QString& name) {
    return QDir(scratchDir().path()).filePath(name);
}

} // namespace bw::fuzz

// Runs once before the first input: the application object and the library's texts, as the
// programs set them up at start.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(*argc, *argv);
    bw::report::Resources();
    return 0;
}
