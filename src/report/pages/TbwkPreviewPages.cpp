// The prepared pages store: its document, rebuilding pages for drawing, drawing them, editing
// them and exporting them.
#include "report/pages/TbwkPreviewPages.h"

#include "core/ClassCast.h"
#include "core/Numbers.h"
#include "core/TextCodec.h"
#include "platform/Canvas.h"
#include "report/model/ReportClassFlags.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/model/XMLSerializer.h"
#include "report/pages/ExportFilter.h"
#include "report/pages/PageList.h"
#include "report/persist/ReportClasses.h"
#include "report/persist/XMLItem.h"
#include "report/views/DeviceGeometry.h"
#include "report/views/PageDrawing.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <atomic>
#include <functional>
#include <optional>
#include <unordered_map>

namespace bw::report {

using bw::numbers::bw01cm;

TbwkCustomPreviewPages::TbwkCustomPreviewPages(TbwkReport& report) : report_(report) {}
TbwkCustomPreviewPages::~TbwkCustomPreviewPages() = default;

const TbwkEngineState& TbwkCustomPreviewPages::Engine() const {
    return report_.CalcContext().EngineState();
}

// Accepts "page" followed by one to five digits: "page12" gives 12, while "page", "pageX" and
// "page123456" give -1. The five-digit limit keeps n from overflowing.
int TbwkPreviewPages::sourcePageNumber(const QByteArray& name) {
    if (!name.startsWith("page") || name.size() < 5 || name.size() > 9)
        return -1;
    int n = 0;
    for (qsizetype i = 4; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// These records hold the whole page with its own class, so buildPage reads them without a source
// page.
bool TbwkPreviewPages::isFullPageRecord(const QByteArray& name) {
    return name == "TbwkReportPage" || name == "TbwkDMPPage";
}

// Called again after Clear, because document_.Clear leaves the root without its name and parts.
void TbwkPreviewPages::makeRootParts() {
    TbwkXMLItem& root = *document_.Root();
    root.Name = "preparedreport";
    for (const char* part : {"previewpages", "outline", "anchors", "logicalpagenumbers"})
        root.FindItem(part);
}

// outline_ gets its root only after makeRootParts. Its cursors point at PageCursor and at the
// engine's CurY, so items added during a run take the page and position being written.
TbwkPreviewPages::TbwkPreviewPages(TbwkReport& report)
    : TbwkCustomPreviewPages(report),
      outline_(nullptr, &PageCursor, &report.CalcContext().EngineState().CurY) {
    makeRootParts();
    outline_.Reset(document_.Root()->FindItem("outline"));
}

TbwkPreviewPages::~TbwkPreviewPages() {
    emptyCache();
}

// -1 from a failed sourcePageNumber falls outside the range and yields none.
TbwkReportPage* TbwkPreviewPages::SourcePage(int index) const {
    return index >= 0 && index < int(sourcePages_.size()) ? sourcePages_[size_t(index)].get()
                                                          : nullptr;
}

TbwkXMLItem* TbwkPreviewPages::rootChild(const char* name) const {
    return document_.Root()->FindItem(name);
}

TbwkXMLItem* TbwkPreviewPages::pagesElement() const {
    return rootChild("previewpages");
}

int TbwkPreviewPages::Count() const {
    return pagesElement()->Count();
}

// None for an index outside the current page count.
TbwkXMLItem* TbwkPreviewPages::pageElement(int index) const {
    TbwkXMLItem* pages = pagesElement();
    return index >= 0 && index < pages->Count() ? pages->Items(index) : nullptr;
}

TbwkXMLItem* TbwkPreviewPages::loaded(TbwkXMLItem* item) const {
    // Loading a stored element changes the document, hence the const_cast inside this const
    // method.
    if (item && !item->Loaded)
        const_cast<TbwkXMLDocument&>(document_).LoadItem(item);
    return item;
}

TbwkXMLItem* TbwkPreviewPages::currentPageElement() {
    // pagesChanging runs first. With PageCursor -1, as after Clear, the result is none.
    pagesChanging();
    return loaded(pageElement(PageCursor));
}

void TbwkPreviewPages::emptyCache() {
    cache_.clear();
}

// ---- lifecycle -------------------------------------------------------------------------------

void TbwkPreviewPages::Clear() {
    // The cache and the kept drawing records go before the prototypes, source pages and document
    // are cleared. The rest returns to a fresh store's state, with PageCursor -1 for no page being
    // written.
    emptyCache();
    drawnViews_.clear();
    keptKeyNumbers_.clear();
    pagesChanging();
    prototypes_.clear();
    sourcePages_.clear();
    document_.Clear();
    makeRootParts();
    // The old outline element went with document_.Clear, so the outline cursor is set to the new
    // one.
    outline_.Reset(rootChild("outline"));
    dictionary_.Clear();
    pictures_.Clear();
    loadedFrom_.reset();
    PageCursor = -1;
    CurrentPreviewPage = 0;
    PageAddMode = amAppend;
    XmlBytes = 0;
    passFirstPage_ = -1;
    passObjectCount_ = passOutlineCount_ = 0;
    logicalCounter_ = 0;
}

void TbwkPreviewPages::Initialize() {
    // The picture store and the document take the report's cache options before pages are written.
    // The running progress started here is stopped by Finish.
    pictures_.SetUseFileCache(report_.PreviewOptions.PictureCacheInFile);
    pictures_.SetTempDir(report_.EngineOptions.TempDir);
    document_.TempDir = report_.EngineOptions.TempDir;
    report_.ProgressStart(ptRunning);
}

void TbwkPreviewPages::Finish() {
    emptyCache();
    // Source pages no longer point at the report's components once preparing ends.
    for (const auto& source : sourcePages_)
        source->SetSourceComponent(nullptr);
    report_.ProgressStop(ptRunning);
}

// ---- rebuilding pages ------------------------------------------------------------------------

TbwkComponent* TbwkPreviewPages::prototypeOf(const TbwkComponent& source) {
    // One prototype per source object, keyed by its address, read from the source's name stem; it
    // stays until Clear.
    auto at = prototypes_.find(&source);
    if (at == prototypes_.end()) {
        TbwkXMLSerializer serializer;
        std::unique_ptr<TbwkComponent> prototype(
            serializer.ReadComponentStr(nullptr, source.NameStem().toLatin1()));
        at = prototypes_.emplace(&source, std::move(prototype)).first;
    }
    return at->second.get();
}

void TbwkPreviewPages::buildObjects(const TbwkXMLItem& element, TbwkComponent& parent,
                                    TbwkReportPage& page, const QByteArray& parentKey,
                                    DrawingKeys& keys) {
    // Each child's key extends this parent's key, so a key holds the whole path from the page
    // down.
    for (int i = 0; i < element.Count(); ++i)
        buildObject(*element.Items(i), parent, page, drawingKey(parentKey, *element.Items(i)),
                    keys);
}

namespace {
// A drawing key is its parent's key, then for the object itself: kNameMark, the element's name,
// kTextMark and its attribute text. isDrawingKey reads the same layout.
constexpr char kNameMark = '\x1e', kTextMark = '\x1f';
} // namespace

// Example: parent key "page1" and child "m1" with text T give "page1", 0x1E, "m1", 0x1F, T;
// isDrawingKey checks exactly this layout.
QByteArray TbwkPreviewPages::drawingKey(const QByteArray& parentKey, const TbwkXMLItem& child) {
    QByteArray key;
    // Pieces appended by pointer and length: QByteArray's own append goes the long way round.
    key.reserve(parentKey.size() + child.Name.size() + child.Text.size() + 2);
    key.append(parentKey.constData(), parentKey.size());
    key.append(kNameMark);
    key.append(child.Name.constData(), child.Name.size());
    key.append(kTextMark);
    key.append(child.Text.constData(), child.Text.size());
    return key;
}

TbwkComponent* TbwkPreviewPages::buildObject(const TbwkXMLItem& child, TbwkComponent& parent,
                                             TbwkReportPage& page, QByteArray key,
                                             DrawingKeys& keys) {
    {
        const QString alias = QString::fromLatin1(child.Name);
        TbwkComponent* source = dictionary_.GetObject(alias);
        TbwkXMLSerializer serializer;
        serializer.Owner = &page;
        TbwkComponent* object = nullptr;
        // An object with a source starts as a copy of the source's prototype (its stored
        // properties read once), then takes the element's differences.
        if (TbwkComponent* prototype = source ? prototypeOf(*source) : nullptr) {
            // BeingLoaded stays set while the prototype's properties are copied and the element's
            // differences are read; Loaded runs once the object is complete.
            object = dynamic_cast<TbwkComponent*>(prototype->classInfo()->Create(&parent));
            Q_ASSERT(object);
            object->BeingLoaded = true;
            CopyPublishedProperties(*prototype, *object);
            // Text objects also take the prototype's text, set separately through SetObjectText.
            if (prototype->classInfo()->HasFlag(kClassTextObject))
                object->SetObjectText(prototype->ObjectText());
            serializer.XMLToObj(child.Text, object);
            serializer.ResolveReferences();
            object->BeingLoaded = false;
            object->Loaded();
        } else {
            // Without a prototype the text read is a class name then the element text: the
            // source's name stem, or else the element name itself.
            const QByteArray text = source ? source->NameStem().toLatin1() + ' ' + child.Text
                                           : child.Name + ' ' + child.Text;
            object = serializer.ReadComponentStr(&parent, text);
        }
        // The serializer's errors reach the report before the throw. PageCursor + 1 is the 1-based
        // page number, because buildPage sets PageCursor to the page being rebuilt.
        if (!object) {
            for (const QString& error : serializer.Errors())
                report_.AddError(error);
            throw bw::Exception(QStringLiteral("The prepared page %1 holds an object that "
                                               "cannot be rebuilt (\"%2\")")
                                    .arg(PageCursor + 1)
                                    .arg(alias));
        }
        object->SetParent(&parent);
        // Objects with a source take its name and keep the alias as alias name; others keep
        // whatever the serializer gave them.
        if (source) {
            object->SetName(source->Name());
            object->SetAliasName(alias);
        }
        // A picture stored without its image gets it from the picture store.
        if (auto* picture = ClassCast<TbwkPictureView>(object);
            picture && picture->Picture().IsEmpty())
            pictures_.FetchPicture(*picture);
        // Children are built before the key is moved into keys, since buildObjects still reads it.
        buildObjects(child, *object, page, key, keys);
        keys.emplace(object, std::move(key));
        return object;
    }
}

bool TbwkPreviewPages::isDrawingKey(const QByteArray& key, const QByteArray& parentKey,
                                    const TbwkXMLItem& child) {
    // The keys of an object's children start with its key: only the child's part is compared.
    Q_ASSERT(key.startsWith(parentKey));
    // Example: with parent key P, a key P + 0x1E + "m1" + 0x1F + T matches a child named "m1" with
    // text T; the size test comes first, so the slices stay in range.
    const QByteArrayView own = QByteArrayView(key).sliced(parentKey.size());
    const qsizetype name = child.Name.size();
    return own.size() == name + child.Text.size() + 2 && own[0] == kNameMark &&
           own[name + 1] == kTextMark && own.sliced(1, name) == child.Name &&
           own.sliced(name + 2) == child.Text;
}

bool TbwkPreviewPages::rebuildObjects(const TbwkXMLItem& element, TbwkComponent& parent,
                                      TbwkReportPage& page, const QByteArray& parentKey,
                                      const DrawingKeys& oldKeys, DrawingKeys& keys) {
    // The objects as they were, with their keys; those taken again are left in place.
    const QList<TbwkComponent*> old = parent.Objects();
    // Keys are looked up once for all old objects; an object without one makes the whole page be
    // built afresh.
    std::vector<const QByteArray*> oldKey(size_t(old.size()));
    for (qsizetype i = 0; i < old.size(); ++i) {
        const auto found = oldKeys.find(old[i]);
        if (found == oldKeys.end())
            return false; // not made by the store: the page is built afresh
        oldKey[size_t(i)] = &found->second;
    }
    std::vector<bool> taken(size_t(old.size()));
    for (int i = 0; i < element.Count(); ++i) {
        const TbwkXMLItem& child = *element.Items(i);
        TbwkComponent* object = nullptr;
        // Matching is by position: child i can reuse only the old object i, and only when its
        // stored element is byte for byte the same.
        if (i < old.size() && isDrawingKey(*oldKey[size_t(i)], parentKey, child) &&
            reusable(*old[i])) {
            // The same object as before: only what it holds may differ. Its key stays.
            object = old[i];
            taken[size_t(i)] = true;
            const QByteArray& key = *oldKey[size_t(i)];
            // A failure anywhere below ends the rebuild, and buildPage then starts the page over.
            if (!rebuildObjects(child, *object, page, key, oldKeys, keys))
                return false;
            keys.emplace(object, key);
        } else {
            object = buildObject(child, parent, page, drawingKey(parentKey, child), keys);
        }
        // Every object, kept or new, is moved to the position of its element, so the children
        // follow the stored order.
        parent.MoveChild(object, i);
    }
    for (qsizetype i = 0; i < old.size(); ++i)
        if (!taken[size_t(i)])
            delete old[i];
    return true;
}

bool TbwkPreviewPages::reusable(const TbwkComponent& object) {
    // A memo that sizes itself moves when it is drawn: it is rebuilt as stored.
    if (const auto* memo = ClassCast<const TbwkCustomMemoView>(&object))
        return !memo->AutoWidth;
    return true;
}

bool TbwkPreviewPages::reusablePage(const TbwkReportPage& page) {
    // Views placed by alignment on the page itself would be aligned again from where they
    // are.
    for (const TbwkComponent* child : page.Objects())
        if (child->classInfo()->HasFlag(kClassView) && child->GetAlign() != baNone)
            return false;
    return true;
}

std::unique_ptr<TbwkReportPage> TbwkPreviewPages::buildPage(int index, DrawingKeys& keys,
                                                            CachedPage* reuse) {
    TbwkXMLItem* element = pageElement(index);
    Q_ASSERT(element);
    // Elements loaded only for drawing outside a run are remembered, so releaseElement may drop
    // them unchanged.
    if (!element->Loaded && !Engine().Running)
        readForDrawing_.insert(element);
    loaded(element);
    std::unique_ptr<TbwkReportPage> page;
    if (isFullPageRecord(element->Name)) {
        // A full record is rebuilt from the class named by its element name and read whole,
        // objects included.
        const ClassInfo* cls = FindReportClass(QString::fromLatin1(element->Name));
        page.reset(cls ? dynamic_cast<TbwkReportPage*>(cls->Create(nullptr)) : nullptr);
        if (!page)
            throw bw::Exception(
                QStringLiteral("The prepared page %1 cannot be rebuilt").arg(index + 1));
        TbwkXMLSerializer serializer;
        serializer.Owner = page.get();
        serializer.ReadRootComponent(page.get(), element);
    } else {
        const TbwkReportPage* source = SourcePage(sourcePageNumber(element->Name));
        if (!source)
            throw bw::Exception(
                QStringLiteral("The prepared page %1 refers to the unknown source page \"%2\"")
                    .arg(index + 1)
                    .arg(QString::fromLatin1(element->Name)));
        // PageCursor is the rebuilt page while objects are built, so errors name it, and it is
        // restored on return or throw.
        const QScopedValueRollback cursor(PageCursor, index);
        // A page of the same source page that leaves the cache becomes this one: objects
        // stored alike on both stay as they are, the others are built again.
        if (reuse && reuse->sourceName == element->Name && reusablePage(*reuse->page)) {
            page = std::move(reuse->page);
            if (rebuildObjects(*element, *page, *page, element->Name, reuse->drawingKeys, keys)) {
                page->AlignChildren();
                return page;
            }
            // A failed reuse leaves a partly changed page: it is dropped with the keys gathered so
            // far, and the page is built from scratch.
            page.reset();
            keys.clear();
        }
        page.reset(dynamic_cast<TbwkReportPage*>(source->classInfo()->Create(nullptr)));
        Q_ASSERT(page);
        // As Assign does, with the source page written once.
        auto text = sourcePageTexts_.find(source);
        if (text == sourcePageTexts_.end()) {
            QBuffer written;
            written.open(QIODevice::WriteOnly);
            const_cast<TbwkReportPage*>(source)->SaveToStream(written,
                                                              TbwkSaveOption::DefaultValues);
            text = sourcePageTexts_.emplace(source, written.data()).first;
        }
        QBuffer stored(&text->second);
        stored.open(QIODevice::ReadOnly);
        page->LoadFromStream(stored);
        page->SetName(source->Name());
        buildObjects(*element, *page, *page, element->Name, keys);
    }
    // Both ways of building end with the page's children aligned.
    page->AlignChildren();
    return page;
}

TbwkReportPage* TbwkPreviewPages::GetPage(int index) {
    if (index < 0 || index >= Count())
        return nullptr;
    const bool running = Engine().Running;
    // Outside a run a cached page is moved to the front and returned; the front is always the page
    // most recently asked for.
    if (!running) {
        for (auto it = cache_.begin(); it != cache_.end(); ++it) {
            if (it->index == index) {
                cache_.splice(cache_.begin(), cache_, it);
                return cache_.front().page.get();
            }
        }
    } else {
        // During a run pages are rebuilt fresh: the one of this index may have changed.
        cache_.remove_if([index](const CachedPage& entry) { return entry.index == index; });
    }
    // During an in-order walk such as export only 2 pages are kept; otherwise PagesInCache, at
    // least 1.
    const int limit =
        walk_ == PageWalk::InOrder ? 2 : std::max(1, report_.PreviewOptions.PagesInCache);
    // The page the new one pushes out of a full cache is made into the new one.
    std::optional<CachedPage> reuse;
    // The oldest page is taken out before building only when the cache is full, so buildPage can
    // turn it into the new page.
    if (!running && !cache_.empty() && int(cache_.size()) >= limit) {
        reuse.emplace(std::move(cache_.back()));
        cache_.pop_back();
        releaseElement(reuse->index, running);
    }
    std::unique_ptr<TbwkReportPage> page;
    DrawingKeys keys;
    try {
        page = buildPage(index, keys, reuse ? &*reuse : nullptr);
    } catch (const bw::Exception& e) {
        report_.AddError(e.message());
        return nullptr;
    }
    cache_.push_front({index, std::move(page), std::move(keys), pageElement(index)->Name});
    // The new page always stays, even when the limit is below 1.
    while (int(cache_.size()) > 1 && int(cache_.size()) > limit) {
        releaseElement(cache_.back().index, running);
        cache_.pop_back();
    }
    return cache_.front().page.get();
}

void TbwkPreviewPages::releaseElement(int index, bool running) {
    // Without the engine's file cache, elements stay loaded.
    if (!report_.EngineOptions.UseFileCache)
        return;
    if (TbwkXMLItem* element = pageElement(index)) {
        // Elements loaded only for drawing outside a run are dropped unchanged; all others go
        // through UnloadItem.
        if (readForDrawing_.erase(element) && !running)
            document_.DropUnchangedItem(element);
        else
            document_.UnloadItem(element);
    }
}

QSize TbwkPreviewPages::GetPageSize(int index) {
    const TbwkXMLItem* element = pageElement(index);
    if (!element)
        return {0, 0};
    // A page with a source page takes its size from it without rebuilding; full records are
    // rebuilt.
    const TbwkReportPage* page = SourcePage(sourcePageNumber(element->Name));
    if (!page)
        page = GetPage(index);
    if (!page)
        return {0, 0};
    return {int(bw::numbers::roundHalfEven(page->Width())),
            int(bw::numbers::roundHalfEven(page->Height()))};
}

// ---- drawing ---------------------------------------------------------------------------------

namespace {

// The second, fourth ... page has mirrored margins the other way round.
bool mirroredMargins(const TbwkReportPage& page, int index) {
    // index is 0-based, so indexes 1, 3 ... are the second, fourth ... pages.
    return page.MirrorMargins && index % 2 == 1;
}

// The corner of a page's margins, which its views are placed from, in paper pixels.
QPointF marginCorner(const TbwkReportPage& page, int index) {
    // On a mirrored page the right margin value stands on the left.
    const double left = mirroredMargins(page, index) ? page.RightMargin : page.LeftMargin;
    return {left * bw01cm, page.TopMargin * bw01cm};
}

} // namespace

void TbwkPreviewPages::DrawPage(int index, bw::platform::Canvas& canvas, double scaleX,
                                double scaleY, double offsetX, double offsetY) {
    TbwkReportPage* page = GetPage(index);
    if (!page)
        return;
    // Mirrored margins: the second, fourth ... page has them the other way round.
    const bool mirror = mirroredMargins(*page, index);
    // The swap changes the cached page object itself; the scope guard swaps back even when drawing
    // throws.
    if (mirror)
        std::swap(page->LeftMargin, page->RightMargin);
    const auto restoreMargins = qScopeGuard([&] {
        if (mirror)
            std::swap(page->LeftMargin, page->RightMargin);
    });

    std::optional<bw::platform::Canvas::ClipScope> clipScope;
    QRect clip;
    // Only screen canvases are clipped to the paper; on a printer clip stays null, so drawViews
    // skips no view.
    if (!canvas.isPrinter()) {
        clipScope.emplace(canvas);
        // The corners become device pixels, with -1 making the right and bottom edges inclusive.
        clip = QRect(QPoint(ToDevicePixel(offsetX), ToDevicePixel(offsetY)),
                     QPoint(ToDevicePixel(page->PaperWidth() * bw01cm * scaleX + offsetX) - 1,
                            ToDevicePixel(page->PaperHeight() * bw01cm * scaleY + offsetY) - 1));
        canvas.intersectClip(clip);
    }
    DrawPageBackground(canvas, *page, scaleX, scaleY, offsetX, offsetY,
                       canvas.isPrinter() ? TbwkPageOutput::Paper : TbwkPageOutput::Screen);
    // Views are placed from the margin corner, taken after the swap, so mirrored pages use the
    // right margin here.
    offsetX += page->LeftMargin * bw01cm * scaleX;
    offsetY += page->TopMargin * bw01cm * scaleY;
    // GetPage just put this page at the cache's front, so its keys are found there; a missing
    // match means no kept drawings.
    const DrawingKeys* keys = !cache_.empty() && cache_.front().page.get() == page
                                  ? &cache_.front().drawingKeys
                                  : nullptr;
    drawViews(canvas, *page, keys, clip, scaleX, scaleY, offsetX, offsetY);
}

void TbwkPreviewPages::drawViews(bw::platform::Canvas& canvas, TbwkReportPage& page,
                                 const DrawingKeys* keys, const QRect& clip, double scaleX,
                                 double scaleY, double offsetX, double offsetY) {
    // The area a view may draw on: its box and a margin for pens and overhanging text.
    const auto drawnArea = [&](const TbwkView& view) {
        // 20 device pixels on each side allow for pens and text that reach past the box.
        const TbwkDeviceBox box = view.DeviceBoxAt(scaleX, scaleY, offsetX, offsetY);
        return QRect(QPoint(box.left, box.top), QPoint(box.right, box.bottom))
            .adjusted(-20, -20, 20, 20);
    };
    // The views to draw in drawing order: each view, then the views inside it.
    std::vector<TbwkView*> views;
    const std::function<void(TbwkComponent&)> collect = [&](TbwkComponent& parent) {
        for (TbwkComponent* child : parent.Objects()) {
            auto* view = ClassCast<TbwkView>(child);
            // Hidden or unprintable views are skipped, but their children are still visited and
            // drawn when they pass the test themselves.
            if (view && view->Visible() && (!canvas.isPrinter() || view->Printable) &&
                (clip.isNull() || clip.intersects(drawnArea(*view)))) {
                views.push_back(view);
            }
            collect(*child);
        }
    };
    collect(page);
    const int totalPages = Count();
    const auto draw = [&](TbwkView& view) {
        // Memos show the page count, copy number and print scale of this drawing, so those are set
        // just before each draw.
        if (auto* memo = ClassCast<TbwkCustomMemoView>(&view)) {
            memo->TotalPages = totalPages;
            memo->CopyNo = CopyNo;
            memo->PrintScale = PrintScale;
        }
        // BeingPrinted is set only while the view draws and then restored.
        const QScopedValueRollback printing(view.BeingPrinted, canvas.isPrinter());
        view.Draw(canvas, scaleX, scaleY, offsetX, offsetY);
    };
    // Without keys, or on a canvas that keeps no drawings, every view is drawn directly.
    if (!keys || !canvas.keepsDrawings()) {
        for (TbwkView* view : views)
            draw(*view);
        return;
    }
    // Besides what a view is made of, its drawing depends on where and how large it is drawn
    // and on the page count and copy that memos may show.
    QByteArray drawing;
    const auto append = [&drawing](auto value) {
        // Values are appended as their raw bytes, so the same scale, place and counts always give
        // the same bytes.
        drawing.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    static std::atomic<quint64> generations{0};
    // A store number from a process-wide counter, taken once per store, so two stores never share
    // a kept drawing.
    if (drawingGeneration_ == 0)
        drawingGeneration_ = ++generations;
    append(drawingGeneration_);
    append(scaleX);
    append(scaleY);
    append(offsetX);
    append(offsetY);
    append(PrintScale);
    append(totalPages);
    append(CopyNo);
    append(canvas.dpiX());
    append(canvas.dpiY());
    append(canvas.isPrinter());
    // The parameters become the seed of every view hash, so the same view at another scale or
    // place hashes differently.
    const size_t seed = qHash(drawing);
    constexpr size_t kMaxDrawnViews = size_t(1) << 21;
    // When about 2 million hashes are recorded, all are forgotten and views are first drawn
    // plainly again.
    if (drawnViews_.size() >= kMaxDrawnViews)
        drawnViews_.clear();
    // Each view's key hashed once, with the drawing's scale and place.
    std::vector<size_t> hashes(views.size());
    std::vector<const QByteArray*> viewKeys(views.size());
    for (size_t i = 0; i < views.size(); ++i)
        if (const auto key = keys->find(views[i]); key != keys->end()) {
            viewKeys[i] = &key->second;
            hashes[i] = qHash(key->second, seed);
        }
    // A view drawn at the same place on an earlier page is likely on the next ones too: runs
    // of such views are kept as one drawing, so a page repeating its predecessor's frames and
    // labels shows a few kept drawings and draws only what changed. A run's key names its
    // views by the numbers of their keys, which keeps it short.
    for (size_t i = 0; i < views.size();) {
        QByteArray runKey = drawing;
        size_t end = i;
        for (; end < views.size(); ++end) {
            // A run takes only views with a key whose hash was already drawn under these
            // parameters, and ends at the first that was not.
            if (!viewKeys[end] || !drawnViews_.count(hashes[end]))
                break;
            // drawnViews_ holds only hashes; the run key uses numbers from keptKeyNumber, which
            // compares whole keys.
            const quint64 number = keptKeyNumber(*viewKeys[end], hashes[end]);
            runKey.append(reinterpret_cast<const char*>(&number), sizeof number);
        }
        if (end > i) {
            canvas.drawKept(runKey, [&] {
                for (size_t j = i; j < end; ++j)
                    draw(*views[j]);
            });
            i = end;
            continue;
        }
        // A view seen for the first time is drawn plainly and its hash recorded. Example: page 1
        // draws frame A plainly; page 2 at the same scale finds A's hash and draws it as a kept
        // run.
        draw(*views[i]);
        if (viewKeys[i])
            drawnViews_.insert(hashes[i]);
        ++i;
    }
}

quint64 TbwkPreviewPages::keptKeyNumber(const QByteArray& key, size_t hash) {
    // Keys sharing a hash are told apart by full comparison, after a shortcut for keys sharing the
    // same bytes.
    auto [at, end] = keptKeyNumbers_.equal_range(hash);
    for (; at != end; ++at) {
        const QByteArray& known = at->second.key;
        // Keys of objects kept from page to page share their bytes: most compare at once.
        if (known.size() == key.size() && (known.constData() == key.constData() || known == key))
            return at->second.number;
    }
    // Numbers are never given twice, so a number forgotten here names no other key later.
    constexpr size_t kMaxNumbered = size_t(1) << 16;
    // After 65536 numbered keys all are forgotten, but lastKeptKeyNumber_ keeps counting.
    if (keptKeyNumbers_.size() >= kMaxNumbered)
        keptKeyNumbers_.clear();
    keptKeyNumbers_.emplace(hash, NumberedKey{key, ++lastKeptKeyNumber_});
    return lastKeptKeyNumber_;
}

TbwkComponent* TbwkPreviewPages::ObjectOver(int index, QPointF point) {
    TbwkReportPage* page = GetPage(index);
    if (!page)
        return nullptr;
    // point is in paper pixels and is made relative to the margin corner, where the views'
    // positions start.
    const QPointF origin = marginCorner(*page, index);
    const double x = point.x() - origin.x();
    const double y = point.y() - origin.y();
    const QList<TbwkComponent*> objects = page->AllObjects();
    // Searched from the end of AllObjects, so a later object wins over an earlier one it overlaps;
    // edges at left + width or top + height are outside.
    for (auto it = objects.crbegin(); it != objects.crend(); ++it) {
        auto* view = dynamic_cast<TbwkView*>(*it);
        if (!view || !view->Visible())
            continue;
        const double left = view->AbsLeft(), top = view->AbsTop();
        if (x >= left && x < left + view->Width() && y >= top && y < top + view->Height())
            return view;
    }
    return nullptr;
}

std::vector<TbwkPageLink> TbwkPreviewPages::PageLinks(int index) {
    std::vector<TbwkPageLink> links;
    TbwkReportPage* page = GetPage(index);
    if (!page)
        return links;
    const QPointF origin = marginCorner(*page, index);
    for (TbwkComponent* object : page->AllObjects()) {
        auto* view = ClassCast<TbwkView>(object);
        if (!view || !view->Visible() || view->URL.isEmpty())
            continue;
        TbwkPageLink link;
        link.Rect = QRectF(origin.x() + view->AbsLeft(), origin.y() + view->AbsTop(), view->Width(),
                           view->Height());
        const QString& url = view->URL;
        // "@n" names a 1-based page: "@3" gives TargetPage 2 at the top. Numbers that do not parse
        // or lie outside the pages drop the link.
        if (url.startsWith(u'@')) {
            bool ok = false;
            link.TargetPage = url.mid(1).trimmed().toInt(&ok) - 1;
            if (!ok || link.TargetPage < 0 || link.TargetPage >= Count())
                continue;
            link.TargetTop = 0;
        } else if (url.startsWith(u'#')) {
            int top = 0;
            // Anchors not found or on a page past the count drop the link.
            if (!FindAnchor(url.mid(1), link.TargetPage, top) || link.TargetPage >= Count())
                continue;
            TbwkReportPage* target = GetPage(link.TargetPage);
            // Anchor tops are measured from the margin, so the target's top margin is added to
            // give paper pixels.
            link.TargetTop = top + (target ? target->TopMargin * bw01cm : 0);
            // GetPage rebuilds pages in a small cache: the page walked may be gone now.
            page = GetPage(index);
            if (!page)
                break;
        } else {
            // Any other URL, web or mail, is passed on as it is.
            link.Url = url;
        }
        links.push_back(std::move(link));
    }
    return links;
}

std::vector<TbwkExportedOutlineEntry> TbwkPreviewPages::OutlineEntries() {
    std::vector<TbwkExportedOutlineEntry> entries;
    // Each page's top margin in pixels is read once; -1 means not read yet.
    std::vector<double> topMargins(size_t(Count()), -1);
    const std::function<void(const TbwkXMLItem&, int)> walk = [&](const TbwkXMLItem& item,
                                                                  int level) {
        for (int i = 0; i < item.Count(); ++i) {
            const TbwkXMLItem& child = *item.Items(i);
            TbwkExportedOutlineEntry entry;
            entry.Text = codec::decode936(child.Prop("text"));
            entry.Level = level;
            entry.Page = child.IntProp("page", 0);
            // An entry on a page outside the report keeps Top 0 and its page number as stored.
            if (entry.Page >= 0 && entry.Page < Count()) {
                double& margin = topMargins[size_t(entry.Page)];
                if (margin < 0) {
                    const TbwkReportPage* page = GetPage(entry.Page);
                    margin = page ? page->TopMargin * bw01cm : 0;
                }
                entry.Top = child.IntProp("top", 0) + margin;
            }
            entries.push_back(std::move(entry));
            // Children follow their parent, one level deeper: the entries are in tree order with
            // the root's children at level 0.
            walk(child, level + 1);
        }
    };
    walk(*outline_.Root(), 0);
    return entries;
}

// ---- editing ---------------------------------------------------------------------------------

void TbwkPreviewPages::AddEmptyPage(int index) {
    const TbwkXMLItem* at = pageElement(index);
    // An index with no page adds nothing.
    if (!at)
        return;
    pagesChanging();
    auto* element = new TbwkXMLItem;
    element->Name = at->Name;
    // The copy takes the page's own properties but none of its objects; a page of a source page
    // keeps only the element name.
    if (isFullPageRecord(at->Name))
        element->Text = at->Text; // the page's own properties, without its objects
    pagesElement()->InsertItem(index, element);
    emptyCache();
}

void TbwkPreviewPages::DeletePage(int index) {
    // The last remaining page is never deleted.
    if (Count() < 2)
        return;
    pagesChanging();
    delete pageElement(index);
    emptyCache();
}

void TbwkPreviewPages::ModifyPage(int index, TbwkReportPage& page) {
    pagesChanging();
    // An index with no page changes nothing beyond pagesChanging.
    TbwkXMLItem* element = loaded(pageElement(index));
    if (!element)
        return;
    // A full record, pictures included; it stays in memory.
    element->Unloadable = false;
    // The element is emptied and marked loaded before the page is written into it, so nothing
    // stored earlier is read back over it.
    element->Clear();
    element->Loaded = true;
    TbwkXMLSerializer serializer;
    serializer.Owner = &page;
    serializer.WriteRootComponent(&page, TbwkSaveOption::Children | TbwkSaveOption::ClassNames,
                                  element);
    // Cached rebuilds of any page may be stale after the change, so all are dropped.
    emptyCache();
}

void TbwkPreviewPages::AppendReport(TbwkCustomPreviewPages& other) {
    const int shift = Count();
    for (int i = 0; i < other.Count(); ++i) {
        // Pages of the other report that cannot be rebuilt are skipped.
        TbwkReportPage* page = other.GetPage(i);
        if (!page)
            continue;
        auto* element = pagesElement()->Add();
        element->Name = "page";
        ModifyPage(Count() - 1, *page);
    }
    // The outline follows with page numbers shifted past the pages already here.
    const std::function<void(const TbwkXMLItem&, TbwkXMLItem&)> copyItems =
        [&](const TbwkXMLItem& from, TbwkXMLItem& into) {
            for (int i = 0; i < from.Count(); ++i) {
                const TbwkXMLItem& item = *from.Items(i);
                TbwkXMLItem* copy = into.Add();
                copy->Name = item.Name;
                copy->Text = item.Text;
                bool ok = false;
                // Example: with 10 pages here, an item on page 2 is copied onto page 12; the other
                // attributes stay as stored.
                const int page = item.Prop("page").toInt(&ok);
                if (ok)
                    copy->SetProp("page", QByteArray::number(page + shift));
                copyItems(item, *copy);
            }
        };
    copyItems(*other.Outline().Root(), *outline_.Root());
    emptyCache();
}

// ---- export ----------------------------------------------------------------------------------

void TbwkPreviewPages::Export(TbwkExportFilter& filter) {
    std::vector<int> indexes;
    // With CurrentPageOnly and no valid current page the list stays empty, and Start and Finish
    // still run for 0 pages.
    if (filter.CurrentPageOnly) {
        if (CurrentPreviewPage >= 0 && CurrentPreviewPage < Count())
            indexes.push_back(CurrentPreviewPage);
    } else {
        indexes = TbwkPageList(filter.PageNumbers, Count()).Indexes();
    }
    // During export the cache is kept at 2 pages; walk_ and the progress display are restored even
    // when the export throws.
    const QScopedValueRollback inOrder(walk_, PageWalk::InOrder);
    report_.ProgressStart(ptExporting);
    const auto stop = qScopeGuard([this] { report_.ProgressStop(ptExporting); });
    filter.Outline.clear();
    if (filter.WantsNavigation())
        filter.Outline = OutlineEntries();
    // Where each exported page goes among the exported ones, for links between pages.
    std::unordered_map<int, int> exportPlace;
    // Example: exporting pages "3,5" maps index 2 to place 0 and index 4 to place 1; a link to
    // index 3 then gets -1. A page listed twice keeps its first place.
    if (filter.WantsNavigation())
        for (size_t i = 0; i < indexes.size(); ++i)
            exportPlace.emplace(indexes[i], int(i));
    filter.Start(int(indexes.size()));
    // Exporting changes no page: the count memos show is the same for all of them.
    const int totalPages = Count();
    for (size_t i = 0; i < indexes.size(); ++i) {
        const int index = indexes[i];
        // Cancelling throws, so the filter's Finish is never called.
        if (report_.Terminated())
            throw bw::Exception(QStringLiteral("The export was cancelled"));
        report_.Progress(ptExporting, int(i) + 1);
        TbwkReportPage* page = GetPage(index);
        if (!page)
            throw bw::Exception(QStringLiteral("The page %1 cannot be exported").arg(index + 1));
        TbwkExportedPage exported;
        exported.Index = index;
        exported.PaperSize = QSizeF(page->PaperWidth() * bw01cm, page->PaperHeight() * bw01cm);
        exported.Landscape = page->Orientation() == poLandscape;
        exported.Page = page;
        exported.MarginCorner = marginCorner(*page, index);
        // Memos get the page count and copy number before the filter reads objects as well as
        // before drawing.
        for (TbwkComponent* object : page->AllObjects())
            if (auto* memo = ClassCast<TbwkCustomMemoView>(object)) {
                memo->TotalPages = totalPages;
                memo->CopyNo = CopyNo;
            }
        // Draw builds the page again through DrawPage and GetPage, so it may be called while the
        // filter handles this page.
        exported.Draw = [this, index](bw::platform::Canvas& canvas, double scaleX, double scaleY) {
            DrawPage(index, canvas, scaleX, scaleY, 0, 0);
        };
        if (filter.WantsNavigation()) {
            exported.Links = PageLinks(index);
            for (TbwkPageLink& link : exported.Links) {
                const auto place = exportPlace.find(link.TargetPage);
                link.TargetExportPage = place == exportPlace.end() ? -1 : place->second;
            }
        }
        filter.ExportPage(exported);
    }
    // Reached only when every page was exported without a throw.
    filter.Finish();
}

} // namespace bw::report
