#pragma once

#include "report/model/DataSourceLink.h"
#include "report/model/TbwkComponent.h"
#include "report/model/TbwkFrame.h"
#include "report/model/TbwkPicture.h"
#include "report/model/TbwkReportOptions.h"

#include <QStringList>
#include <functional>

namespace bw::report {

class TbwkBand;
class TbwkDataSet;

enum TbwkPrinterOrientation : int { poPortrait, poLandscape };

// A direct child of a report: a report page, the data page or a dialog page.
class TbwkPage : public TbwkComponent {
    BW_DECLARE_CLASS

public:
    explicit TbwkPage(bw::Component* AOwner = nullptr);
};

// The paper a page takes by SetDefaults: the current printer's default sheet (its size as it
// lies, in millimetres) once printing is registered, else A4 portrait.
struct TbwkPaperDefaults {
    int Paper = 9;
    double Width = 210, Height = 297;
    TbwkPrinterOrientation Orientation = poPortrait;
};
void SetPaperDefaultsSource(std::function<TbwkPaperDefaults()> source);

// One kind of output page: paper, orientation, margins and columns, holding bands. Paper sizes
// and margins are millimetres; the page's own Width and Height are the paper in pixels.
class TbwkReportPage : public TbwkPage {
    BW_DECLARE_CLASS

public:
    // The most columns a page may have: more would make columns narrower than a character.
    static constexpr int kMaxColumns = 100;

    explicit TbwkReportPage(bw::Component* AOwner = nullptr);
    ~TbwkReportPage() override;

    TbwkPrinterOrientation Orientation() const { return orientation_; }
    void SetOrientation(TbwkPrinterOrientation orientation);
    double PaperWidth() const { return paperWidth_; }
    double PaperHeight() const { return paperHeight_; }
    int PaperSize() const { return paperSize_; }
    // A code of the paper table sets the sizes (swapped in landscape); another code keeps them.
    virtual void SetPaperSize(int code);
    // Rounded to 8 decimals; the paper becomes custom (256).
    virtual void SetPaperWidth(double width);
    virtual void SetPaperHeight(double height);
    void SetSizeAndDimensions(int code, double width, double height);

    double LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
    bool MirrorMargins = false;
    int Columns() const { return columns_; }
    // Divides the printable width into N equal columns (positions 0, w, 2w, ...).
    void SetColumns(int columns);
    double ColumnWidth = 0;
    QStringList ColumnPositions;
    int Bin = 7, BinOtherPages = 7;
    bool BackPictureVisible = true, BackPicturePrintable = true;
    int PageCount() const { return pageCount_; }
    // Values below 1 are ignored.
    void SetPageCount(int count);
    // The background: colour, frame around the printable area and picture.
    int Color = 0x1FFFFFFF;
    TbwkFrame& Frame() { return frame_; }
    const TbwkFrame& Frame() const { return frame_; }
    TbwkPicture& BackPicture() { return backPicture_; }
    const TbwkPicture& BackPicture() const { return backPicture_; }
    TbwkDuplexMode Duplex = dmNone;
    bool EndlessHeight = false, EndlessWidth = false, LargeDesignHeight = false;
    QString OutlineText;
    bool PrintIfEmpty = true, PrintOnPreviousPage = false, ResetPageNumbers = false;
    bool TitleBeforeHeader = true;
    QStringList HGuides, VGuides;
    QString OnAfterPrint, OnBeforePrint, OnManualBuild;

    // The data source the page is produced for, once per record.
    TbwkDataSet* DataSet() const;
    void SetDataSet(TbwkDataSet* source);
    QString DataSetName() const;
    void SetDataSetName(const QString& name);

    // Margins 10 mm and the default paper (A4 portrait until printing provides the printer's).
    virtual void SetDefaults();
    // Updates Width and Height from the paper size.
    void UpdatePageSize();
    // The first child band that is an instance of the class, or none.
    TbwkBand* FindBand(const ClassInfo& bandClass) const;
    // Sizes the page to its printable area, aligns the page's views and the bands, then restores
    // the page size.
    void AlignChildren() override;
    QString GetDescription() const override;

    // Filled by the engine: the top-level horizontal and vertical data bands.
    QList<TbwkBand*> DetailBands, VDetailBands;
    // The subreport object the page is shown through, if any (kept by the subreport).
    TbwkComponent* Subreport() const { return subreport_; }
    void SetSubreport(TbwkComponent* subreport) { subreport_ = subreport; }

private:
    TbwkPrinterOrientation orientation_ = poPortrait;
    double paperWidth_ = 210, paperHeight_ = 297;
    int paperSize_ = 9;
    int columns_ = 0;
    int pageCount_ = 1;
    TbwkFrame frame_;
    TbwkPicture backPicture_;
    TbwkDataSourceLink dataSet_{this};
    Ref<TbwkComponent> subreport_;
};

// Holds the report's data sources and non-visual dialog components; first among the report's
// children, at most one per report.
class TbwkDataPage : public TbwkPage {
    BW_DECLARE_CLASS

public:
    explicit TbwkDataPage(bw::Component* AOwner = nullptr);
};

} // namespace bw::report
