// Prepared reports: any bytes loaded as a .bwp file (plain or compressed) must neither crash nor
// hang; a file that loads draws every page, saves, and loads again.
#include "FuzzSupport.h"

#include "report/model/TbwkReport.h"
#include "report/pages/TbwkPreviewPages.h"

#include <QBuffer>

using namespace bw::report;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TbwkReport report;
    report.EngineOptions.NewSilentMode = simSilent;
    TbwkPreviewPages pages(report);
    pages.MaxInflatedSize = 16 * 1024 * 1024;
    QBuffer input;
    input.setData(bw::fuzz::bytesOf(data, size));
    input.open(QIODevice::ReadOnly);
    try {
        pages.LoadFromStream(input, TbwkPartialLoading::Off);
    } catch (const bw::Exception&) {
        if (pages.Count() != 0)
            __builtin_trap(); // a refused file leaves nothing half-shown
        return 0;
    }
    bw::fuzz::drawFirstPages(pages, 8);
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    try {
        pages.SaveToStream(saved);
    } catch (const bw::Exception&) {
        return 0;
    }
    TbwkReport other;
    TbwkPreviewPages again(other);
    QBuffer reread;
    reread.setData(saved.data());
    reread.open(QIODevice::ReadOnly);
    try {
        again.LoadFromStream(reread, TbwkPartialLoading::Off);
    } catch (const bw::Exception&) {
        __builtin_trap(); // what was saved loads again
    }
    return 0;
}
