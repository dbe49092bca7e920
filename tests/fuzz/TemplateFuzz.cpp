// Templates: any bytes loaded as a template, inspected, saved and loaded again must neither
// crash nor hang; whatever went wrong is an error line.
#include "FuzzSupport.h"

#include "report/model/TbwkReport.h"
#include "report/model/TemplateInspection.h"

#include <QBuffer>

using namespace bw::report;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TbwkLoadedTemplate loaded = LoadTemplate(bw::fuzz::bytesOf(data, size));
    if (!loaded.Root)
        return 0;
    TemplateTreeLines(*loaded.Root);
    if (auto* report = dynamic_cast<TbwkReport*>(loaded.Root.get()))
        ReportSettingLines(*report);
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    try {
        loaded.Root->SaveToStream(saved);
    } catch (const bw::Exception&) {
        return 0;
    }
    TbwkLoadedTemplate again = LoadTemplate(saved.data());
    if (!again.Root)
        __builtin_trap(); // what was saved loads again
    return 0;
}
