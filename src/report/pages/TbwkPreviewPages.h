#pragma once

#include "report/pages/ExportFilter.h"
#include "report/pages/TbwkDictionary.h"
#include "report/pages/TbwkOutline.h"
#include "report/persist/XMLDocument.h"
#include "report/views/TbwkPictureCache.h"

#include <QSize>
#include <QString>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QIODevice;

namespace bw::platform {
class Canvas;
}

namespace bw::report {

class TbwkBand;
class TbwkComponent;
struct TbwkEngineState;
class TbwkExportFilter;
class TbwkReport;
class TbwkReportPage;
class TbwkXMLItem;

// Whether AddPage appends a page or moves on to the next page already there.
enum TbwkPageAddMode : int { amAppend, amOverwrite };

// Whether a page element may wait on disk until it is needed while a prepared report loads.
enum class TbwkPartialLoading { Off, On };

// How a prepared report is written: plain XML, or compressed by the registered compressor.
enum class TbwkFileCompression { Plain, Compressed };

// The result of a report run: finished pages, outline, anchors and logical page numbers. The
// engine writes it band by band; the preview, printing and export read it. This base holds the
// cursor state every store has; TbwkPreviewPages is the store itself.
class TbwkCustomPreviewPages {
public:
    explicit TbwkCustomPreviewPages(TbwkReport& report);
    virtual ~TbwkCustomPreviewPages();
    TbwkCustomPreviewPages(const TbwkCustomPreviewPages&) = delete;
    TbwkCustomPreviewPages& operator=(const TbwkCustomPreviewPages&) = delete;

    // 0-based index of the page being written or read; -1 while the store is empty.
    int PageCursor = -1;
    // The page the preview shows: "current page" for printing and export.
    int CurrentPreviewPage = 0;
    // The index of the first page of the report being prepared (composite reports append).
    int FirstPageIndex = 0;
    TbwkPageAddMode PageAddMode = amAppend;

    TbwkReport& Report() const { return report_; }
    // The state of the report's engine (its calculation context keeps it).
    const TbwkEngineState& Engine() const;
    virtual TbwkOutline& Outline() = 0;

    virtual int Count() const = 0;
    // The page rebuilt for drawing; none for an invalid index or a page that cannot be built
    // (the reason is in the report's errors).
    virtual TbwkReportPage* GetPage(int index) = 0;
    // Whole pixels; (0, 0) for an invalid index.
    virtual QSize GetPageSize(int index) = 0;
    virtual void Clear() = 0;
    virtual void Initialize() = 0;
    virtual void AddObject(TbwkBand& band) = 0;
    virtual void AddPage(TbwkReportPage& page) = 0;
    virtual void RegisterSourcePage(TbwkReportPage& page) = 0;
    virtual void AttachToSourcePage(TbwkComponent& object) = 0;
    virtual void StartPass() = 0;
    virtual void DropPassPages() = 0;
    virtual void CutTail(int index) = 0;
    virtual void Finish() = 0;
    virtual void CountLogicalPage() = 0;
    virtual void RestartPageNumbering() = 0;
    virtual void PasteTail(double x, double y) = 0;
    virtual void MoveAnchors(int index, int newTop) = 0;
    virtual void StorePicture(TbwkComponent& view) = 0;
    virtual bool HasBandCopy(const TbwkBand& band) const = 0;
    virtual int CurrentMark() const = 0;
    virtual int AnchorMark() const = 0;
    virtual double LowestY(double x) const = 0;
    virtual int LogicalPageNo() const = 0;
    virtual int LogicalTotalPages() const = 0;
    virtual void AddEmptyPage(int index) = 0;
    virtual void DeletePage(int index) = 0;
    virtual void ModifyPage(int index, TbwkReportPage& page) = 0;
    virtual void DrawPage(int index, bw::platform::Canvas& canvas, double scaleX, double scaleY,
                          double offsetX, double offsetY) = 0;
    // The topmost printable view under a point of a page (pixels from the paper's corner), or
    // none.
    virtual TbwkComponent* ObjectOver(int index, QPointF point) = 0;
    virtual void AppendReport(TbwkCustomPreviewPages& other) = 0;
    virtual void LoadFromStream(QIODevice& stream, TbwkPartialLoading partial) = 0;
    virtual void SaveToStream(QIODevice& stream) = 0;
    // Returns whether the file existed; a missing file throws FileError when mustExist is set.
    virtual bool LoadFromFile(const QString& fileName, bool mustExist) = 0;
    virtual void SaveToFile(const QString& fileName) = 0;
    virtual void Export(TbwkExportFilter& filter) = 0;

protected:
    TbwkReport& report_;
};

// The prepared pages store. Template pages are copied once into source pages whose objects get
// short aliases; every prepared page is an XML element listing, per band and object, the alias
// and only what differs from the source object. A page is rebuilt as objects when it is drawn,
// and the most recently drawn ones are cached. With the engine's file cache on, page elements
// move to a temporary file (deleted as soon as it is open, so nothing stays behind) when the
// store grows beyond its memory limit.
class TbwkPreviewPages : public TbwkCustomPreviewPages {
public:
    explicit TbwkPreviewPages(TbwkReport& report);
    ~TbwkPreviewPages() override;

