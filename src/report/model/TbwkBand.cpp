/*
 * Builds the published property tables of the band classes and carries the band behaviour the
 * engine and the designer rely on: the child chain with its cycle check, dot-matrix snapping of
 * position and height, band numbering and the placement of data-band columns. Each staticClassInfo
 * fills its ClassInfo once in a function-local static and chains it to TbwkBand's or
 * TbwkDataBand's table, so subclasses inherit what their base publishes. Small templates share the
 * flag sets that several classes publish. BandClasses gathers the tables of the concrete band
 * classes for the serializer.
 */
#include "report/model/TbwkBand.h"

#include "core/ClassCast.h"
#include "core/Numbers.h"
#include "platform/Canvas.h"
#include "report/model/DiffList.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkPage.h"
#include "report/persist/Resources.h"

#include <QPainter>

namespace bw::report {

namespace {

// Publishes one of the band flags that several classes share.
template <class T>
void flag(ClassBuilder<T>& b, const char* name, bool TbwkBand::*member, bool value = false) {
    // The same member pointer serves as getter and setter, so the property reads and writes the
    // bool field directly; the declared default is stored as 1 or 0.
    b.boolean(QString::fromLatin1(name), member, member).defaultValue(value ? 1 : 0);
}

template <class T> void child(ClassBuilder<T>& b) {
    // The "template" keyword is needed because b has a dependent type; the setter is SetChild, so
    // a loaded reference passes the same cycle check as one set in code.
    b.template reference<TbwkChild>("Child", &TbwkBand::Child, &TbwkBand::SetChild, "TbwkChild");
}

// The flag sets of the band classes, in their published order.
template <class T> void allowSplitChildKeep(ClassBuilder<T>& b) {
    // The three go out in this order, AllowSplit, Child, KeepChild, which is the alphabetical
    // position each takes in the classes that use this helper.
    flag(b, "AllowSplit", &TbwkBand::AllowSplit);
    child(b);
    flag(b, "KeepChild", &TbwkBand::KeepChild);
}

} // namespace

// ---- TbwkBand

const ClassInfo& TbwkBand::staticClassInfo() {
    // The lambda runs once, on the first call; later calls return the same table.
    static const ClassInfo info = [] {
        // Chaining to TbwkReportComponent's table lets every band inherit that class's published
        // properties.
        ClassBuilder<TbwkBand> b("TbwkBand", &TbwkReportComponent::staticClassInfo());
        // kClassBand marks the class as a band in its class info.
        b.flags(kClassBand);
        TbwkComponent::PublishFont(b);
        b.floating("Height", &TbwkComponent::Height, &TbwkComponent::SetHeight)
            .floating("Left", &TbwkComponent::Left, &TbwkComponent::SetLeft);
        TbwkComponent::PublishParentFont(b);
        b.set("Restrictions", "TbwkRestrictions",
              {"rfDontModify", "rfDontSize", "rfDontMove", "rfDontDelete", "rfDontEdit"},
              &TbwkComponent::Restrictions, &TbwkComponent::SetRestrictions)
            .defaultValue(0)
            .floating("Top", &TbwkComponent::Top, &TbwkComponent::SetTop)
            .boolean("Vertical", &TbwkBand::Vertical, &TbwkBand::Vertical)
            .defaultValue(0)
            .boolean("Visible", &TbwkComponent::Visible, &TbwkComponent::SetVisible)
            .defaultValue(1)
            .floating("Width", &TbwkComponent::Width, &TbwkComponent::SetWidth)
            .string("OnAfterCalcHeight", &TbwkBand::OnAfterCalcHeight, &TbwkBand::OnAfterCalcHeight,
                    "TbwkNotifyEvent")
            .string("OnAfterPrint", &TbwkReportComponent::OnAfterPrint,
                    &TbwkReportComponent::OnAfterPrint, "TbwkNotifyEvent")
            .string("OnBeforePrint", &TbwkReportComponent::OnBeforePrint,
                    &TbwkReportComponent::OnBeforePrint, "TbwkNotifyEvent");
        return b.build();
    }();
    return info;
}

TbwkBand::TbwkBand(bw::Component* AOwner) : TbwkReportComponent(AOwner) {}

TbwkBand::~TbwkBand() = default;

// The static_cast holds only because SetChild is the only place that stores into child_, and it
// takes a TbwkChild.
TbwkChild* TbwkBand::Child() const {
    return static_cast<TbwkChild*>(child_.get());
}

// An example with A→B→C: C.SetChild(A) walks A, B, C, meets this and throws, and child_ stays as
// it was. A null child skips the walk and clears the link, and SetChild(this) throws at once. The
// step limit ends the walk when the chain loops without ever reaching this band.
void TbwkBand::SetChild(TbwkChild* child) {
    // Following the chain from the new child must never come back here.
    int steps = 0;
    for (TbwkBand* at = child; at; at = at->Child()) {
        if (at == this || ++steps > 100000)
            throw Exception(QStringLiteral("Circular child reference is not allowed"));
    }
    child_ = child;
}

namespace {

// round(value ÷ cell) × cell, halves to even.
double snapped(double value, double cell) {
    // With a cell of 10, a value of 25 gives 2.5, which rounds to 2, so 20; a value of 35 gives
    // 3.5, which rounds to 4, so 40.
    return double(bw::numbers::roundHalfEven(value / cell)) * cell;
}

} // namespace

// A band that has no parent yet is not treated as on a dot-matrix page, so values set before it is
// placed on a page are kept unsnapped.
bool TbwkBand::onDotMatrixPage() const {
    return Parent() && Parent()->classInfo()->HasFlag(kClassDotMatrixPage);
}

// Left snaps to the character width, while Top and Height snap to the character height; Width has
// no override and is never snapped here.
void TbwkBand::SetLeft(double value) {
    TbwkReportComponent::SetLeft(onDotMatrixPage() ? snapped(value, bw::numbers::bw1CharX) : value);
}

void TbwkBand::SetTop(double value) {
    TbwkReportComponent::SetTop(onDotMatrixPage() ? snapped(value, bw::numbers::bw1CharY) : value);
}

void TbwkBand::SetHeight(double value) {
    TbwkReportComponent::SetHeight(onDotMatrixPage() ? snapped(value, bw::numbers::bw1CharY)
                                                     : value);
}

// The loop keeps the last listed index whose class this band inherits from, so TbwkMasterData
// gives 6. A class that matches none of the names gives 0, the same number as the title.
int TbwkBand::BandNumber() const {
    static const char* const order[] = {
        "TbwkReportTitle",   "TbwkReportSummary", "TbwkPageHeader", "TbwkPageFooter",
        "TbwkHeader",        "TbwkFooter",        "TbwkMasterData", "TbwkDetailData",
        "TbwkSubdetailData", "TbwkDataBand4",     "TbwkDataBand5",  "TbwkDataBand6",
        "TbwkGroupHeader",   "TbwkGroupFooter",   "TbwkChild",      "TbwkColumnHeader",
        "TbwkColumnFooter",  "TbwkOverlay"};
    int number = 0;
    for (int i = 0; i < int(std::size(order)); ++i) {
        if (classInfo()->InheritsFrom(QString::fromLatin1(order[i])))
            number = i;
    }
    return number;
}

// Column headers, column footers, data, group and child bands are absent from this list, so they
// follow the page's column layout.
bool TbwkBand::SpansWholePage() const {
    return ClassCast<const TbwkNullBand>(this) || ClassCast<const TbwkReportSummary>(this) ||
           ClassCast<const TbwkPageHeader>(this) || ClassCast<const TbwkPageFooter>(this) ||
           ClassCast<const TbwkReportTitle>(this);
}

// The description text is looked up in the resource strings under its key.
QString TbwkBand::GetDescription() const {
    return Resources().Get(QStringLiteral("obBand"));
}

// The box is offset plus position times scale: with Left 10, scaleX 2 and offsetX 5 its left edge
// lies at 25. A pen width of 0 is Qt's cosmetic one-pixel pen, and save/restore hand the caller's
// pen and brush back unchanged.
void TbwkBand::Draw(bw::platform::Canvas& target, double scaleX, double scaleY, double offsetX,
                    double offsetY) {
    // A mark of the designer's workspace, drawn on its painter only (never in a PDF).
    if (!target.hasPainter())
        return;
    QPainter& canvas = target.painter();
    const QRectF box(offsetX + Left() * scaleX, offsetY + Top() * scaleY, Width() * scaleX,
                     Height() * scaleY);
    canvas.save();
    canvas.setPen(QPen(QColor(Qt::gray), 0, Qt::DotLine));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(box);
    canvas.restore();
}

// ---- TbwkDataBand

const ClassInfo& TbwkDataBand::staticClassInfo() {
    using D = TbwkDataBand;
    // TbwkBand's table publishes none of the shared flags, so each class lists its own,
    // interleaved with its other properties. The six data-band classes inherit all of these.
    static const ClassInfo info = [] {
        ClassBuilder<D> b("TbwkDataBand", &TbwkBand::staticClassInfo());
        flag(b, "AllowSplit", &TbwkBand::AllowSplit);
        child(b);
        b.integer("Columns", &D::Columns, &D::Columns).defaultValue(0);
        b.floating("ColumnWidth", &D::ColumnWidth, &D::ColumnWidth);
        b.floating("ColumnGap", &D::ColumnGap, &D::ColumnGap);
        // DataSet and DataSetName both go through dataSet_, one by object and the other by name.
        b.reference<TbwkDataSet>("DataSet", &D::DataSet, &D::SetDataSet, "TbwkDataSet");
        b.string("DataSetName", &D::DataSetName, &D::SetDataSetName);
        b.boolean("FooterAfterEach", &D::FooterAfterEach, &D::FooterAfterEach).defaultValue(0);
        flag(b, "KeepChild", &TbwkBand::KeepChild);
        b.boolean("KeepFooter", &D::KeepFooter, &D::KeepFooter).defaultValue(0);
        b.boolean("KeepHeader", &D::KeepHeader, &D::KeepHeader).defaultValue(0);
        flag(b, "KeepTogether", &TbwkBand::KeepTogether);
        b.string("OutlineText", &TbwkBand::OutlineText, &TbwkBand::OutlineText);
        flag(b, "PrintChildIfInvisible", &TbwkBand::PrintChildIfInvisible);
        b.boolean("PrintIfDetailEmpty", &D::PrintIfDetailEmpty, &D::PrintIfDetailEmpty)
            .defaultValue(0);
        // RowCount is written through SetRowCount, so a loaded value is clamped and copied into
        // the counting source.
        b.integer("RowCount", &D::RowCount, &D::SetRowCount);
        flag(b, "StartNewPage", &TbwkBand::StartNewPage);
        flag(b, "Stretched", &TbwkBand::Stretched);
        b.string("OnMasterDetail", &D::OnMasterDetail, &D::OnMasterDetail, "TbwkNotifyEvent");
        return b.build();
    }();
    return info;
}

// rowCount_ is declared before virtualDataSet_, so it is already initialised to 0 when the
// counting source receives it: a new band counts no rows.
TbwkDataBand::TbwkDataBand(bw::Component* AOwner)
    : TbwkBand(AOwner), virtualDataSet_(std::make_unique<TbwkUserDataSet>()) {
    virtualDataSet_->RangeEnd = reCount;
    virtualDataSet_->RangeEndCount = rowCount_;
}

TbwkDataBand::~TbwkDataBand() = default;

// A count of -3 is stored as 0. The counting source is updated in the same call, so it always ends
// at the current RowCount.
void TbwkDataBand::SetRowCount(int count) {
    rowCount_ = std::max(count, 0);
    virtualDataSet_->RangeEndCount = rowCount_;
}

TbwkDataSet* TbwkDataBand::DataSet() const {
    return dataSet_.get();
}

void TbwkDataBand::SetDataSet(TbwkDataSet* source) {
    dataSet_.set(source);
}

QString TbwkDataBand::DataSetName() const {
    return dataSet_.name();
}

void TbwkDataBand::SetDataSetName(const QString& name) {
    dataSet_.setName(name);
}

// With Columns 3, ColumnWidth 50 and ColumnGap 10, column 2 puts Left at 60, and column 4 wraps to
// 1, putting Left at 0 and resetting RowBottom. With Columns 0 every column becomes 1. SetLeft is
// the band override, so a dot-matrix page snaps the result.
void TbwkDataBand::SetCurColumn(int column) {
    if (column > Columns)
        column = 1;
    if (column < 1)
        column = 1;
    curColumn_ = column;
    if (column == 1)
        RowBottom = 0; // a new row of columns

    SetLeft((column - 1) * (ColumnWidth + ColumnGap));
}

QString TbwkDataBand::GetDescription() const {
    return Resources().Get(QStringLiteral("obDataBand"));
}

// ---- the other band classes

namespace {

// Each data-band class gets its own table through its own template instantiation. The table adds
// no properties and registers the class as creatable.
template <class T> const ClassInfo& dataBandClass(const char* name) {
    static const ClassInfo info =
        ClassBuilder<T>(QString::fromLatin1(name), &TbwkDataBand::staticClassInfo())
            .template creatable<bw::Component>()
            .build();
    return info;
}

} // namespace

// The macro turns the class name into the name string, so the registered class name always equals
// the C++ one.
#define BW_DATA_BAND_INFO(Name)                                                                    \
    const ClassInfo& Name::staticClassInfo() {                                                     \
        return dataBandClass<Name>(#Name);                                                         \
    }
BW_DATA_BAND_INFO(TbwkMasterData)
BW_DATA_BAND_INFO(TbwkDetailData)
BW_DATA_BAND_INFO(TbwkSubdetailData)
BW_DATA_BAND_INFO(TbwkDataBand4)
BW_DATA_BAND_INFO(TbwkDataBand5)
BW_DATA_BAND_INFO(TbwkDataBand6)
#undef BW_DATA_BAND_INFO

const ClassInfo& TbwkHeader::staticClassInfo() {
    // Headers publish ReprintOnNewPage, but not KeepTogether or OutlineText.
    static const ClassInfo info = [] {
        ClassBuilder<TbwkHeader> b("TbwkHeader", &TbwkBand::staticClassInfo());
        b.creatable<bw::Component>();
        allowSplitChildKeep(b);
        flag(b, "PrintChildIfInvisible", &TbwkBand::PrintChildIfInvisible);
        flag(b, "ReprintOnNewPage", &TbwkBand::ReprintOnNewPage);
        flag(b, "StartNewPage", &TbwkBand::StartNewPage);
        flag(b, "Stretched", &TbwkBand::Stretched);
        return b.build();
    }();
    return info;
}

// Footers get the shared trio plus PrintChildIfInvisible and Stretched, with no StartNewPage.
const ClassInfo& TbwkFooter::staticClassInfo() {
    static const ClassInfo info = [] {
        ClassBuilder<TbwkFooter> b("TbwkFooter", &TbwkBand::staticClassInfo());
        b.creatable<bw::Component>();
        allowSplitChildKeep(b);
        flag(b, "PrintChildIfInvisible", &TbwkBand::PrintChildIfInvisible);
        flag(b, "Stretched", &TbwkBand::Stretched);
        return b.build();
    }();
    return info;
}

// Group headers carry the grouping Condition and the drill-down switches. DrillName is published
// last, out of alphabetical order.
const ClassInfo& TbwkGroupHeader::staticClassInfo() {
    using G = TbwkGroupHeader;
    static const ClassInfo info = [] {
        ClassBuilder<G> b("TbwkGroupHeader", &TbwkBand::staticClassInfo());
        b.creatable<bw::Component>();
        flag(b, "AllowSplit", &TbwkBand::AllowSplit);
        child(b);
        b.string("Condition", &G::Condition, &G::Condition);
        b.boolean("DrillDown", &G::DrillDown, &G::DrillDown).defaultValue(0);
        b.boolean("ExpandDrillDown", &G::ExpandDrillDown, &G::ExpandDrillDown).defaultValue(0);
        flag(b, "KeepChild", &TbwkBand::KeepChild);
        flag(b, "KeepTogether", &TbwkBand::KeepTogether);
        flag(b, "ReprintOnNewPage", &TbwkBand::ReprintOnNewPage);
        b.string("OutlineText", &TbwkBand::OutlineText, &TbwkBand::OutlineText);
        flag(b, "PrintChildIfInvisible", &TbwkBand::PrintChildIfInvisible);
        b.boolean("ResetPageNumbers", &G::ResetPageNumbers, &G::ResetPageNumbers).defaultValue(0);
        b.boolean("ShowFooterIfDrillDown", &G::ShowFooterIfDrillDown, &G::ShowFooterIfDrillDown)
            .defaultValue(0);
        b.boolean("ShowChildIfDrillDown", &G::ShowChildIfDrillDown, &G::ShowChildIfDrillDown)
            .defaultValue(0);
        flag(b, "StartNewPage", &TbwkBand::StartNewPage);
        flag(b, "Stretched", &TbwkBand::Stretched);
        b.string("DrillName", &G::DrillName, &G::DrillName);
        return b.build();
    }();
    return info;
}

// HideIfSingleDataRecord sits in alphabetical place among the shared flags.
const ClassInfo& TbwkGroupFooter::staticClassInfo() {
    static const ClassInfo info = [] {
        ClassBuilder<TbwkGroupFooter> b("TbwkGroupFooter", &TbwkBand::staticClassInfo());
        b.creatable<bw::Component>();
        flag(b, "AllowSplit", &TbwkBand::AllowSplit);
        child(b);
        b.boolean("HideIfSingleDataRecord", &TbwkGroupFooter::HideIfSingleDataRecord,
                  &TbwkGroupFooter::HideIfSingleDataRecord)
            .defaultValue(0);
        flag(b, "KeepChild", &TbwkBand::KeepChild);
        flag(b, "PrintChildIfInvisible", &TbwkBand::PrintChildIfInvisible);
        flag(b, "Stretched", &TbwkBand::Stretched);
        return b.build();
    }();
    return info;
}

// PrintOnFirstPage declares 1 as its default, matching the member's initial true.
const ClassInfo& TbwkPageHeader::staticClassInfo() {
    static const ClassInfo info = [] {
        ClassBuilder<TbwkPageHeader> b("TbwkPageHeader", &TbwkBand::staticClassInfo());
        b.creatable<bw::Component>();
        child(b);
        flag(b, "PrintChildIfInvisible", &TbwkBand::PrintChildIfInvisible);
        b.boolean("PrintOnFirstPage", &TbwkPageHeader::PrintOnFirstPage,
                  &TbwkPageHeader::PrintOnFirstPage)
            .defaultValue(1);
        flag(b, "Stretched", &TbwkBand::Stretched);
        return b.build();
    }();
    return info;
}

// Page footers publish none of the shared flags and no Child, only the two page switches, both
// defaulting to 1.
const ClassInfo& TbwkPageFooter::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkPageFooter>("TbwkPageFooter", &TbwkBand::staticClassInfo())
            .creatable<bw::Component>()
            .boolean("PrintOnFirstPage", &TbwkPageFooter::PrintOnFirstPage,
                     &TbwkPageFooter::PrintOnFirstPage)
            .defaultValue(1)
            .boolean("PrintOnLastPage", &TbwkPageFooter::PrintOnLastPage,
                     &TbwkPageFooter::PrintOnLastPage)
            .defaultValue(1)
            .build();
    return info;
}

namespace {

// Title, summary and child bands share one set of flags.
template <class T> const ClassInfo& splittingBandClass(const char* name) {
    // The lambda captures name, but the static runs only once per T, so each class keeps the name
    // passed on its first call. Each of the three callers passes its own name.
    static const ClassInfo info = [name] {
        ClassBuilder<T> b(QString::fromLatin1(name), &TbwkBand::staticClassInfo());
        b.template creatable<bw::Component>();
        allowSplitChildKeep(b);
        flag(b, "PrintChildIfInvisible", &TbwkBand::PrintChildIfInvisible);
        flag(b, "StartNewPage", &TbwkBand::StartNewPage);
        flag(b, "Stretched", &TbwkBand::Stretched);
        return b.build();
    }();
    return info;
}

// These classes publish only what TbwkBand's table has.
template <class T> const ClassInfo& plainBandClass(const char* name) {
    static const ClassInfo info =
        ClassBuilder<T>(QString::fromLatin1(name), &TbwkBand::staticClassInfo())
            .template creatable<bw::Component>()
            .build();
    return info;
}

} // namespace

const ClassInfo& TbwkReportTitle::staticClassInfo() {
    return splittingBandClass<TbwkReportTitle>("TbwkReportTitle");
}
const ClassInfo& TbwkReportSummary::staticClassInfo() {
    return splittingBandClass<TbwkReportSummary>("TbwkReportSummary");
}
const ClassInfo& TbwkChild::staticClassInfo() {
    return splittingBandClass<TbwkChild>("TbwkChild");
}

// Column headers publish just Child and Stretched.
const ClassInfo& TbwkColumnHeader::staticClassInfo() {
    static const ClassInfo info = [] {
        ClassBuilder<TbwkColumnHeader> b("TbwkColumnHeader", &TbwkBand::staticClassInfo());
        b.creatable<bw::Component>();
        child(b);
        flag(b, "Stretched", &TbwkBand::Stretched);
        return b.build();
    }();
    return info;
}

const ClassInfo& TbwkColumnFooter::staticClassInfo() {
    return plainBandClass<TbwkColumnFooter>("TbwkColumnFooter");
}
const ClassInfo& TbwkNullBand::staticClassInfo() {
    return plainBandClass<TbwkNullBand>("TbwkNullBand");
}

// PrintOnTop defaults to 0, matching the member's initial false.
const ClassInfo& TbwkOverlay::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkOverlay>("TbwkOverlay", &TbwkBand::staticClassInfo())
            .creatable<bw::Component>()
            .boolean("PrintOnTop", &TbwkOverlay::PrintOnTop, &TbwkOverlay::PrintOnTop)
            .defaultValue(0)
            .build();
    return info;
}

