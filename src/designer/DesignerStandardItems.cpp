// This program's entries of the designer's registries: the palette of the library's report
// objects and the standard property editors, component editors and wizards. Kept apart from the
// registry itself, which the editors it registers use in turn.
#include "designer/DesignerRegistry.h"

#include "core/PropertyRegistry.h"
#include "designer/inspector/ComponentEditors.h"
#include "designer/inspector/StandardPropertyEditors.h"
#include "designer/inspector/TbwkPropertyList.h"
#include "designer/wizards/TbwkCustomWizard.h"
#include "designer/wizards/TbwkStdWizard.h"
#include "report/persist/ReportClasses.h"
#include "report/persist/ResourceImages.h"
#include "report/views/TbwkBarCodeView.h"
#include "report/views/TbwkLineView.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"
#include "report/views/TbwkShapeView.h"
#include "report/views/TbwkSubreport.h"

namespace bw::designer {

using namespace bw::report;

namespace {

// This program's palette.
void registerLibraryObjects(TbwkDesignerRegistry& r) {
    // Every palette entry is registered through this lambda, which widens the Latin-1 hint and
    // category to QString. The key tells apart entries that share one class, as the five
    // TbwkLineView entries keyed 0 to 4 and the five TbwkShapeView entries keyed 0 to 4 below do.
    const auto item = [&](const ClassInfo* cls, int image, const char* hint, const char* category,
                          int key, TbwkPageKinds kinds) {
        r.RegisterObject(
            {cls, image, QString::fromLatin1(hint), QString::fromLatin1(category), key, kinds});
    };
    // Most entries may go on both data pages and report pages; the picture entry below is given an
    // empty set of page kinds.
    const TbwkPageKinds reportAndData =
        TbwkPageKinds(TbwkPageKind::DataPage) | TbwkPageKind::ReportPage;
    item(&TbwkMemoView::staticClassInfo(), oiMemo, "obText", "", 0, reportAndData);
    item(&TbwkPictureView::staticClassInfo(), oiPicture, "obPicture", "", 0, {});
    item(&TbwkSubreport::staticClassInfo(), oiSubReport, "obSubRep", "", 0,
         TbwkPageKinds(TbwkPageKind::ReportPage) | TbwkPageKind::DotMatrixPage);
    // The dot-matrix classes are looked up by name at run time; a name the report class table does
    // not know is skipped, so that entry is simply absent from the palette.
    for (const char* name : {"TbwkDMPMemoView", "TbwkDMPLineView", "TbwkDMPCommand"}) {
        const ClassInfo* cls = FindReportClass(QString::fromLatin1(name));
        if (!cls)
            continue;
        // TbwkDMPMemoView takes the memo image and TbwkDMPLineView the line image; the remaining
        // name, TbwkDMPCommand, takes the command image. The hint below is chosen the same way.
        const int image = QByteArray(name) == "TbwkDMPMemoView"   ? oiMemo
                          : QByteArray(name) == "TbwkDMPLineView" ? oiLine
                                                                  : oiDMPCommand;
        const char* hint = QByteArray(name) == "TbwkDMPMemoView"   ? "obDMPText"
                           : QByteArray(name) == "TbwkDMPLineView" ? "obDMPLine"
                                                                   : "obDMPCmd";
        item(cls, image, hint, "", 0, TbwkPageKind::DotMatrixPage);
    }
    // This entry carries no class, only an image, a hint and the category name "Draw" that the
    // lines and shapes after it share; the "Other" entry further down works the same way for the
    // bar code.
    item(nullptr, oiDrawCategory, "obCatDraw", "Draw", 0, reportAndData);
    item(&TbwkLineView::staticClassInfo(), oiLine, "obLine", "Draw", 0, reportAndData);
    item(&TbwkLineView::staticClassInfo(), oiDiagonalLine, "obDiagLine", "Draw", 1, reportAndData);
    item(&TbwkLineView::staticClassInfo(), oiDiagonalArrowEnd, "obDiagLine", "Draw", 2,
         reportAndData);
    item(&TbwkLineView::staticClassInfo(), oiDiagonalArrowStart, "obDiagLine", "Draw", 3,
         reportAndData);
    item(&TbwkLineView::staticClassInfo(), oiDiagonalArrowBoth, "obDiagLine", "Draw", 4,
         reportAndData);
    item(&TbwkShapeView::staticClassInfo(), oiRectangle, "obRect", "Draw", 0, reportAndData);
    item(&TbwkShapeView::staticClassInfo(), oiRoundRect, "obRoundRect", "Draw", 1, reportAndData);
    item(&TbwkShapeView::staticClassInfo(), oiEllipse, "obEllipse", "Draw", 2, reportAndData);
    item(&TbwkShapeView::staticClassInfo(), oiTriangle, "obTrian", "Draw", 3, reportAndData);
    item(&TbwkShapeView::staticClassInfo(), oiDiamond, "obDiamond", "Draw", 4, reportAndData);
    item(nullptr, oiCategory, "obCatOther", "Other", 0, reportAndData);
    item(&TbwkBarCodeView::staticClassInfo(), oiBarCode, "obBarC", "Other", 0, reportAndData);
}

// Wizards are stored as plain callbacks; this template builds the wizard on the stack for the
// running designer, runs it and returns what Execute returned, destroying the wizard on return.
template <class Wizard> bool runWizard(DesignerContext& designer) {
    Wizard wizard(designer);
    return wizard.Execute();
}

// The standard wizard, the empty report, the dot-matrix wizard and the empty dot-matrix report,
// in that order.
void registerStandardWizards(TbwkDesignerRegistry& registry) {
    using Item = TbwkDesignerRegistry::WizardItem;
    // The boolean is true for the two wizards and false for the two empty-report entries.
    registry.RegisterWizard(
        Item{QStringLiteral("wzStd"), int(WizardImage::Standard), true, runWizard<TbwkStdWizard>});
    registry.RegisterWizard(Item{QStringLiteral("wzStdEmpty"), int(WizardImage::StandardEmpty),
                                 false, runWizard<TbwkStdEmptyWizard>});
    registry.RegisterWizard(Item{QStringLiteral("wzDMP"), int(WizardImage::DotMatrix), true,
                                 runWizard<TbwkDotMatrixWizard>});
    registry.RegisterWizard(Item{QStringLiteral("wzDMPEmpty"), int(WizardImage::DotMatrixEmpty),
                                 false, runWizard<TbwkDMPEmptyWizard>});
}

} // namespace

// The registry is filled once, on the first call: the static bool's initializer runs the four
// registration steps. C++ runs a function-local static initializer only once, even when first
// calls race. Because registry is declared first, it exists before the lambda fills it.
TbwkDesignerRegistry& DesignerRegistry() {
    static TbwkDesignerRegistry registry;
    static const bool filled = [] {
        registerLibraryObjects(registry);
        RegisterStandardPropertyEditors(registry);
        RegisterStandardComponentEditors(registry);
        registerStandardWizards(registry);
        return true;
    }();
    // filled exists only to run its initializer; Q_UNUSED silences the unused-variable warning.
    Q_UNUSED(filled);
    return registry;
}

} // namespace bw::designer