    // Set while printing, given to text objects as they draw.
    int CopyNo = 0;
    double PrintScale = 1;
    // Bytes of page elements written since the last move to the temporary file.
    qint64 XmlBytes = 0;
    // Beyond this many bytes of page elements in memory, old pages move to the temporary file
    // even when the engine's file cache is off: a run of millions of records must not exhaust
    // the memory.
    qint64 HardMemoryLimit = qint64(256) * 1024 * 1024;

    TbwkOutline& Outline() override { return outline_; }
    TbwkXMLDocument& Document() { return document_; }
    TbwkDictionary& Dictionary() { return dictionary_; }
    TbwkPictureCache& Pictures() { return pictures_; }
    int SourcePageCount() const { return int(sourcePages_.size()); }
    TbwkReportPage* SourcePage(int index) const;
    // How many rebuilt pages the cache holds now.
    int CachedPageCount() const { return int(cache_.size()); }

    int Count() const override;
    TbwkReportPage* GetPage(int index) override;
    QSize GetPageSize(int index) override;
    void Clear() override;
    void Initialize() override;
    void AddObject(TbwkBand& band) override;
    void AddPage(TbwkReportPage& page) override;
    void RegisterSourcePage(TbwkReportPage& page) override;
    void AttachToSourcePage(TbwkComponent& object) override;
    void StartPass() override;
    void DropPassPages() override;
    void CutTail(int index) override;
    void Finish() override;
    void CountLogicalPage() override;
    void RestartPageNumbering() override;
    void PasteTail(double x, double y) override;
    void MoveAnchors(int index, int newTop) override;
    void StorePicture(TbwkComponent& view) override;
    bool HasBandCopy(const TbwkBand& band) const override;
    int CurrentMark() const override;
    int AnchorMark() const override;
    double LowestY(double x) const override;
    int LogicalPageNo() const override;
    int LogicalTotalPages() const override;
    void AddEmptyPage(int index) override;
    void DeletePage(int index) override;
    void ModifyPage(int index, TbwkReportPage& page) override;
    void DrawPage(int index, bw::platform::Canvas& canvas, double scaleX, double scaleY,
                  double offsetX, double offsetY) override;
    TbwkComponent* ObjectOver(int index, QPointF point) override;
    void AppendReport(TbwkCustomPreviewPages& other) override;
    // Throws bw::Exception with a clear message when the file is not a prepared report or is
    // damaged; the store is then empty.
    void LoadFromStream(QIODevice& stream, TbwkPartialLoading partial) override;
    void SaveToStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream, TbwkFileCompression compression);
    // Loads with partial loading: page elements are read from the file when they are needed,
    // so the file stays open while the store holds it.
    bool LoadFromFile(const QString& fileName, bool mustExist) override;
    // Atomic: a failed save leaves the old file as it was.
    void SaveToFile(const QString& fileName) override;
    void SaveToFile(const QString& fileName, TbwkFileCompression compression);
    void Export(TbwkExportFilter& filter) override;
    // Prints the pages through the current printer by the report's print options: false when
    // there is no printer, the printer is unusable, the print dialog was cancelled or the job
    // failed (the reason is in the report's errors).
    bool Print();
    // Drops the rebuilt pages kept for drawing.
    void EmptyPageCache() { emptyCache(); }

