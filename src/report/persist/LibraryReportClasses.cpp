#include "report/persist/ReportClasses.h"

namespace bw::report {

// The report library's template classes, in the order the file format lists them. Each part of
// the library adds its classes here when it is built (one RegisterReportClass line per class,
// with the class's header included above): the report document, the pages, the bands, the
// views. Until then templates report those classes as unknown.
void RegisterLibraryReportClasses() {}

} // namespace bw::report
