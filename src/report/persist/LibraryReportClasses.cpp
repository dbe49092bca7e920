#include "report/persist/ReportClasses.h"

#include "report/model/TbwkBand.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/model/TbwkStyles.h"
#include "report/views/TbwkSubreport.h"

namespace bw::report {

// The report library's template classes, in the order the file format lists them. Each part of
// the library adds its classes here when it is built (one RegisterReportClass line per class,
// with the class's header included above): the report document, the pages, the bands, the
// views. Until then templates report those classes as unknown.
void RegisterLibraryReportClasses() {
    RegisterReportClass(TbwkReport::staticClassInfo());
    RegisterReportClass(TbwkStyleItem::staticClassInfo());
    RegisterReportClass(TbwkDataPage::staticClassInfo());
    RegisterReportClass(TbwkReportPage::staticClassInfo());
    RegisterReportClass(TbwkDialogPage::staticClassInfo());
    for (const ClassInfo* band : BandClasses())
        RegisterReportClass(*band);
    RegisterReportClass(TbwkSubreport::staticClassInfo());
}

} // namespace bw::report