    // ---- anchors
    void AddAnchor(const QString& text);
    // The 1-based page of the latest anchor of that text (letter case ignored); 1 when unknown.
    int GetAnchorPage(const QString& text) const;
    // The 0-based page and the top (pixels below the top margin) of the latest anchor of that
    // text, letter case ignored; false when there is none.
    bool FindAnchor(const QString& text, int& page, int& top) const;

    // The views of a page that lead somewhere ("@3" a page number, "#name" an anchor, anything
    // else an address), in paper pixels; links to places the report does not have are left out.
    std::vector<TbwkPageLink> PageLinks(int index);
    // The outline in tree order, tops measured from the paper's top edge.
    std::vector<TbwkExportedOutlineEntry> OutlineEntries();

    // Endless pages: the source page of page takes the size the run gave it.
    void ResizeSourcePage(const TbwkReportPage& page, double height, double width);

    // The largest prepared report a compressed file may inflate to.
    qint64 MaxInflatedSize = qint64(4) * 1024 * 1024 * 1024;

private:
    // What each rebuilt object was made from: its page element's name and the alias and
    // stored text of the object and of every object above it. Objects of equal keys drawn at the
    // same place of a page look the same.
    using DrawingKeys = std::unordered_map<const TbwkComponent*, QByteArray>;
    struct CachedPage {
        int index;
        std::unique_ptr<TbwkReportPage> page;
        DrawingKeys drawingKeys;
        QByteArray sourceName; // the name of the page's element
    };

    // The source page number N of a "page" + N element name; -1 for any other name.
    static int sourcePageNumber(const QByteArray& elementName);
    // Whether a page element holds the whole page rather than differences.
    static bool isFullPageRecord(const QByteArray& elementName);
    // The root's name and the parts every store has.
    void makeRootParts();
    TbwkXMLItem* pagesElement() const;
    TbwkXMLItem* rootChild(const char* name) const;
    TbwkXMLItem* pageElement(int index) const;
    // The element of the page being written, brought back from disk when needed.
    TbwkXMLItem* currentPageElement();
    // Pages are about to change: page elements are unloaded by writing them out again.
    void pagesChanging() {
        drawingGeneration_ = 0;
        // Every object written comes here: clearing a set costs its whole bucket array.
        if (!readForDrawing_.empty())
            readForDrawing_.clear();
        if (!sourcePageTexts_.empty())
            sourcePageTexts_.clear();
    }
    TbwkXMLItem* loaded(TbwkXMLItem* item) const;
    void emptyCache();
    std::unique_ptr<TbwkComponent> copyForSourcePage(const TbwkComponent& object,
                                                     TbwkComponent* parentCopy);
    void registerAlias(TbwkComponent& object, TbwkComponent& copy);
    void addObjectElement(TbwkXMLItem& parent, TbwkComponent& object);
    // Builds the page of index, or makes reuse (a page leaving the cache) into it.
    std::unique_ptr<TbwkReportPage> buildPage(int index, DrawingKeys& keys, CachedPage* reuse);
    void buildObjects(const TbwkXMLItem& element, TbwkComponent& parent, TbwkReportPage& page,
                      const QByteArray& parentKey, DrawingKeys& keys);
    TbwkComponent* buildObject(const TbwkXMLItem& child, TbwkComponent& parent,
                               TbwkReportPage& page, QByteArray key, DrawingKeys& keys);
    static QByteArray drawingKey(const QByteArray& parentKey, const TbwkXMLItem& child);
    // Whether key, the key of a child of an object keyed parentKey, is drawingKey(parentKey,
    // child).
    static bool isDrawingKey(const QByteArray& key, const QByteArray& parentKey,
                             const TbwkXMLItem& child);
    // Makes the objects of parent, built from other elements (their keys in oldKeys), those of
    // element: objects of equal keys stay, the others are built again. False when parent
    // holds objects the store did not build; it is then half made.
    bool rebuildObjects(const TbwkXMLItem& element, TbwkComponent& parent, TbwkReportPage& page,
                        const QByteArray& parentKey, const DrawingKeys& oldKeys, DrawingKeys& keys);
    // Whether a built object or page may stay for another element that stores it alike.
    static bool reusable(const TbwkComponent& object);
    static bool reusablePage(const TbwkReportPage& page);
    // The element of a page leaving the cache goes back to the file cache.
    void releaseElement(int index, bool running);
    // Draws the views of a page in order; views drawn already on an earlier page at the same
    // place go out as kept drawings, consecutive ones together.
    void drawViews(bw::platform::Canvas& canvas, TbwkReportPage& page, const DrawingKeys* keys,
                   const QRect& clip, double scaleX, double scaleY, double offsetX, double offsetY);
    // The number of a view's key (hash: its hash in drawnViews_): the same for equal keys as
    // long as it is remembered, never the same for different ones.
    quint64 keptKeyNumber(const QByteArray& key, size_t hash);
    // The source object's stored properties as an object, read once; none when they do not
    // read.
    TbwkComponent* prototypeOf(const TbwkComponent& source);
    void moveOldPagesToDisk();
    void fillSaveElements();
    void readLoadedDocument();
    void validatePages() const;
    const TbwkXMLItem* logicalPageElement(int index) const;

