/*
 * Publishes the properties of report pages and the data page, and keeps a report page's pixel
 * Width and Height in step with its paper, which is held in millimetres. Each setter of paper
 * size, width, height or orientation ends in UpdatePageSize, which multiplies by bw01cm and
 * rounds. AlignChildren briefly sizes the page to its printable area so views and bands fit inside
 * the margins, then restores the paper size. SetDefaults takes its paper from a process-wide
 * source that printing can register through SetPaperDefaultsSource; until then A4 portrait is
 * used.
 */
#include "report/model/TbwkPage.h"

#include "core/Numbers.h"
#include "report/model/PaperSizes.h"
#include "report/model/TbwkBand.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkReport.h"
#include "report/persist/Resources.h"

#include <cmath>

namespace bw::report {

using bw::numbers::bw01cm;

namespace {

// A paper side of no size (or a damaged number) would give a page nothing can be placed on.
void requirePaperLength(double value) {
    // Written as !(value > 0) so that NaN, for which every comparison is false, is rejected
    // together with zero and negatives; isfinite also rejects infinity.
    if (!(value > 0) || !std::isfinite(value))
        throw Exception(invalidPropertyValueMessage());
}

} // namespace

// ---- TbwkPage

const ClassInfo& TbwkPage::staticClassInfo() {
    // Built in a lambda because PublishFont and the Visible property need the same builder object
    // between calls.
    static const ClassInfo info = [] {
        ClassBuilder<TbwkPage> b("TbwkPage", &TbwkComponent::staticClassInfo());
        b.flags(kClassPage);
        TbwkComponent::PublishFont(b);
        b.boolean("Visible", &TbwkComponent::Visible, &TbwkComponent::SetVisible).defaultValue(1);
        return b.build();
    }();
    return info;
}

TbwkPage::TbwkPage(bw::Component* AOwner) : TbwkComponent(AOwner) {}

// ---- TbwkReportPage

const ClassInfo& TbwkReportPage::staticClassInfo() {
    using P = TbwkReportPage;
    // Orientation is listed before the paper sizes and PaperSize after them: a table code given
    // last sets the sizes again and swaps them itself in landscape.
    static const ClassInfo info =
        ClassBuilder<P>("TbwkReportPage", &TbwkPage::staticClassInfo())
            .creatable<bw::Component>()
            .enumeration("Orientation", "TPrinterOrientation", {"poPortrait", "poLandscape"},
                         &P::Orientation, &P::SetOrientation)
            .defaultValue(poPortrait)
            .floating("PaperWidth", &P::PaperWidth, &P::SetPaperWidth)
            .floating("PaperHeight", &P::PaperHeight, &P::SetPaperHeight)
            .integer("PaperSize", &P::PaperSize, &P::SetPaperSize)
            .floating("LeftMargin", &P::LeftMargin, &P::LeftMargin)
            .floating("RightMargin", &P::RightMargin, &P::RightMargin)
            .floating("TopMargin", &P::TopMargin, &P::TopMargin)
            .floating("BottomMargin", &P::BottomMargin, &P::BottomMargin)
            .boolean("MirrorMargins", &P::MirrorMargins, &P::MirrorMargins)
            .defaultValue(0)
            .integer("Columns", &P::Columns, &P::SetColumns)
            .defaultValue(0)
            .floating("ColumnWidth", &P::ColumnWidth, &P::ColumnWidth)
            .stringList("ColumnPositions", &P::ColumnPositions, &P::ColumnPositions)
            .integer("Bin", &P::Bin, &P::Bin)
            .defaultValue(7)
            .integer("BinOtherPages", &P::BinOtherPages, &P::BinOtherPages)
            .defaultValue(7)
            .subObject(
                "BackPicture", [](const P& p) -> const TbwkPicture& { return p.BackPicture(); },
                &TbwkPicture::staticClassInfo())
            .boolean("BackPictureVisible", &P::BackPictureVisible, &P::BackPictureVisible)
            .defaultValue(1)
            .boolean("BackPicturePrintable", &P::BackPicturePrintable, &P::BackPicturePrintable)
            .defaultValue(1)
            .integer("PageCount", &P::PageCount, &P::SetPageCount)
            .defaultValue(1)
            .integer("Color", &P::Color, &P::Color, "TColor")
            .defaultValue(0x1FFFFFFF)
            .reference<TbwkDataSet>("DataSet", &P::DataSet, &P::SetDataSet, "TbwkDataSet")
            .string("DataSetName", &P::DataSetName, &P::SetDataSetName)
            .enumeration("Duplex", "TbwkDuplexMode",
                         {"dmNone", "dmVertical", "dmHorizontal", "dmSimplex"}, &P::Duplex,
                         &P::Duplex)
            .defaultValue(dmNone)
            .subObject(
                "Frame", [](const P& p) -> const TbwkFrame& { return p.Frame(); },
                &TbwkFrame::staticClassInfo())
            .boolean("EndlessHeight", &P::EndlessHeight, &P::EndlessHeight)
            .defaultValue(0)
            .boolean("EndlessWidth", &P::EndlessWidth, &P::EndlessWidth)
            .defaultValue(0)
            .boolean("LargeDesignHeight", &P::LargeDesignHeight, &P::LargeDesignHeight)
            .defaultValue(0)
            .string("OutlineText", &P::OutlineText, &P::OutlineText)
            .boolean("PrintIfEmpty", &P::PrintIfEmpty, &P::PrintIfEmpty)
            .defaultValue(1)
            .boolean("PrintOnPreviousPage", &P::PrintOnPreviousPage, &P::PrintOnPreviousPage)
            .defaultValue(0)
            .boolean("ResetPageNumbers", &P::ResetPageNumbers, &P::ResetPageNumbers)
            .defaultValue(0)
            .boolean("TitleBeforeHeader", &P::TitleBeforeHeader, &P::TitleBeforeHeader)
            .defaultValue(1)
            .stringList("HGuides", &P::HGuides, &P::HGuides)
            .stringList("VGuides", &P::VGuides, &P::VGuides)
            .string("OnAfterPrint", &P::OnAfterPrint, &P::OnAfterPrint, "TbwkNotifyEvent")
            .string("OnBeforePrint", &P::OnBeforePrint, &P::OnBeforePrint, "TbwkNotifyEvent")
            .string("OnManualBuild", &P::OnManualBuild, &P::OnManualBuild, "TbwkNotifyEvent")
            .build();
    return info;
}

// UpdatePageSize makes the component's size match the default 210 × 297 mm paper from the start.
TbwkReportPage::TbwkReportPage(bw::Component* AOwner) : TbwkPage(AOwner) {
    SetNameStem(QStringLiteral("Page"));
    UpdatePageSize();
}

TbwkReportPage::~TbwkReportPage() = default;

// Each side in pixels is the millimetre value times bw01cm, rounded to a whole number.
void TbwkReportPage::UpdatePageSize() {
    TbwkComponent::SetWidth(std::round(paperWidth_ * bw01cm));
    TbwkComponent::SetHeight(std::round(paperHeight_ * bw01cm));
}

// The code is stored even when the table has no entry for it; such a code, or one at or above
// kCustomPaperSize, keeps the current sizes. A table size is swapped in landscape so that width
// and height lie as the page does.
void TbwkReportPage::SetPaperSize(int code) {
    paperSize_ = code;
    if (code < kCustomPaperSize) {
        if (const std::optional<report::PaperSize> size = PaperSizeOf(code)) {
            paperWidth_ = size->width;
            paperHeight_ = size->height;
            if (orientation_ == poLandscape)
                std::swap(paperWidth_, paperHeight_);
        }
    }
    UpdatePageSize();
}

// Any explicit width or height makes the paper custom, whatever code it had before.
void TbwkReportPage::SetPaperWidth(double width) {
    requirePaperLength(width);
    paperWidth_ = bw::numbers::roundTo8Decimals(width);
    paperSize_ = kCustomPaperSize;
    UpdatePageSize();
}

void TbwkReportPage::SetPaperHeight(double height) {
    requirePaperLength(height);
    paperHeight_ = bw::numbers::roundTo8Decimals(height);
    paperSize_ = kCustomPaperSize;
    UpdatePageSize();
}

// Sets the code and both sizes without a table lookup and without a landscape swap, so the sizes
// are taken as the sheet lies.
void TbwkReportPage::SetSizeAndDimensions(int code, double width, double height) {
    requirePaperLength(width);
    requirePaperLength(height);
    paperSize_ = code;
    paperWidth_ = bw::numbers::roundTo8Decimals(width);
    paperHeight_ = bw::numbers::roundTo8Decimals(height);
    UpdatePageSize();
}

// Returning on an unchanged orientation keeps the sizes and margins from being swapped twice.
void TbwkReportPage::SetOrientation(TbwkPrinterOrientation orientation) {
    if (orientation != poPortrait && orientation != poLandscape)
        throw Exception(invalidPropertyValueMessage());
    if (orientation == orientation_)
        return;
    std::swap(paperWidth_, paperHeight_);
    // The margins are copied first because the assignments below overwrite them one by one.
    const double left = LeftMargin, right = RightMargin, top = TopMargin, bottom = BottomMargin;
    // A quarter turn: in landscape the old top margin becomes the left, bottom becomes right,
    // right becomes top and left becomes bottom. The portrait branch is the inverse, so portrait,
    // landscape and back to portrait restores every margin.
    if (orientation == poLandscape) {
        LeftMargin = top;
        RightMargin = bottom;
        TopMargin = right;
        BottomMargin = left;
    } else {
        LeftMargin = bottom;
        RightMargin = top;
        TopMargin = left;
        BottomMargin = right;
    }
    orientation_ = orientation;
    UpdatePageSize();
}

// For example, 250 becomes 100 and -3 becomes 0. With 0 the positions are emptied and ColumnWidth
// keeps its old value. On 210 mm paper with 10 mm side margins, 2 columns give a width of 95 and
// positions 0 and 95. The width uses the margins current at this call; later margin changes do not
// recompute it.
void TbwkReportPage::SetColumns(int columns) {
    // A file may carry any number; more columns than a page can show is a damaged value.
    columns_ = std::clamp(columns, 0, kMaxColumns);
    ColumnPositions.clear();
    if (columns_ > 0) {
        ColumnWidth = (paperWidth_ - LeftMargin - RightMargin) / columns_;
        for (int k = 0; k < columns_; ++k)
            ColumnPositions.append(bw::numbers::formatFloat(k * ColumnWidth));
    }
}

// Zero and negative counts leave the current count unchanged.
void TbwkReportPage::SetPageCount(int count) {
    if (count > 0)
        pageCount_ = count;
}

TbwkDataSet* TbwkReportPage::DataSet() const {
    return dataSet_.get();
}

void TbwkReportPage::SetDataSet(TbwkDataSet* source) {
    dataSet_.set(source);
}

QString TbwkReportPage::DataSetName() const {
    return dataSet_.name();
}

void TbwkReportPage::SetDataSetName(const QString& name) {
    dataSet_.setName(name);
}

namespace {

// A function-local static, so the holder exists on first use; it stays empty until
// SetPaperDefaultsSource is called.
std::function<TbwkPaperDefaults()>& paperDefaultsSource() {
    static std::function<TbwkPaperDefaults()> source;
    return source;
}

} // namespace

void SetPaperDefaultsSource(std::function<TbwkPaperDefaults()> source) {
    paperDefaultsSource() = std::move(source);
}

// orientation_ is assigned directly rather than through SetOrientation, so nothing is swapped and
// the margins just set to 10 are not rotated. The source's sizes are used as they lie. With no
// source, the struct's defaults give paper code 9, 210 × 297 mm, portrait.
void TbwkReportPage::SetDefaults() {
    LeftMargin = RightMargin = TopMargin = BottomMargin = 10;
    const TbwkPaperDefaults paper =
        paperDefaultsSource() ? paperDefaultsSource()() : TbwkPaperDefaults();
    orientation_ = paper.Orientation;
    SetSizeAndDimensions(paper.Paper, paper.Width, paper.Height);
}

// Children are searched in Objects() order, and InheritsFrom also matches subclasses. The
// static_cast requires the caller to pass a band class.
TbwkBand* TbwkReportPage::FindBand(const ClassInfo& bandClass) const {
    for (TbwkComponent* child : Objects()) {
        if (child->classInfo()->InheritsFrom(&bandClass))
            return static_cast<TbwkBand*>(child);
    }
    return nullptr;
}

// The printable area in pixels is not rounded, unlike UpdatePageSize.
void TbwkReportPage::AlignChildren() {
    const double printableWidth = (paperWidth_ - LeftMargin - RightMargin) * bw01cm;
    const double printableHeight = (paperHeight_ - TopMargin - BottomMargin) * bw01cm;
    TbwkComponent::SetWidth(printableWidth);
    TbwkComponent::SetHeight(printableHeight);
    TbwkComponent::AlignChildren(); // the page's own views
    for (TbwkComponent* child : Objects()) {
        auto* band = dynamic_cast<TbwkBand*>(child);
        if (!band)
            continue;
        // Vertical bands stretch down to the bottom of the printable area. Horizontal bands
        // stretch to its right edge, unless the page has two or more columns and the band does not
        // span the whole page; such a band is one column wide, for example a ColumnWidth of 95
        // gives 95 × bw01cm pixels.
        if (band->Vertical) {
            band->SetHeight(printableHeight - band->Top());
        } else if (columns_ < 2 || band->SpansWholePage()) {
            band->SetWidth(printableWidth - band->Left());
        } else {
            band->SetWidth(ColumnWidth * bw01cm);
        }
        // Each band is sized before it aligns its own children, so they align within the band's
        // new size.
        band->AlignChildren();
    }
    // Sets Width and Height back to the whole paper after the children have been aligned to the
    // printable area.
    UpdatePageSize();
}

QString TbwkReportPage::GetDescription() const {
    return Resources().Get(QStringLiteral("obRepPage"));
}

// ---- TbwkDataPage

const ClassInfo& TbwkDataPage::staticClassInfo() {
    // The bounds in the template's order.
    static const ClassInfo info =
        ClassBuilder<TbwkDataPage>("TbwkDataPage", &TbwkPage::staticClassInfo())
            .creatable<bw::Component>()
            .addFlags(kClassDataPage)
            .floating("Height", &TbwkComponent::Height, &TbwkComponent::SetHeight)
            .floating("Left", &TbwkComponent::Left, &TbwkComponent::SetLeft)
            .floating("Top", &TbwkComponent::Top, &TbwkComponent::SetTop)
            .floating("Width", &TbwkComponent::Width, &TbwkComponent::SetWidth)
            .build();
    return info;
}

// A data page gets fixed bounds of 0, 0, 1000, 1000 on creation; a template can overwrite them
// through the four published bounds.
TbwkDataPage::TbwkDataPage(bw::Component* AOwner) : TbwkPage(AOwner) {
    SetBounds(0, 0, 1000, 1000);
}

} // namespace bw::report
