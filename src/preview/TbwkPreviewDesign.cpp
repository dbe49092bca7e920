// Editing a prepared page in the designer, and showing the template pages kept with the
// prepared report.
#include "preview/TbwkPreview.h"

#include "core/Error.h"
#include "report/model/SaveOptions.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkPage.h"
#include "report/model/XMLSerializer.h"
#include "report/pages/TbwkPreviewPages.h"
#include "report/persist/XMLItem.h"
#include "report/views/TbwkView.h"

#include <QScopeGuard>

namespace bw::preview {

using namespace bw::report;

namespace {

// A copy of a prepared page, owned by report, as a page of loose objects: every object sits
// directly on the page at its absolute place, views lose their data binding, restrictions and
// bottom or client alignment, and the bands are gone.
TbwkReportPage* flattenedCopy(TbwkReportPage& shown, TbwkReport& report) {
    TbwkXMLItem element;
    {
        TbwkXMLSerializer writer;
        writer.Owner = &shown;
        writer.WriteRootComponent(&shown, TbwkSaveOption::Children | TbwkSaveOption::ClassNames,
                                  &element);
    }
    auto* page = dynamic_cast<TbwkReportPage*>(shown.classInfo()->Create(&report));
    Q_ASSERT(page);
    if (page->Parent() != &report)
        page->SetParent(&report);
    {
        TbwkXMLSerializer reader;
        reader.Owner = page;
        reader.ReadRootComponent(page, &element);
    }
    page->SetName(shown.Name());

    struct Placed {
        TbwkComponent* object;
        double left, top;
    };
    std::vector<Placed> loose;
    std::vector<TbwkComponent*> bands;
    for (TbwkComponent* object : page->AllObjects()) {
        if (dynamic_cast<TbwkBand*>(object)) {
            bands.push_back(object);
            continue;
        }
        if (auto* view = dynamic_cast<TbwkView*>(object)) {
            view->DataField.clear();
            view->SetDataSet(nullptr);
            if (view->Align == baBottom || view->Align == baClient)
                view->Align = baNone;
        }
        object->SetRestrictions(0);
        if (object->Parent() != page)
            loose.push_back({object, object->AbsLeft(), object->AbsTop()});
    }
    for (const Placed& p : loose) {
        p.object->SetParent(page);
        p.object->SetLeft(p.left);
        p.object->SetTop(p.top);
        p.object->SetParentFont(false);
    }
    for (TbwkComponent* band : bands)
        delete band;
    return page;
}

} // namespace

void TbwkPreview::EditPage() {
    TbwkPreviewPages* pages = Pages();
    if (!pages || !report_->PreviewOptions.AllowEdit)
        return;
    // Whatever goes wrong in the designer leaves the prepared page as it was.
    try {
        TbwkReportPage* shown = pages->GetPage(pageNo_ - 1);
        if (!shown)
            return;
        TbwkReport scratch;
        scratch.EngineOptions.NewSilentMode = simSilent;
        TbwkReportPage* copy = flattenedCopy(*shown, scratch);
        if (!scratch.DesignPreviewPage())
            return;
        TbwkReportPage* edited = copy;
        for (int i = 0; i < scratch.PagesCount(); ++i)
            if (auto* page = dynamic_cast<TbwkReportPage*>(scratch.Pages(i))) {
                edited = page;
                break;
            }
        runLocked([&] { pages->ModifyPage(pageNo_ - 1, *edited); });
    } catch (const bw::Exception&) {
    } catch (const std::exception&) {
    }
}

void TbwkPreview::ShowTemplate() {
    TbwkPreviewPages* pages = Pages();
    if (!pages)
        return;
    // The template pages stay the store's: the temporary report only shows them.
    TbwkReport scratch;
    std::vector<TbwkReportPage*> shown;
    const auto detach = qScopeGuard([&] {
        for (TbwkReportPage* page : shown)
            page->SetParent(nullptr);
    });
    for (int i = 0; i < pages->SourcePageCount(); ++i) {
        TbwkReportPage* page = pages->SourcePage(i);
        page->SetParent(&scratch);
        shown.push_back(page);
    }
    scratch.DesignReport(true, false);
}

} // namespace bw::preview