    // What the document of a partial or compressed load reads page elements from: it goes
    // after the document.
    std::unique_ptr<QIODevice> loadedFrom_;
    TbwkXMLDocument document_;
    TbwkDictionary dictionary_;
    TbwkOutline outline_;
    TbwkPictureCache pictures_;
    std::vector<std::unique_ptr<TbwkReportPage>> sourcePages_;
    std::list<CachedPage> cache_; // most recent first
    std::unordered_map<const TbwkComponent*, std::unique_ptr<TbwkComponent>> prototypes_;
    // The stored properties of source pages, as every page rebuilt on one starts from them:
    // written once per source page, and again after anything changed the pages.
    std::unordered_map<const TbwkReportPage*, QByteArray> sourcePageTexts_;
    // Page elements read back from disk only to be drawn, with nothing written to any page
    // since: a page leaving the cache forgets them instead of writing them out again. Any
    // writing to the pages empties the set.
    std::unordered_set<const TbwkXMLItem*> readForDrawing_;
    // Hashes of the drawing keys of views drawn so far (with the drawing's scale and place), on
    // canvases that keep drawings.
    std::unordered_set<size_t> drawnViews_;
    // The keys of views drawn again, by their hashes as in drawnViews_, each with a number
    // that names it in the keys of kept drawings.
    struct NumberedKey {
        QByteArray key;
        quint64 number;
    };
    std::unordered_multimap<size_t, NumberedKey> keptKeyNumbers_;
    quint64 lastKeptKeyNumber_ = 0;
    // How many rebuilt pages the cache keeps: while browsing, as the preview options say; in a
    // walk through the pages in order (an export), two, so that from the third page on each
    // page is made from the one before last rather than built afresh.
    enum class PageWalk { Browsing, InOrder };
    PageWalk walk_ = PageWalk::Browsing;
    // Names the pages' content as it is now, among all stores of the program, for drawing keys:
    // 0 after any change, a new number when pages are drawn next.
    quint64 drawingGeneration_ = 0;
    int passFirstPage_ = -1;
    int passObjectCount_ = 0;
    int passOutlineCount_ = 0;
    int logicalCounter_ = 0;
};

} // namespace bw::report
