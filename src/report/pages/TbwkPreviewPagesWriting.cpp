// The engine's side of the prepared pages: source pages and aliases, pages and objects, cutting
// and pasting rows, anchors, logical page numbers and passes.
#include "report/pages/TbwkPreviewPages.h"

#include "core/ClassCast.h"
#include "core/Numbers.h"
#include "core/TextCodec.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/model/XMLSerializer.h"
#include "report/persist/XMLItem.h"
#include "report/views/TbwkBarCodeView.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"

#include <QScopedValueRollback>
#include <cmath>

namespace bw::report {

namespace {

// Formats a coordinate for a page element attribute; attributes are byte strings, so the text is
// converted to Latin-1.
QByteArray shortest(double value) {
    return bw::numbers::formatFloat(value).toLatin1();
}

// A number attribute of a page element, or fallback when it is absent or no number.
double numberProp(const TbwkXMLItem& item, const char* name, double fallback) {
    const QByteArray text = item.Prop(name);
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Text that parses to infinity or NaN also gives the fallback. For example "12.5" gives 12.5,
    // while "abc", "inf" or an empty attribute give the fallback.
    return ok && std::isfinite(value) ? value : fallback;
}

// The complete property text of an object: its class name and every stored property.
QByteArray fullTagText(TbwkComponent& object) {
    // The serializer's owner is the object itself. Source-page copies keep this text as their name
    // stem, and loading rebuilds the same text.
    TbwkXMLSerializer serializer;
    serializer.Owner = &object;
    return serializer.WriteComponentStr(&object);
}

// Property text written by ObjToXML. It is used for objects with no source copy, and for
// csoDefaultDiff objects in the final pass.
QByteArray propertyText(TbwkComponent& object) {
    TbwkXMLSerializer serializer;
    serializer.Owner = &object;
    return serializer.ObjToXML(&object);
}

// Pictures are stored once in the picture cache, never in the copies or the page elements.
class PictureLeftOut {
public:
    // Clears PictureStored on a picture view for the life of this guard. The const is cast away
    // only for that span, and the destructor puts the old value back. Any other class is left
    // untouched.
    explicit PictureLeftOut(const TbwkComponent& object)
        : view_(dynamic_cast<TbwkPictureView*>(const_cast<TbwkComponent*>(&object))) {
        if (view_) {
            stored_ = view_->PictureStored;
            view_->PictureStored = false;
        }
    }
    ~PictureLeftOut() {
        if (view_)
            view_->PictureStored = stored_;
    }
    // Not copyable, so the flag is restored exactly once.
    PictureLeftOut(const PictureLeftOut&) = delete;
    PictureLeftOut& operator=(const PictureLeftOut&) = delete;

private:
    TbwkPictureView* view_;
    bool stored_ = true;
};

} // namespace

// ---- source pages and aliases ----------------------------------------------------------------

std::unique_ptr<TbwkComponent> TbwkPreviewPages::copyForSourcePage(const TbwkComponent& object,
                                                                   TbwkComponent* parentCopy) {
    // Makes an object of the same class under parentCopy and gives it the object's properties by
    // Assign, with the picture left out. The name is set after Assign, so the copy always carries
    // the object's name.
    const ClassInfo* cls = object.classInfo();
    Q_ASSERT(cls->Create);
    std::unique_ptr<TbwkComponent> copy(dynamic_cast<TbwkComponent*>(cls->Create(parentCopy)));
    Q_ASSERT(copy);
    {
        // The guard's scope ends before SetName, so the original object's flag is restored right
        // after Assign.
        const PictureLeftOut noPicture(object);
        copy->Assign(&object);
    }
    copy->SetName(object.Name());
    return copy;
}

// The source name uses the index of the last source page, so the copy's page must already be in
// sourcePages_. For example, copy Memo1 on the third source page gives "Page2.Memo1". The alias
// prefix is "b" for bands, otherwise the lower-cased first letter of the name stem.
void TbwkPreviewPages::registerAlias(TbwkComponent& object, TbwkComponent& copy) {
    const bool band = dynamic_cast<TbwkBand*>(&object) != nullptr;
    const QString stem = object.NameStem();
    const QString prefix = band ? QStringLiteral("b") : stem.left(1).toLower();
    const QString sourceName =
        QStringLiteral("Page%1.%2").arg(sourcePages_.size() - 1).arg(copy.Name());
    const QString alias = dictionary_.NewAlias(prefix, sourceName, &copy);
    // Stored pages carry the values the objects showed, never a link to the data.
    if (dynamic_cast<TbwkCustomMemoView*>(&copy) || dynamic_cast<TbwkBarCodeView*>(&copy)) {
        // Only the copy loses its data set and field; the original object keeps its binding.
        auto& view = static_cast<TbwkView&>(copy);
        view.SetDataSet(nullptr);
        view.DataField.clear();
    }
    {
        const PictureLeftOut noPicture(copy);
        // The stem of a csoDefaultDiff copy is just its class name; any other copy keeps its full
        // tag text, written with the picture left out.
        copy.SetNameStem(copy.BehaviourFlags() & csoDefaultDiff
                             ? copy.classInfo()->Name
                             : QString::fromLatin1(fullTagText(copy)));
    }
    // Both objects get the same alias, so addObjectElement can name an element by the live
    // object's alias and the dictionary leads back to the copy.
    object.SetAliasName(alias);
    copy.SetAliasName(alias);
}

// The page copy is pushed before any child is copied, because registerAlias takes the page index
// from the size of sourcePages_. Each copy and its original point at each other through
// SetSourceComponent.
void TbwkPreviewPages::RegisterSourcePage(TbwkReportPage& page) {
    pagesChanging();
    std::unique_ptr<TbwkComponent> pageCopy = copyForSourcePage(page, nullptr);
    auto* sourcePage = dynamic_cast<TbwkReportPage*>(pageCopy.get());
    Q_ASSERT(sourcePage);
    // Ownership of the page copy passes to sourcePages_.
    pageCopy.release();
    sourcePages_.emplace_back(sourcePage);
    sourcePage->SetSourceComponent(&page);
    page.SetSourceComponent(sourcePage);

    // Depth first, each copy made inside its parent's copy.
    const std::function<void(TbwkComponent&, TbwkComponent&)> copyChildren =
        [&](TbwkComponent& from, TbwkComponent& into) {
            // A child without csoPreviewVisible is skipped together with its whole subtree.
            for (TbwkComponent* child : from.Objects()) {
                if (!(child->BehaviourFlags() & csoPreviewVisible))
                    continue;
                TbwkComponent* copy = copyForSourcePage(*child, &into).release();
                copy->SetSourceComponent(child);
                child->SetSourceComponent(copy);
                registerAlias(*child, *copy);
                copyChildren(*child, *copy);
            }
        };
    copyChildren(page, *sourcePage);
}

// Copies a late-made object into the last registered source page, and does nothing when there are
// no source pages. Only the object is linked to its copy here.
void TbwkPreviewPages::AttachToSourcePage(TbwkComponent& object) {
    if (sourcePages_.empty())
        return;
    pagesChanging();
    TbwkReportPage& last = *sourcePages_.back();
    TbwkComponent* copy = copyForSourcePage(object, &last).release();
    // The copy already carries the object's name; another object of the page may too.
    const auto isFree = [&](const QString& name) {
        const TbwkComponent* found = last.FindObject(name);
        return !found || found == copy;
    };
    QString name = object.Name();
    // Keeps the object's own name when it is free. Otherwise it tries stem + 1, stem + 2 and so
    // on. For example, with stem "Memo", "Memo1" taken by another object and "Memo2" free, the
    // copy is named "Memo2". An empty name also starts from stem + 1.
    for (int n = 1; name.isEmpty() || !isFree(name); ++n)
        name = object.NameStem() + QString::number(n);
    copy->SetName(name);
    registerAlias(object, *copy);
    object.SetSourceComponent(copy);
}

// Every source page copied from this page is resized. Note that height comes before width in the
// arguments.
void TbwkPreviewPages::ResizeSourcePage(const TbwkReportPage& page, double height, double width) {
    pagesChanging();
    for (const auto& source : sourcePages_) {
        if (source->SourceComponent() != &page)
            continue;
        source->SetPaperWidth(width / bw::numbers::bw01cm);
        source->SetPaperHeight(height / bw::numbers::bw01cm);
        source->SetPaperSize(256);
        // Elements are rebuilt from the stored text: keep it in step.
        if (!(source->BehaviourFlags() & csoDefaultDiff))
            source->SetNameStem(QString::fromLatin1(fullTagText(*source)));
    }
}

// ---- pages and objects -----------------------------------------------------------------------

void TbwkPreviewPages::moveOldPagesToDisk() {
    // Walks back from the second-to-last page, so the current page always stays in memory. Because
    // earlier pages are unloaded first, the first page already on disk ends the walk.
    TbwkXMLItem* pages = pagesElement();
    for (int i = pages->Count() - 2; i >= 0; --i) {
        TbwkXMLItem* element = pages->Items(i);
        if (!element->Unloadable)
            continue; // the first pages stay in memory
        if (!element->Loaded)
            break;
        document_.UnloadItem(element);
    }
    // The byte count starts again, measuring only what has been added since this unload.
    XmlBytes = 0;
}

void TbwkPreviewPages::AddPage(TbwkReportPage& page) {
    const TbwkEngineOptions& options = report_.EngineOptions;
    // MaxMemSize counts megabytes and applies only with UseFileCache; HardMemoryLimit applies
    // always. For example, MaxMemSize 10 allows 10485760 bytes.
    if ((options.UseFileCache && XmlBytes > qint64(options.MaxMemSize) * 1048576) ||
        XmlBytes > HardMemoryLimit)
        moveOldPagesToDisk();

    ++PageCursor;
    // In overwrite mode, a cursor that is still inside the existing pages just moves onto the next
    // page, and no element is added.
    if (PageCursor < Count() && PageAddMode == amOverwrite)
        return;
    int source = 0;
    // Takes the last source page copied from this page, or source page 0 when none matches.
    for (size_t i = 0; i < sourcePages_.size(); ++i)
        if (sourcePages_[i]->SourceComponent() == &page)
            source = int(i);
    TbwkXMLItem* element = pagesElement()->Add();
    element->Name = "page" + QByteArray::number(source);
    // The first two pages are never marked unloadable.
    element->Unloadable = pagesElement()->Count() > 2;

    report_.Progress(ptRunning, PageCursor + 1);
    PageAddMode = amOverwrite;
    PageCursor = Count() - 1;
    CountLogicalPage();
}

// Clearing PictureChanged keeps addObjectElement from storing the same picture again until it
// changes.
void TbwkPreviewPages::StorePicture(TbwkComponent& object) {
    if (auto* view = ClassCast<TbwkPictureView>(&object)) {
        pictures_.StorePicture(*view);
        view->PictureChanged = false;
    }
}

void TbwkPreviewPages::addObjectElement(TbwkXMLItem& parent, TbwkComponent& object) {
    // An object that is hidden or not shown in preview is left out together with all its children.
    if (!object.Visible() || !(object.BehaviourFlags() & csoPreviewVisible))
        return;
    if (auto* picture = ClassCast<TbwkPictureView>(&object); picture && picture->PictureChanged)
        StorePicture(*picture);
    TbwkXMLItem* element = parent.Add();
    const TbwkComponent* source = object.SourceComponent();
    if (source) {
        element->Name = object.AliasName().toLatin1();
        // Before the final pass only the base-class diff is written, skipping any override.
        if (!Engine().FinalPass)
            element->Text = object.TbwkComponent::GetDiff(source);
        else if (object.BehaviourFlags() & csoDefaultDiff)
            element->Text = propertyText(object) + object.TbwkComponent::GetDiff(source);
        else
            element->Text = object.GetDiff(source);
    } else {
        const PictureLeftOut noPicture(object);
        element->Name = object.classInfo()->Name.toLatin1();
        element->Text = propertyText(object);
    }
    // The size estimate adds a fixed 16 bytes and the item's size to the name and text lengths;
    // AddPage compares this total with its limits.
    element->Text = element->Text.trimmed();
    XmlBytes += element->Name.size() + element->Text.size() + qint64(sizeof(TbwkXMLItem)) + 16;
    for (TbwkComponent* child : object.Objects())
        addObjectElement(*element, *child);
}

void TbwkPreviewPages::AddObject(TbwkBand& band) {
    if (TbwkXMLItem* page = currentPageElement())
        addObjectElement(*page, band);
}

// Returns the element count of the current page, or 0 when there is none. CutTail takes this value
// as its index.
int TbwkPreviewPages::CurrentMark() const {
    const TbwkXMLItem* page = pageElement(PageCursor);
    return page ? loaded(const_cast<TbwkXMLItem*>(page))->Count() : 0;
}

// ---- rows kept together ----------------------------------------------------------------------

void TbwkPreviewPages::CutTail(int index) {
    TbwkXMLItem* page = currentPageElement();
    if (!page)
        return;
    TbwkXMLItem* cut = document_.Root()->FindItem("cutted");
    // The loop ends only because AddItem moves the element out of the page, so the page's count
    // falls to index. A negative or too large index cuts nothing.
    while (index >= 0 && index < page->Count())
        cut->AddItem(page->Items(index));
}

// Shifts every cut element by the same amount, so the first one lands at (x, y) and the others
// keep their offsets. For example, with the first at l=10, t=200 and a paste at (10, 30), dy is
// -170, so an element at t=215 moves to t=45.
void TbwkPreviewPages::PasteTail(double x, double y) {
    const int at = document_.Root()->Find("cutted");
    if (at < 0)
        return;
    TbwkXMLItem* cut = document_.Root()->Items(at);
    TbwkXMLItem* page = currentPageElement();
    if (page && cut->Count() > 0) {
        const TbwkXMLItem& first = *cut->Items(0);
        const double dx = x - numberProp(first, "l", 0);
        const double dy = y - numberProp(first, "t", 0);
        while (cut->Count() > 0) {
            TbwkXMLItem* element = cut->Items(0);
            element->SetProp("l", shortest(numberProp(*element, "l", 0) + dx));
            element->SetProp("t", shortest(numberProp(*element, "t", 0) + dy));
            page->AddItem(element);
        }
    }
    // The cut list is deleted even when there is no current page, dropping its elements.
    delete cut; // with whatever could not be pasted
}

// Returns the bottom of the lowest band on the current page, with page footers and overlays
// ignored. Missing attributes fall back to the band's own values; for example, t=100 and h=25 give
// 125.
double TbwkPreviewPages::LowestY(double x) const {
    const TbwkXMLItem* page = pageElement(PageCursor);
    if (!page)
        return 0;
    page = loaded(const_cast<TbwkXMLItem*>(page));
    double lowest = 0;
    for (int i = 0; i < page->Count(); ++i) {
        const TbwkXMLItem& element = *page->Items(i);
        const TbwkComponent* source = dictionary_.GetObject(QString::fromLatin1(element.Name));
        const auto* band = dynamic_cast<const TbwkBand*>(source);
        if (!band || dynamic_cast<const TbwkPageFooter*>(band) ||
            dynamic_cast<const TbwkOverlay*>(band))
            continue;
        const bool always =
            dynamic_cast<const TbwkPageHeader*>(band) || dynamic_cast<const TbwkReportTitle*>(band);
        const double left = numberProp(element, "l", band->Left());
        // Page headers and report titles always count. Other bands count only when x is 0, or when
        // their left edge is within 0.001 of x.
        if (!always && x != 0 && std::abs(left - x) >= 0.001)
            continue;
        const double bottom =
            numberProp(element, "t", band->Top()) + numberProp(element, "h", band->Height());
        lowest = std::max(lowest, bottom);
    }
    return lowest;
}

bool TbwkPreviewPages::HasBandCopy(const TbwkBand& band) const {
    const TbwkXMLItem* page = pageElement(PageCursor);
    if (!page)
        return false;
    page = loaded(const_cast<TbwkXMLItem*>(page));
    for (int i = 0; i < page->Count(); ++i) {
        const TbwkComponent* source =
            dictionary_.GetObject(QString::fromLatin1(page->Items(i)->Name));
        if (!source)
            continue;
        if (source->SourceComponent() == &band)
            return true;
        // Any page footer counts as a copy of any other page footer, and the same goes for column
        // footers.
        if (dynamic_cast<const TbwkPageFooter*>(source) &&
            dynamic_cast<const TbwkPageFooter*>(&band))
            return true;
        if (dynamic_cast<const TbwkColumnFooter*>(source) &&
            dynamic_cast<const TbwkColumnFooter*>(&band))
            return true;
    }
    return false;
}

// ---- anchors ---------------------------------------------------------------------------------

void TbwkPreviewPages::AddAnchor(const QString& text) {
    TbwkXMLItem* item = document_.Root()->FindItem("anchors")->Add();
    item->Name = "item";
    item->SetProp("text", codec::encode936(text));
    // The page number stored is the 0-based cursor, and the top is CurY rounded half to even.
    item->SetProp("page", QByteArray::number(PageCursor));
    item->SetProp("top", QByteArray::number(bw::numbers::roundHalfEven(Engine().CurY)));
}

int TbwkPreviewPages::GetAnchorPage(const QString& text) const {
    int page = 0, top = 0;
    // Turns the stored 0-based page into a 1-based number, and gives page 1 when no anchor
    // matches.
    return FindAnchor(text, page, top) ? page + 1 : 1;
}

bool TbwkPreviewPages::FindAnchor(const QString& text, int& page, int& top) const {
    const int at = document_.Root()->Find("anchors");
    if (at < 0)
        return false;
    const TbwkXMLItem& anchors = *document_.Root()->Items(at);
    // Searches from the end, so the latest anchor with that text wins. Texts are compared without
    // case.
    for (int i = anchors.Count() - 1; i >= 0; --i) {
        const TbwkXMLItem& item = *anchors.Items(i);
        if (codec::decode936(item.Prop("text")).compare(text, Qt::CaseInsensitive) == 0) {
            page = item.IntProp("page", 0);
            top = item.IntProp("top", 0);
            return true;
        }
    }
    return false;
}

// Returns the index of the last anchor, or -1 when there is none. MoveAnchors then moves only the
// anchors added after it.
int TbwkPreviewPages::AnchorMark() const {
    const int at = document_.Root()->Find("anchors");
    return at < 0 ? -1 : document_.Root()->Items(at)->Count() - 1;
}

void TbwkPreviewPages::MoveAnchors(int index, int newTop) {
    const int at = document_.Root()->Find("anchors");
    if (at < 0)
        return;
    TbwkXMLItem& anchors = *document_.Root()->Items(at);
    if (index + 1 < 0 || index + 1 >= anchors.Count())
        return;
    // Moves every later anchor to the next page, shifted so the first one lands at newTop. For
    // example, with newTop 40 and tops of 500 and 520, the anchors move to 40 and 60.
    const int correction = newTop - anchors.Items(index + 1)->IntProp("top", 0);
    for (int i = index + 1; i < anchors.Count(); ++i) {
        TbwkXMLItem& item = *anchors.Items(i);
        item.SetProp("page", QByteArray::number(item.IntProp("page", 0) + 1));
        item.SetProp("top", QByteArray::number(item.IntProp("top", 0) + correction));
    }
}

// ---- logical page numbers --------------------------------------------------------------------

const TbwkXMLItem* TbwkPreviewPages::logicalPageElement(int index) const {
    const int at = document_.Root()->Find("logicalpagenumbers");
    if (at < 0)
        return nullptr;
    const TbwkXMLItem& numbers = *document_.Root()->Items(at);
    // Returns null when there is no number list or the index is outside it; the callers then
    // compute a number instead.
    return index >= 0 && index < numbers.Count() ? numbers.Items(index) : nullptr;
}

// The numbers of the first pass of a double-pass run stay: the final pass reads them.
void TbwkPreviewPages::CountLogicalPage() {
    if (Engine().DoublePass && Engine().FinalPass)
        return;
    ++logicalCounter_;
    TbwkXMLItem* item = document_.Root()->FindItem("logicalpagenumbers")->Add();
    item->Name = "page";
    item->SetProp("n", QByteArray::number(logicalCounter_));
}

void TbwkPreviewPages::RestartPageNumbering() {
    if (Engine().DoublePass && Engine().FinalPass)
        return;
    TbwkXMLItem* numbers = document_.Root()->FindItem("logicalpagenumbers");
    // Writes the finished run's total into its pages as "t", going back from the cursor. It stops
    // at the page numbered 1 and never reaches passFirstPage_. For example, with pages numbered 1
    // to 4 at indices 5 to 8 and the cursor at 8, each of these gets t=4.
    for (int i = std::min(PageCursor, numbers->Count() - 1); i > passFirstPage_ && i >= 0; --i) {
        TbwkXMLItem& item = *numbers->Items(i);
        item.SetProp("t", QByteArray::number(logicalCounter_));
        if (item.Prop("n") == "1")
            break;
    }
    logicalCounter_ = 0;
}

int TbwkPreviewPages::LogicalPageNo() const {
    if (const TbwkXMLItem* item = logicalPageElement(PageCursor))
        return item->IntProp("n", 0);
    // Without a stored number, the page number is counted from FirstPageIndex.
    return PageCursor - FirstPageIndex + 1;
}

int TbwkPreviewPages::LogicalTotalPages() const {
    if (const TbwkXMLItem* item = logicalPageElement(PageCursor))
        return item->IntProp("t", 0);
    return Engine().TotalPages - FirstPageIndex;
}

// ---- passes ----------------------------------------------------------------------------------

void TbwkPreviewPages::StartPass() {
    // Remembers the last page, its element count and the outline size, so DropPassPages can cut
    // back to that point. With no pages, passFirstPage_ is -1.
    passFirstPage_ = Count() - 1;
    if (passFirstPage_ >= 0) {
        passObjectCount_ = loaded(pageElement(passFirstPage_))->Count();
        passOutlineCount_ = outline_.Root()->Count();
    }
    RestartPageNumbering();
}

void TbwkPreviewPages::DropPassPages() {
    emptyCache();
    pagesChanging();
    TbwkXMLItem* root = document_.Root();
    if (passFirstPage_ < 0) {
        // With no pages before the pass, everything but anchors and logical page numbers is
        // dropped. The outline is then rebuilt on a fresh element.
        for (int i = root->Count() - 1; i >= 0; --i) {
            TbwkXMLItem* child = root->Items(i);
            if (child->Name != "anchors" && child->Name != "logicalpagenumbers")
                delete child;
        }
        outline_.Reset(root->FindItem("outline"));
        // Called only because FindItem adds the pages element when it is missing.
        root->FindItem("previewpages");
    } else {
        TbwkXMLItem* pages = pagesElement();
        // Only the elements added to the pass's first page after StartPass are removed, along with
        // every later page and outline item.
        TbwkXMLItem* first = loaded(pages->Items(passFirstPage_));
        while (first->Count() > passObjectCount_)
            delete first->Items(first->Count() - 1);
        while (pages->Count() > passFirstPage_ + 1)
            delete pages->Items(pages->Count() - 1);
        TbwkXMLItem* outline = outline_.Root();
        while (outline->Count() > passOutlineCount_)
            delete outline->Items(outline->Count() - 1);
        outline_.LevelRoot();
    }
    RestartPageNumbering();
    PageCursor = passFirstPage_;
    XmlBytes = 0;
}

} // namespace bw::report
