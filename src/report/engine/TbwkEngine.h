#pragma once

#include "core/PropertyRegistry.h"
#include "core/ScriptValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace bw::report {

class TbwkAggregateList;
class TbwkBand;
class TbwkComponent;
class TbwkDataBand;
class TbwkGroupHeader;
class TbwkPreviewPages;
class TbwkReport;
class TbwkReportComponent;
class TbwkReportPage;
class TbwkXMLItem;
struct TbwkEngineState;

// The report engine as scripts and the report see it: the position being written, the pass,
// the page size, and the operations that break pages and print bands. TbwkEngine is the one
// implementation.
class TbwkCustomEngine : public bw::Persistent {
    BW_DECLARE_CLASS

public:
    TbwkCustomEngine(TbwkReport& report, TbwkPreviewPages& pages);
    ~TbwkCustomEngine() override;

    int CurColumn = 1;
    int CurVColumn = 0;
    double CurX = 0;
    // Mirrors the report's engine state, where the prepared pages and system variables read it.
    double CurY() const;
    void SetCurY(double y);
    bool DoublePass() const;
    bool FinalPass() const;
    double PageHeight = 0, PageWidth = 0;
    double StartDate() const;
    double StartTime() const;
    int TotalPages() const;
    bool SecondScriptCall = false;
    bool Running() const;

    TbwkReport& Report() const { return report_; }
    TbwkPreviewPages& PreparedPages() const { return pages_; }
    // Shows a dialog page instead of its own modal showing; returns the modal result.
    std::function<int(TbwkComponent* dialogPage)> OnShowDialog;

    virtual void FinishPage() = 0;
    virtual void NewColumn() = 0;
    virtual void NewPage() = 0;
    virtual void ShowBand(TbwkBand* band) = 0;
    // Prints the first band of that class on the current page (nothing when there is none).
    virtual void ShowBand(const ClassInfo& bandClass) = 0;
    virtual double HeaderReserve() const = 0;
    virtual double FooterReserve() const = 0;
    virtual double FreeSpace() const = 0;
    virtual ScriptValue AggregateResult(const QString& function, const QString& expression,
                                        const ScriptValue& band, int flags) = 0;
    // Prepares the whole report; false when the checks failed or a dialog was cancelled.
    virtual bool Run() = 0;

    void StopReport();
    void AddAnchor(const QString& text);
    int GetAnchorPage(const QString& text) const;

protected:
    TbwkEngineState& state() const;

    TbwkReport& report_;
    TbwkPreviewPages& pages_;
};

// The engine: walks the report pages, runs the master/detail/group loops over the bands' data
// sources, places bands one below the other, breaks pages and columns, keeps blocks together,
// splits tall bands, reprints headers, fills aggregates, the outline and anchors, and fires the
// report's events, writing everything into the prepared pages.
class TbwkEngine : public TbwkCustomEngine {
public:
    TbwkEngine(TbwkReport& report, TbwkPreviewPages& pages);
    ~TbwkEngine() override;

    void FinishPage() override;
    void NewColumn() override;
    void NewPage() override;
    void ShowBand(TbwkBand* band) override;
    void ShowBand(const ClassInfo& bandClass) override;
    double HeaderReserve() const override;
    double FooterReserve() const override;
    double FreeSpace() const override;
    ScriptValue AggregateResult(const QString& function, const QString& expression,
                                const ScriptValue& band, int flags) override;
    bool Run() override;

    TbwkAggregateList& Aggregates() { return *aggregates_; }
    // The band being prepared, for aggregate lookups.
    TbwkBand* ActiveBand() const { return activeBand_; }

    // The most bands a data band may print for RowCount in one loop, and the most parts a
    // split band may have: beyond them a run ends with an error instead of running for ever.
    static constexpr int kMaxSplitParts = 100000;

private:
    // The block being kept together: opened by a band (openKeep), taken to the next page or
    // column as a whole when a break comes inside it (cutKeptBlock, moveKeptBlock), closed by
    // the band that opened it (closeKeep).
    struct KeepState {
        bool open = false;
        TbwkBand* owner = nullptr; // the band that opened the block
        double startY = 0;         // where the block starts on the page
        // Where the block starts in the prepared objects, the outline and the anchors.
        int objectMark = 0;
        TbwkXMLItem* outlineMark = nullptr;
        int anchorMark = -1;
        // A group header kept with its first record; the footer printed inside the block.
        bool headerKept = false;
        bool footerOutput = false;

        // An open block knows its band and where it starts.
        bool consistent() const { return !open || (owner && objectMark >= 0); }
    };
    struct HeaderItem {
        TbwkBand* band = nullptr;
        double x = 0;
        bool addedWhileKeeping = false;
    };

