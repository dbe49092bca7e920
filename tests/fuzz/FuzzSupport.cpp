#include "FuzzSupport.h"

#include "report/persist/Resources.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <memory>

namespace bw::fuzz {

namespace {
QTemporaryDir& scratchDir() {
    static QTemporaryDir dir;
    return dir;
}
} // namespace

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
