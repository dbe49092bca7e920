#include "report/persist/ReportClasses.h"

#include "report/dotmatrix/TbwkDMPCommand.h"
#include "report/dotmatrix/TbwkDMPLineView.h"
#include "report/dotmatrix/TbwkDMPMemoView.h"
#include "report/dotmatrix/TbwkDMPPage.h"
#include "report/engine/EngineScriptMembers.h"
#include "report/engine/ExportScriptMembers.h"
#include "report/model/ReportScriptClasses.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDialogPage.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/model/TbwkStyles.h"
#include "report/views/TbwkBarCodeView.h"
#include "report/views/TbwkLineView.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"
#include "report/views/TbwkShapeView.h"
#include "report/views/TbwkSubreport.h"
#include "report/views/ViewScriptMembers.h"

namespace bw::report {

// The report library's template classes, in the order the file format lists them: one
// RegisterReportClass line per class, with the class's header included above. This file sits
// above the library's folders, so it may name a class of any of them; a class not listed here
// is unknown to templates.
void RegisterLibraryReportClasses() {
    RegisterReportClass(TbwkReport::staticClassInfo());
    RegisterReportClass(TbwkStyleItem::staticClassInfo());
    RegisterReportClass(TbwkDataPage::staticClassInfo());
    RegisterReportClass(TbwkReportPage::staticClassInfo());
    RegisterReportClass(TbwkDialogPage::staticClassInfo());
    for (const ClassInfo* band : BandClasses())
        RegisterReportClass(*band);
    RegisterReportClass(TbwkSubreport::staticClassInfo());
    RegisterReportClass(TbwkShapeView::staticClassInfo());
    RegisterReportClass(TbwkCustomLineView::staticClassInfo());
    RegisterReportClass(TbwkLineView::staticClassInfo());
    RegisterReportClass(TbwkPictureView::staticClassInfo());
    RegisterReportClass(TbwkCustomMemoView::staticClassInfo());
    RegisterReportClass(TbwkMemoView::staticClassInfo());
    RegisterReportClass(TbwkSysMemoView::staticClassInfo());
    RegisterReportClass(TbwkBarCodeView::staticClassInfo());
    // The dot-matrix classes follow the report classes.
    RegisterReportClass(TbwkDMPPage::staticClassInfo());
    RegisterReportClass(TbwkDMPMemoView::staticClassInfo());
    RegisterReportClass(TbwkDMPLineView::staticClassInfo());
    RegisterReportClass(TbwkDMPCommand::staticClassInfo());
    AddReportScriptMembers(RegisterViewScriptMembers);
    AddReportScriptMembers(RegisterEngineScriptMembers);
    AddReportScriptMembers(RegisterExportScriptMembers);
}

} // namespace bw::report