// Calling this builds every listed table. TbwkBand and TbwkDataBand themselves are left out; only
// the classes that register as creatable appear.
QList<const ClassInfo*> BandClasses() {
    return {&TbwkChild::staticClassInfo(),         &TbwkColumnFooter::staticClassInfo(),
            &TbwkColumnHeader::staticClassInfo(),  &TbwkMasterData::staticClassInfo(),
            &TbwkDetailData::staticClassInfo(),    &TbwkSubdetailData::staticClassInfo(),
            &TbwkDataBand4::staticClassInfo(),     &TbwkDataBand5::staticClassInfo(),
            &TbwkDataBand6::staticClassInfo(),     &TbwkFooter::staticClassInfo(),
            &TbwkGroupFooter::staticClassInfo(),   &TbwkGroupHeader::staticClassInfo(),
            &TbwkHeader::staticClassInfo(),        &TbwkOverlay::staticClassInfo(),
            &TbwkPageFooter::staticClassInfo(),    &TbwkPageHeader::staticClassInfo(),
            &TbwkReportSummary::staticClassInfo(), &TbwkReportTitle::staticClassInfo(),
            &TbwkNullBand::staticClassInfo()};
}

// The reference may be null or of another class; either way r is null and DrillName is compared
// with an empty string. The DrillName attribute is appended after the base class's diff bytes.
QByteArray TbwkGroupHeader::GetDiff(const TbwkComponent* reference) {
    const auto* r = dynamic_cast<const TbwkGroupHeader*>(reference);
    TbwkDiffList diff(reference != nullptr);
    diff.Text("DrillName", DrillName, r ? r->DrillName : QString());
    return TbwkBand::GetDiff(reference) + diff.Attributes();
}

} // namespace bw::report
