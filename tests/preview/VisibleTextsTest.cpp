// The preview window and its dialogs show the library's texts, never a resource's name or
// number: the toolbar with its hints, the export and context menus, the status bar, and the
// print, page settings, search, progress and password dialogs.
#include "DialogFixture.h"

#include "preview/TbwkPageSettingsForm.h"
#include "preview/TbwkPasswordForm.h"
#include "preview/TbwkPreview.h"
#include "preview/TbwkPreviewForm.h"
#include "preview/TbwkPrintDialog.h"
#include "preview/TbwkProgress.h"
#include "preview/TbwkSearchDialog.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"

#include "support/VisibleTexts.h"

using namespace bw;
using namespace bw::report;
using namespace bw::preview;
using namespace bw::test;

using PreviewVisibleTexts = DialogFixture;

TEST_F(PreviewVisibleTexts, TheWindowAndItsDialogsShowTexts) {
    TbwkReport report;
    auto* page = new TbwkReportPage(&report);
    page->SetParent(&report);
    page->SetName(QStringLiteral("Page1"));
    VisibleTextScan scan;
    {
        TbwkPreviewForm form(report);
        form.Preview().Connect(&report);
        form.Initialise();
        scan.Widget(&form);
        scan.Actions(QStringLiteral("popup menu"), form.CreatePopupMenu()->actions());
        form.Preview().Connect(nullptr);
    }
    TbwkPrintDialog print(report);
    print.Load(dmNone);
    scan.Widget(&print);
    for (auto unit : {TbwkDisplayUnit::Centimetres, TbwkDisplayUnit::Inches}) {
        TbwkPageSettingsForm settings(*page, unit);
        scan.Widget(&settings);
    }
    TbwkSearchDialog search;
    scan.Widget(&search);
    TbwkProgress progress;
    scan.Widget(&progress);
    TbwkPasswordForm password;
    scan.Widget(&password);
    EXPECT_TRUE(scan.Findings.isEmpty()) << scan.Findings.join('\n').toStdString();
}
