/*
 * Editors for report-specific property types convert stored values to and from inspector text, and
 * several draw a sample beside the value. Colour and font values are chosen through the platform's
 * dialogs, named integers and shortcuts through the platform's name tables, and paper sizes
 * through the current printer's list in TbwkPrinters. The length editors share one factor between
 * stored units and Designer().Units(): display multiplies by it and parsing divides by it.
 * Choosing a data source or a data field rebinds the text of every inspected memo view through
 * BindTextToField, so its Memo names that field.
 */
#include "designer/inspector/ReportPropertyEditors.h"

#include "core/Error.h"
#include "core/Numbers.h"
#include "core/PropertyRegistry.h"
#include "designer/DesignerContext.h"
#include "designer/dialogs/DialogValues.h"
#include "platform/Fonts.h"
#include "platform/PlatformNames.h"
#include "platform/SystemColors.h"
#include "platform/UiServices.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkDataSetItems.h"
#include "report/model/TbwkFont.h"
#include "report/model/TbwkReport.h"
#include "report/persist/Resources.h"
#include "report/printing/TbwkPrinters.h"
#include "report/views/TbwkMemoView.h"

#include <QFontDatabase>
#include <QPainter>
#include <cmath>

namespace bw::designer {

using namespace bw::numbers;

using namespace bw::report;

namespace {

QString resource(const char* name) {
    // Looks a resource text up by a Latin-1 name.
    return Resources().Get(QString::fromLatin1(name));
}

} // namespace

// ---- colours

bool TbwkColorEditor::Edit() {
    // The ordinal is treated as a colour code that the platform converts to a QColor and back
    // after the dialog.
    QColor color = platform::toQColor(uint32_t(OrdinalValue()));
    // Cancelling the colour dialog leaves the value as it was and returns false.
    if (!platform::ui().askColor(QString(), color))
        return false;
    SetOrdinalValue(int32_t(platform::fromQColor(color)));
    return true;
}

TbwkPropertyAttributes TbwkColorEditor::Attributes() const {
    return TbwkPropertyAttribute::ValueList | TbwkPropertyAttribute::MultiSelect |
           TbwkPropertyAttribute::OwnerDraw;
}

QString TbwkColorEditor::ValueText() const {
    return platform::ColorToText(int32_t(OrdinalValue()));
}

void TbwkColorEditor::ValueList() {
    MutableValues() = platform::ColorNames();
}

void TbwkColorEditor::SetValueText(const QString& text) {
    // Text the platform cannot read as a colour raises the integer error, and nothing is stored.
    const std::optional<int32_t> color = platform::TextToColor(text);
    if (!color)
        throw bw::Exception(invalidIntegerMessage(text));
    SetOrdinalValue(*color);
}

namespace {

// A swatch of a colour in a black outline at the left of a cell.
void drawSwatch(QPainter& painter, const QRect& cell, int32_t color) {
    // A square 4 pixels smaller than the cell height, inset 2 pixels, so a 20-pixel row gives a
    // 16x16 swatch.
    const int side = cell.height() - 4;
    const QRect swatch(cell.x() + 2, cell.y() + 2, side, side);
    painter.save();
    painter.setPen(Qt::black);
    // This one colour value is painted white instead of being converted.
    painter.setBrush(color == 0x1FFFFFFF ? QColor(Qt::white) : platform::toQColor(uint32_t(color)));
    // Shrinking by one pixel keeps the outline inside the side x side square.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace

void TbwkColorEditor::DrawListItem(QPainter& painter, const QRect& rect, const QString& entry) {
    painter.fillRect(rect, painter.background());
    // An entry the platform cannot read as a colour is drawn as colour 0.
    drawSwatch(painter, rect, platform::TextToColor(entry).value_or(0));
    painter.drawText(QRect(rect.x() + RowHeight() + 4, rect.y() + 1, rect.width(), rect.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, entry);
}

void TbwkColorEditor::DrawValue(QPainter& painter, const QRect& rect) {
    drawSwatch(painter, rect, int32_t(OrdinalValue()));
    // The swatch is drawn first, then the base class draws the value text.
    TbwkPropertyEditor::DrawValue(painter, rect);
}

// ---- fonts

bool TbwkFontEditor::Edit() {
    // The first object's font only seeds the dialog; the choice is later written to every object.
    auto* font = dynamic_cast<TbwkFont*>(ObjectValue());
    if (!font)
        return false;
    // The name and height give the starting font, and the stored point size then overrides its
    // size.
    QFont chosen = platform::fontFromHeight(font->Name(), font->Height());
    chosen.setPointSize(font->Size());
    chosen.setBold(font->Style() & TbwkFont::fsBold);
    chosen.setItalic(font->Style() & TbwkFont::fsItalic);
    chosen.setUnderline(font->Style() & TbwkFont::fsUnderline);
    chosen.setStrikeOut(font->Style() & TbwkFont::fsStrikeOut);
    if (!platform::ui().askFont(QString(), chosen))
        return false;
    // The style mask is rebuilt from the chosen font's four flags and replaces the whole stored
    // style.
    const int style = (chosen.bold() ? TbwkFont::fsBold : 0) |
                      (chosen.italic() ? TbwkFont::fsItalic : 0) |
                      (chosen.underline() ? TbwkFont::fsUnderline : 0) |
                      (chosen.strikeOut() ? TbwkFont::fsStrikeOut : 0);
    // Each inspected object's own font receives the chosen name, style and size; objects without a
    // TbwkFont value are skipped.
    for (int i = 0; i < ObjectCount(); ++i) {
        auto* target = dynamic_cast<TbwkFont*>(Property(i).Read(Object(i)).object());
        if (!target)
            continue;
        target->SetName(chosen.family());
        // Qt reports a point size of -1 for a font sized in pixels, so the size is written only
        // when it is positive.
        if (chosen.pointSize() > 0)
            target->SetSize(chosen.pointSize());
        target->SetStyle(style);
    }
    return true;
}

TbwkPropertyAttributes TbwkFontEditor::Attributes() const {
    return TbwkPropertyAttribute::Dialog | TbwkPropertyAttribute::MultiSelect |
           TbwkPropertyAttribute::SubProperties | TbwkPropertyAttribute::ReadOnly;
}

TbwkPropertyAttributes TbwkFontNameEditor::Attributes() const {
    return TbwkPropertyAttribute::ValueList | TbwkPropertyAttribute::SortList |
           TbwkPropertyAttribute::MultiSelect;
}

void TbwkFontNameEditor::ValueList() {
    // Families come from the Qt font database and are always sorted case-insensitively.
    MutableValues() = QFontDatabase::families();
    MutableValues().sort(Qt::CaseInsensitive);
}

// ---- named integers

TbwkNamedIntegerEditor::TbwkNamedIntegerEditor(DesignerContext& designer, Names names)
    : TbwkIntegerEditor(designer), names_(names) {}

TbwkPropertyAttributes TbwkNamedIntegerEditor::Attributes() const {
    // The attributes come from the Names bundle, so each factory decides about sorting and
    // multi-selection.
    return names_.attributes;
}

QString TbwkNamedIntegerEditor::ValueText() const {
    return names_.toText(int(OrdinalValue()));
}

void TbwkNamedIntegerEditor::ValueList() {
    // As with enumerations, the names are sorted only when the attributes carry SortList.
    MutableValues() = names_.all();
    if (Attributes() & TbwkPropertyAttribute::SortList)
        MutableValues().sort(Qt::CaseInsensitive);
}

void TbwkNamedIntegerEditor::SetValueText(const QString& text) {
    // The bundle's toValue converts the text; a failure raises the integer error.
    const std::optional<int> value = names_.toValue(text);
    if (!value)
        throw bw::Exception(invalidIntegerMessage(text));
    SetOrdinalValue(*value);
}

namespace {

template <class Names> TbwkPropertyEditorFactory namedIntegerEditor(Names names) {
    // The Names bundle is captured by value, so every editor the factory creates gets the same
    // functions and attributes.
    return [names](DesignerContext& designer) -> std::unique_ptr<TbwkPropertyEditor> {
        return std::make_unique<TbwkNamedIntegerEditor>(designer, names);
    };
}

const TbwkPropertyAttributes sortedList = TbwkPropertyAttribute::ValueList |
                                          TbwkPropertyAttribute::SortList |
                                          TbwkPropertyAttribute::MultiSelect;

} // namespace

TbwkPropertyEditorFactory CharsetEditor() {
    return namedIntegerEditor(TbwkNamedIntegerEditor::Names{
        platform::CharsetToText, platform::TextToCharset, platform::CharsetNames, sortedList});
}

TbwkPropertyEditorFactory CursorEditor() {
    return namedIntegerEditor(TbwkNamedIntegerEditor::Names{
        platform::CursorToText, platform::TextToCursor, platform::CursorNames, sortedList});
}

TbwkPropertyEditorFactory ModalResultEditor() {
    // Modal results leave out SortList, so they keep the list's own order.
    return namedIntegerEditor(TbwkNamedIntegerEditor::Names{
        platform::ModalResultToText, platform::TextToModalResult, platform::ModalResultNames,
        TbwkPropertyAttribute::ValueList | TbwkPropertyAttribute::MultiSelect});
}

// ---- shortcuts

TbwkPropertyAttributes TbwkShortcutEditor::Attributes() const {
    return TbwkPropertyAttribute::ValueList | TbwkPropertyAttribute::MultiSelect;
}

QString TbwkShortcutEditor::ValueText() const {
    const int shortcut = int(OrdinalValue());
    // Zero is the no-shortcut value and shows as the platform's no-shortcut text.
    return shortcut == 0 ? platform::NoShortcutText() : platform::ShortcutToText(shortcut);
}

void TbwkShortcutEditor::ValueList() {
    using namespace platform;
    QStringList& list = MutableValues();
    // The list runs: the no-shortcut entry, Ctrl with A to Z, Ctrl+Alt with A to Z, twelve
    // consecutive key codes under four modifier sets, then eight Insert, Delete and Backspace
    // combinations, which makes 1 + 26 + 26 + 48 + 8 = 109 entries.
    list = {NoShortcutText()};
    for (int ch = 'A'; ch <= 'Z'; ++ch)
        list.append(ShortcutToText(scCtrl | ch));
    for (int ch = 'A'; ch <= 'Z'; ++ch)
        list.append(ShortcutToText(scCtrl | scAlt | ch));
    for (const int modifiers : {0, int(scCtrl), int(scShift), int(scCtrl | scShift)})
        for (int f = 0; f < 12; ++f)
            list.append(ShortcutToText(modifiers | (0x70 + f)));
    const int ins = 0x2D, del = 0x2E, back = 0x08;
    for (const int shortcut : {ins, scShift | ins, scCtrl | ins, del, scShift | del, scCtrl | del,
                               scAlt | back, scShift | scAlt | back})
        list.append(ShortcutToText(shortcut));
}

void TbwkShortcutEditor::SetValueText(const QString& text) {
    const QString t = text.trimmed();
    // Blank text, or the no-shortcut text in any letter case, clears the value to 0.
    if (t.isEmpty() || t.compare(platform::NoShortcutText(), Qt::CaseInsensitive) == 0) {
        SetOrdinalValue(0);
        return;
    }
    const int shortcut = platform::TextToShortcut(t);
    // Text the platform cannot parse yields 0 and goes to InvalidValue.
    if (!shortcut)
        InvalidValue();
    SetOrdinalValue(shortcut);
}

// ---- positions and sizes

namespace {

bool isVertical(const QString& name) {
    // The match ignores letter case; only these six names use the vertical character size, and
    // only in Characters units.
    for (const char* vertical :
         {"Top", "Height", "AddHeight", "PaperHeight", "TopMargin", "BottomMargin"})
        if (name.compare(QLatin1String(vertical), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// The factor turns stored units into displayed ones, and SetValueText divides by it. A stored
// value equal to bw1in shows as 2.54 in Centimetres, 1 in Inches, and the stored number itself in
// Pixels.
double TbwkLocationEditor::UnitsPerStoredUnit() const {
    const bool vertical = isVertical(Property().Name);
    switch (Designer().Units()) {
    case TbwkDesignerUnits::Centimetres:
        return 2.54 / numbers::bw1in;
    case TbwkDesignerUnits::Inches:
        return 1 / numbers::bw1in;
    case TbwkDesignerUnits::Characters:
        return 1 / (vertical ? numbers::bw1CharY : numbers::bw1CharX);
    case TbwkDesignerUnits::Pixels:
        break;
    }
    return 1;
}

QString TbwkLocationEditor::ValueText() const {
    return DialogNumberText(FloatValue() * UnitsPerStoredUnit());
}

void TbwkLocationEditor::SetValueText(const QString& text) {
    // Beyond a few metres a position or size is a typing error that would only break the
    // layout (and the pixel arithmetic of the workspace).
    constexpr double kLimit = 1e6;
    // In Inches, typing 2 stores 2 * bw1in.
    const double stored = ReadDialogNumber(text) / UnitsPerStoredUnit();
    // A non-finite result, or one above 1e6 stored units in magnitude, raises the float error and
    // stores nothing.
    if (!std::isfinite(stored) || std::abs(stored) > kLimit)
        throw bw::Exception(invalidFloatMessage(text));
    SetFloatValue(stored);
}

double TbwkPaperDimensionEditor::UnitsPerStoredUnit() const {
    // The factors show that paper sizes are stored in millimetres: in Centimetres a stored 210
    // shows as 21, in Inches about 8.27, and in Pixels it is multiplied by bw1in / 25.4.
    const double pixelsPerMm = numbers::bw1in / 25.4;
    const bool vertical = isVertical(Property().Name);
    switch (Designer().Units()) {
    case TbwkDesignerUnits::Centimetres:
        return 0.1;
    case TbwkDesignerUnits::Inches:
        return 1 / 25.4;
    case TbwkDesignerUnits::Characters:
        return pixelsPerMm / (vertical ? numbers::bw1CharY : numbers::bw1CharX);
    case TbwkDesignerUnits::Pixels:
        break;
    }
    return pixelsPerMm;
}

// ---- paper and printers

TbwkPropertyAttributes TbwkPaperEditor::Attributes() const {
    return TbwkPropertyAttribute::ValueList;
}

QString TbwkPaperEditor::ValueText() const {
    // The names come from the current printer's paper list.
    const TbwkPrinterCodes& papers = TbwkPrinters::Instance().Printer().PaperSizes;
    int at = papers.IndexOf(int(OrdinalValue()));
    // An unknown code falls back to the name listed for code 256; when that is missing too, the
    // raw number is shown.
    if (at < 0)
        at = papers.IndexOf(256);
    return at < 0 ? QString::number(OrdinalValue()) : papers.Names().at(at);
}

void TbwkPaperEditor::ValueList() {
    MutableValues() = TbwkPrinters::Instance().Printer().PaperSizes.Names();
}

void TbwkPaperEditor::SetValueText(const QString& text) {
    const TbwkPrinterCodes& papers = TbwkPrinters::Instance().Printer().PaperSizes;
    // Only an exact listed name, after trimming, is accepted, and its code is then looked up by
    // that name.
    if (!papers.Names().contains(text.trimmed()))
        InvalidValue();
    SetOrdinalValue(papers.CodeOf(text.trimmed()));
}

TbwkPropertyAttributes TbwkPrinterEditor::Attributes() const {
    return TbwkPropertyAttribute::ValueList;
}

QString TbwkPrinterEditor::ValueText() const {
    const QString name = StringValue();
    // An empty printer name shows as the prDefault resource text.
    return name.isEmpty() ? resource("prDefault") : name;
}

void TbwkPrinterEditor::ValueList() {
    // The default entry comes first, ahead of the installed printers.
    MutableValues() = QStringList{resource("prDefault")} + TbwkPrinters::Instance().Printers();
}

void TbwkPrinterEditor::SetValueText(const QString& text) {
    // Picking the default text stores an empty name; any other text is stored as typed, untrimmed.
    SetStringValue(text == resource("prDefault") ? QString() : text);
}

// ---- data

TbwkPropertyAttributes TbwkDataSourceEditor::Attributes() const {
    return TbwkPropertyAttribute::ValueList | TbwkPropertyAttribute::MultiSelect;
}

namespace {

TbwkReport* reportOf(Persistent* object) {
    // Null for objects that are not components, for components without a report, and when the
    // report is not a TbwkReport.
    auto* component = dynamic_cast<TbwkComponent*>(object);
    return component ? dynamic_cast<TbwkReport*>(component->Report()) : nullptr;
}

} // namespace

QString TbwkDataSourceEditor::ValueText() const {
    const auto* source = dynamic_cast<const bw::Component*>(ObjectValue());
    // With no source, the prNotAssigned resource text is shown.
    return source ? DataSourceUserName(source) : resource("prNotAssigned");
}

void TbwkDataSourceEditor::ValueList() {
    QStringList& names = MutableValues();
    names.clear();
    // Data sets are listed by their user names, and the inspected object itself is left out.
    if (TbwkReport* report = reportOf(Object()))
        for (const auto& [name, source] : report->GetDataSetList())
            if (source != Object())
                names.append(name);
}

void TbwkDataSourceEditor::SetValueText(const QString& text) {
    const QString name = text.trimmed();
    TbwkComponent* chosen = nullptr;
    // Blank text or the prNotAssigned text clears the source.
    if (!name.isEmpty() && name != resource("prNotAssigned")) {
        TbwkReport* report = reportOf(Object());
        if (report)
            for (const auto& [userName, source] : report->GetDataSetList())
                if (source != Object() && Component::SameName(userName, name))
                    chosen = source;
        if (!chosen)
            InvalidValue();
    }
    // The source is set on all inspected objects, and then every memo view rebuilds its text from
    // source and field.
    SetObjectValue(chosen);
    for (int i = 0; i < ObjectCount(); ++i)
        BindTextToField(*Object(i));
}

TbwkPropertyAttributes TbwkDataFieldEditor::Attributes() const {
    return TbwkPropertyAttribute::ValueList | TbwkPropertyAttribute::MultiSelect;
}

void TbwkDataFieldEditor::ValueList() {
    QStringList& fields = MutableValues();
    fields.clear();
    // The fields come from the first object's DataSet property, and only when that property is a
    // reference.
    const PropertyInfo* source = Object()->classInfo()->FindProperty(u"DataSet");
    if (!source || source->Kind != PropertyKind::Reference)
        return;
    if (auto* dataSet = dynamic_cast<TbwkDataSet*>(source->Read(Object()).object())) {
        try {
            dataSet->GetFieldList(fields);
        } catch (const std::exception&) {
            fields.clear(); // a source that cannot tell its fields offers none
        }
    }
}

void TbwkDataFieldEditor::SetValueText(const QString& text) {
    // The field text is stored unchanged, and then every inspected memo view is rebound.
    SetStringValue(text);
    for (int i = 0; i < ObjectCount(); ++i)
        BindTextToField(*Object(i));
}

void BindTextToField(Persistent& object) {
    auto* memo = dynamic_cast<TbwkCustomMemoView*>(&object);
    // Binding needs a memo view with both a data set and a field name; otherwise the text is left
    // alone.
    if (!memo || !memo->DataSet() || memo->DataField.isEmpty())
        return;
    // Source user name Customers and field City give the single line [Customers."City"], which
    // replaces the whole memo.
    memo->Memo = {u'[' + DataSourceUserName(memo->DataSet()) + QStringLiteral(".\"") +
                  memo->DataField + QStringLiteral("\"]")};
}

// ---- samples

TbwkPropertyAttributes TbwkBrushStyleEditor::Attributes() const {
    return TbwkPropertyAttribute::ValueList | TbwkPropertyAttribute::MultiSelect |
           TbwkPropertyAttribute::OwnerDraw;
}

namespace {

Qt::BrushStyle qtBrushStyle(int style) {
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                            Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                            Qt::CrossPattern, Qt::DiagCrossPattern};
    // Ordinals 0 to 7 map by position; any other value draws solid.
    return style >= 0 && style < 8 ? styles[style] : Qt::SolidPattern;
}

void drawBrushSample(QPainter& painter, const QRect& cell, int style) {
    // A square sample placed and sized like the colour swatch.
    const QRect sample(cell.x() + 2, cell.y() + 2, cell.height() - 4, cell.height() - 4);
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(QBrush(Qt::black, qtBrushStyle(style)));
    painter.drawRect(sample.adjusted(0, 0, -1, -1));
    painter.restore();
}

// A 32-pixel line of a frame style in a white box.
void drawLineSample(QPainter& painter, const QRect& cell, int style) {
    const QRect box(cell.x() + 2, cell.y() + 1, 36, cell.height() - 2);
    painter.save();
    painter.fillRect(box, Qt::white);
    static const Qt::PenStyle pens[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                        Qt::DashDotLine, Qt::DashDotDotLine, Qt::SolidLine};
    // Styles outside 0 to 5 are clamped, so negative values draw solid and larger ones draw as
    // style 5.
    painter.setPen(QPen(Qt::black, 1, pens[std::clamp(style, 0, 5)]));
    const int y = box.center().y();
    if (style == 5) { // fsDouble
        painter.drawLine(box.x() + 2, y - 1, box.x() + 34, y - 1);
        painter.drawLine(box.x() + 2, y + 1, box.x() + 34, y + 1);
    } else {
        painter.drawLine(box.x() + 2, y, box.x() + 34, y);
    }
    painter.restore();
}

} // namespace

void TbwkBrushStyleEditor::DrawListItem(QPainter& painter, const QRect& rect,
                                        const QString& entry) {
    painter.fillRect(rect, painter.background());
    // The entry name is mapped back to its ordinal, and an unknown name draws as 0.
    drawBrushSample(painter, rect, int(Property().EnumValue(entry).value_or(0)));
    painter.drawText(QRect(rect.x() + RowHeight() + 4, rect.y() + 1, rect.width(), rect.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, entry);
}

void TbwkBrushStyleEditor::DrawValue(QPainter& painter, const QRect& rect) {
    drawBrushSample(painter, rect, int(OrdinalValue()));
    TbwkPropertyEditor::DrawValue(painter, rect);
}

TbwkPropertyAttributes TbwkFrameStyleEditor::Attributes() const {
    return TbwkPropertyAttribute::ValueList | TbwkPropertyAttribute::MultiSelect |
           TbwkPropertyAttribute::OwnerDraw;
}

int TbwkFrameStyleEditor::ExtraListWidth() const {
    // 36 more pixels make room for the line-sample box.
    return TbwkEnumEditor::ExtraListWidth() + 36;
}

void TbwkFrameStyleEditor::DrawListItem(QPainter& painter, const QRect& rect,
                                        const QString& entry) {
    painter.fillRect(rect, painter.background());
    drawLineSample(painter, rect, int(Property().EnumValue(entry).value_or(0)));
    // The text starts at 42: the 36-pixel box at x + 2, plus a 4-pixel gap.
    painter.drawText(QRect(rect.x() + 42, rect.y() + 1, rect.width(), rect.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, entry);
}

void TbwkFrameStyleEditor::DrawValue(QPainter& painter, const QRect& rect) {
    drawLineSample(painter, rect, int(OrdinalValue()));
    // The text is drawn here at the same 42-pixel offset, rather than by the base DrawValue, so it
    // clears the wider sample.
    painter.drawText(QRect(rect.x() + 42, rect.y(), rect.width(), rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ValueText());
}

// ---- styles

TbwkPropertyAttributes TbwkStyleNameEditor::Attributes() const {
    return TbwkPropertyAttribute::ValueList | TbwkPropertyAttribute::MultiSelect;
}

void TbwkStyleNameEditor::ValueList() {
    QStringList& names = MutableValues();
    names.clear();
    // Style names are listed in the report's order, unsorted, and the list stays empty when the
    // object has no TbwkReport.
    if (TbwkReport* report = reportOf(Object()))
        for (int i = 0; i < report->Styles().Count(); ++i)
            names.append(report->Styles().Items(i)->Name());
}

} // namespace bw::designer
