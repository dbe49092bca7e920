#pragma once

#include "core/ScriptValue.h"
#include "report/model/DataSourceLink.h"
#include "report/model/TbwkReportComponent.h"

#include <memory>

namespace bw::report {

class TbwkChild;
class TbwkDataSet;
class TbwkGroupHeader;
class TbwkUserDataSet;

// A horizontal (or vertical) strip of a report page that the engine prints once, per record,
// per group or per page according to its class. Views sit on bands.
class TbwkBand : public TbwkReportComponent {
    BW_DECLARE_CLASS

public:
    explicit TbwkBand(bw::Component* AOwner = nullptr);
    ~TbwkBand() override;

    bool Vertical = false;
    QString OnAfterCalcHeight;

    // Flags shared by many band classes; each class publishes the ones it has.
    bool AllowSplit = false, KeepChild = false, PrintChildIfInvisible = false;
    bool StartNewPage = false, Stretched = false, ReprintOnNewPage = false;
    bool KeepTogether = false;
    QString OutlineText;

    // The band printed right after this one; refuses a chain that leads back to this band.
    TbwkChild* Child() const;
    void SetChild(TbwkChild* child);

    // The band's number for the engine and the designer (0 title ... 17 overlay).
    int BandNumber() const;
    // Title, summary, page header, page footer and the null band span the printable width
    // even on a page with columns.
    bool SpansWholePage() const;

    // On a dot-matrix page Left snaps to whole character columns, Top and Height to whole rows.
    void SetLeft(double value) override;
    void SetTop(double value) override;
    void SetHeight(double value) override;

    // Run-time state of the engine, rebuilt by every run (never saved).
    // The data bands printed for each record of this one (its details).
    QList<TbwkBand*> DetailBands;
    TbwkBand* HeaderBand = nullptr;
    TbwkBand* FooterBand = nullptr;
    // Data bands: the outermost group header of the band's groups.
    TbwkGroupHeader* GroupBand = nullptr;
    // 1-based record counters: within the enclosing record, and through the whole run.
    int RecordNo = 0, RecordNoThrough = 0;
    // The height the band had when it was last output.
    double OutputHeight = 0;
    // Objects of vertical bands lie on it: it is filled column by column.
    bool CrossedByVBands = false;
    // The object count before run-time objects were added during an output; -1 when none were.
    int DesignObjectsCount = -1;
    // True while the band is reprinted on a new page or column (scripts read it).
    bool Overflow = false;

    QString GetDescription() const override;
    // Bands are outlined by the designer; the printed output is their views.
    void Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY, double offsetX,
              double offsetY) override;

private:
    bool onDotMatrixPage() const;
    Ref<TbwkComponent> child_;
};

// A band printed for records: once per record of its data source, or RowCount times through its
// own counting source when it has none.
class TbwkDataBand : public TbwkBand {
    BW_DECLARE_CLASS

public:
    explicit TbwkDataBand(bw::Component* AOwner = nullptr);
    ~TbwkDataBand() override;

    int Columns = 0;
    double ColumnWidth = 0, ColumnGap = 0;
    bool FooterAfterEach = false, KeepFooter = false, KeepHeader = false;
    bool PrintIfDetailEmpty = false;
    QString OnMasterDetail;

    int RowCount() const { return rowCount_; }
    void SetRowCount(int count);

    TbwkDataSet* DataSet() const;
    void SetDataSet(TbwkDataSet* source);
    QString DataSetName() const;
    void SetDataSetName(const QString& name);
    // The counting source used when the band has no data source.
    TbwkUserDataSet* VirtualDataSet() const { return virtualDataSet_.get(); }

    // The current band column, 1-based: a number past Columns starts over at 1; Left follows,
    // and column 1 starts a new row (RowBottom 0).
    int CurColumn() const { return curColumn_; }
    void SetCurColumn(int column);
    // The lowest Y of the current row of columns (engine state).
    double RowBottom = 0;

    QString GetDescription() const override;

private:
    int rowCount_ = 0;
    int curColumn_ = 1;
    TbwkDataSourceLink dataSet_{this};
    std::unique_ptr<TbwkUserDataSet> virtualDataSet_;
};

#define BW_BAND_CLASS(Name, Base)                                                                  \
    class Name : public Base {                                                                     \
        BW_DECLARE_CLASS                                                                           \
    public:                                                                                        \
        explicit Name(bw::Component* AOwner = nullptr) : Base(AOwner) {}                           \
    };

BW_BAND_CLASS(TbwkMasterData, TbwkDataBand)
BW_BAND_CLASS(TbwkDetailData, TbwkDataBand)
BW_BAND_CLASS(TbwkSubdetailData, TbwkDataBand)
BW_BAND_CLASS(TbwkDataBand4, TbwkDataBand)
BW_BAND_CLASS(TbwkDataBand5, TbwkDataBand)
BW_BAND_CLASS(TbwkDataBand6, TbwkDataBand)
BW_BAND_CLASS(TbwkHeader, TbwkBand)
BW_BAND_CLASS(TbwkFooter, TbwkBand)
BW_BAND_CLASS(TbwkReportTitle, TbwkBand)
BW_BAND_CLASS(TbwkReportSummary, TbwkBand)
BW_BAND_CLASS(TbwkChild, TbwkBand)
BW_BAND_CLASS(TbwkColumnHeader, TbwkBand)
BW_BAND_CLASS(TbwkColumnFooter, TbwkBand)
BW_BAND_CLASS(TbwkNullBand, TbwkBand)
#undef BW_BAND_CLASS

class TbwkGroupHeader : public TbwkBand {
    BW_DECLARE_CLASS

public:
    explicit TbwkGroupHeader(bw::Component* AOwner = nullptr) : TbwkBand(AOwner) {}
    QString Condition, DrillName;
    // Engine state: this header followed by the group headers nested in it, outermost first,
    // and the value of Condition when the current group started.
    QList<TbwkGroupHeader*> GroupChain;
    ScriptValue GroupValue;
    bool DrillDown = false, ExpandDrillDown = false, ResetPageNumbers = false;
    bool ShowFooterIfDrillDown = false, ShowChildIfDrillDown = false;

    // The base list and the DrillName the run gave this header: a prepared page's header is
    // what a click in the preview toggles.
    QByteArray GetDiff(const TbwkComponent* reference) override;
};

class TbwkPageHeader : public TbwkBand {
    BW_DECLARE_CLASS

public:
    explicit TbwkPageHeader(bw::Component* AOwner = nullptr) : TbwkBand(AOwner) {}
    bool PrintOnFirstPage = true;
};

class TbwkPageFooter : public TbwkBand {
    BW_DECLARE_CLASS

public:
    explicit TbwkPageFooter(bw::Component* AOwner = nullptr) : TbwkBand(AOwner) {}
    bool PrintOnFirstPage = true, PrintOnLastPage = true;
};

class TbwkOverlay : public TbwkBand {
    BW_DECLARE_CLASS

public:
    explicit TbwkOverlay(bw::Component* AOwner = nullptr) : TbwkBand(AOwner) {}
    bool PrintOnTop = false;
};

class TbwkGroupFooter : public TbwkBand {
    BW_DECLARE_CLASS

public:
    explicit TbwkGroupFooter(bw::Component* AOwner = nullptr) : TbwkBand(AOwner) {}
    bool HideIfSingleDataRecord = false;
};

// Every band class, for registration with the template serializer.
QList<const ClassInfo*> BandClasses();

} // namespace bw::report