    // ---- the run (TbwkEngine.cpp)
    bool runDialogs();
    void produceAllPages();
    void producePage(TbwkReportPage& page);
    void producePageCopy();
    void printPageObjects();
    bool hasData(TbwkComponent& owner, bool printIfEmpty);
    void runDataLoop(TbwkComponent& owner);
    void printGroupHeaders(TbwkDataBand& band, TbwkGroupHeader& group, bool init, int from);
    void detectGroupChange(TbwkDataBand& band, TbwkGroupHeader& group, double y0, int rowPos);
    void printGroupFooters(TbwkGroupHeader& group, int from, TbwkDataBand& band);
    void applyDrillDown(TbwkDataBand& band, TbwkGroupHeader& group);

    // ---- the band structure (TbwkEngineBandTree.cpp)
    void buildBandTree(TbwkReportPage& page, bool vertical);
    void computeShiftChildren(TbwkBand& band);

    // ---- bands (TbwkEngineBands.cpp)
    void outputBand(TbwkBand& band);
    void prepareBand(TbwkBand& band);
    void restoreBand(TbwkBand& band);
    void shiftObjects(TbwkReportComponent& parent, double dy);
    // A band taller than the space left is printed in parts, each in three steps: choose what
    // fits (chooseSplitPart), print it and break (emitSplitPart), move the rest up to start the
    // next part (carrySplitRest).
    struct SplitPiece;
    void splitBand(TbwkBand& band);
    QList<TbwkComponent*> chooseSplitPart(std::vector<SplitPiece>& rest, double free,
                                          bool& partial);
    void emitSplitPart(TbwkBand& band, const QList<TbwkComponent*>& part, bool last);
    void carrySplitRest(std::vector<SplitPiece>& rest, double free, bool partial, bool noneLeftYet);
    void restartRepeatedValues(TbwkBand& band);
    void printSubreports(TbwkBand& band);
    void printInlineSubreports(TbwkBand& band);
    void produceSubreport(TbwkComponent& subreport, TbwkReportPage& page);
    void captureBand(TbwkBand& band);
    void outlineBand(TbwkBand& band);
    void outlinePage();

    // ---- vertical bands (TbwkEngineVertical.cpp)
    void fillVerticalBands(TbwkBand& crossed);
    void runVerticalLoop(const QList<TbwkBand*>& bands);
    void outputVerticalBand(TbwkBand& column);
    void emitVerticalPages(TbwkBand& crossed);

    // ---- pages, columns and keeping (TbwkEnginePages.cpp)
    void openPageCopy();
    // A new prepared page (addPreparedPage) with the bands of the header list on it
    // (printPageHeaders).
    void openPreparedPage();
    void addPreparedPage();
    void printPageHeaders();
    // Prepares a band, lets placeVisible place it when it is visible, and restores the band
    // however that ends.
    void withPreparedBand(TbwkBand& band, const std::function<void()>& placeVisible);
    void printFixedBand(TbwkBand* band);
    void printColumnFooter();
    void advanceColumn();
    void rememberHeader(TbwkBand* band);
    void forgetHeader(TbwkBand* band);
    void repeatBand(TbwkBand& band);
    void openKeep(TbwkBand& band, int position);
    void closeKeep(TbwkBand& band);
    void cutKeptBlock();
    void moveKeptBlock(double x, bool sameColumn);
    void selectDataColumn(TbwkDataBand& band, int column);
    void advanceDataColumn(TbwkDataBand& band, int rowPos, double y0);
    TbwkBand* pageBand(const ClassInfo& bandClass) const;
    double fullHeight(TbwkBand* band) const;

    std::unique_ptr<TbwkAggregateList> aggregates_;
    std::vector<HeaderItem> headers_;
    QList<QPair<QString, int>> drillPath_;
    TbwkReportPage* page_ = nullptr;
    double areaX_ = 0, columnTopY_ = 0;
    bool onFirstPage_ = false, onLastPage_ = false, noRecordYet_ = true;
    bool firstPageOfReport_ = false, inPageStart_ = false, inPageFinish_ = false;
    bool inPageHeader_ = false, suppressHeaders_ = false;
    TbwkBand* activeBand_ = nullptr;
    TbwkBand* breakBand_ = nullptr;
    TbwkBand* pageBreakBand_ = nullptr;
    KeepState keep_;
    double carriedFooterHeight_ = 0;
    // Vertical bands: the horizontal band being filled, its reprinted vertical headers, and the
    // object counts at which its columns continue on the next page to the right.
    TbwkBand* crossedBand_ = nullptr;
    QList<TbwkBand*> vHeaders_;
    QList<int> vPageBreaks_;
    // Collects the bands of subreports printed inside their parent band, or none.
    std::unique_ptr<TbwkBand> captureBand_;
    // Subreport pages being produced, so a subreport cycle ends instead of recursing for ever.
    QList<TbwkReportPage*> subreportStack_;
};

} // namespace bw::report
