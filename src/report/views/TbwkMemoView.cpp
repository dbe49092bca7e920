/*
 * Implements the report's text objects: the published properties of the two memo classes, and the
 * per-record cycle of filling, measuring, splitting and drawing text. GetData fills Memo either
 * from a bound data field or by expanding delimited expressions in the typed text through
 * EvaluateAndFormat. It then publishes Value, evaluates the highlight, suppresses repeats and
 * hands any overflow to a FlowTo memo. BeforePrint saves the typed text and AfterPrint puts it
 * back, so each record expands the original tags again. Measuring, splitting and drawing all share
 * one TbwkDrawText under its mutex, reconfigured by setUpLayout on every use. GetDiff writes a
 * prepared copy's attributes that differ from its reference.
 */
#include "report/views/TbwkMemoView.h"

#include "core/ClassCast.h"
#include "core/Numbers.h"
#include "platform/Canvas.h"
#include "report/model/DiffList.h"
#include "report/model/ReportClassFlags.h"
#include "report/model/ReportConstants.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkReport.h"
#include "report/model/TbwkVariables.h"
#include "report/persist/Resources.h"
#include "report/persist/WideStrings.h"
#include "report/persist/XMLEscape.h"
#include "report/views/DeviceGeometry.h"
#include "report/views/ExpressionText.h"
#include "script/TktVariables.h"

#include <QMutexLocker>
#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>

namespace bw::report {

namespace {

// Published by both memo classes, in their template order.
template <class T> void publishCommon(ClassBuilder<T>& b) {
    using M = TbwkCustomMemoView;
    b.boolean("AutoWidth", &M::AutoWidth, &M::AutoWidth).defaultValue(0);
    TbwkView::PublishFill(b);
    b.floating("CharSpacing", &M::CharSpacing, &M::CharSpacing);
    // DisplayFormat is published through a getter lambda returning the memo's own format object.
    b.subObject(
        "DisplayFormat", [](const M& m) -> const TbwkFormat& { return m.DisplayFormat(); },
        &TbwkFormat::staticClassInfo());
    TbwkComponent::PublishFont(b);
    TbwkView::PublishFrame(b);
    // GapX is stored only when it differs from 2, and GapY only when it differs from 1.
    b.floating("GapX", &M::GapX, &M::GapX).storedWhen([](const M& m) { return m.GapX != 2; });
    b.floating("GapY", &M::GapY, &M::GapY).storedWhen([](const M& m) { return m.GapY != 1; });
    b.enumeration("HAlign", "TbwkHAlign", {"haLeft", "haRight", "haCenter", "haBlock"}, &M::HAlign,
                  &M::HAlign)
        .defaultValue(haLeft);
    b.boolean("HideZeros", &M::HideZeros, &M::HideZeros).defaultValue(0);
    // The text travels as the element's own text in templates; published for the designer.
    b.stringList("Memo", &M::Memo, &M::Memo, true).notStored();
    // A highlight is stored only when its condition has non-blank text, so an unused highlight
    // adds nothing to a template.
    b.subObject(
         "Highlight", [](const M& m) -> const TbwkHighlight& { return m.Highlight(); },
         &TbwkHighlight::staticClassInfo())
        .storedWhen([](const M& m) { return !m.Highlight().Condition.trimmed().isEmpty(); });
}

// Every line, the last included, is followed by "\r\n": {"a","b"} gives "a\r\nb\r\n", and an empty
// list gives empty text. Callers that need the typed text use TextWithoutFinalBreak on this
// result.
QString joinedText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// Whether the text of lines (joined with line breaks) can hold opening, found without joining
// them: most memos hold plain text, and are asked for each record.
bool mayHold(const QStringList& lines, const QString& opening) {
    if (opening.contains(u'\r') || opening.contains(u'\n'))
        return true; // a delimiter over a line break: only the joined text tells
    for (const QString& line : lines)
        if (line.contains(opening))
            return true;
    return false;
}

// Strings, null, empty and array values never count as zero, not even "0". Any other value is zero
// when it converts to 0.0, and a failed conversion counts as non-zero.
bool isZero(const ScriptValue& value) {
    if (value.isString() || value.isNull() || value.isEmpty() || value.isArray())
        return false;
    try {
        return value.toDouble() == 0;
    } catch (const bw::Exception&) {
        return false;
    }
}

// Replaces the first occurrence of a tag (letter case ignored).
void replaceFirst(QString& text, QLatin1StringView tag, const QString& value) {
    // Only the first match is replaced; when there is none, the text is left as it is.
    const qsizetype at = text.indexOf(tag, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, tag.size(), value);
}

} // namespace

// A single layout object serves every memo. Each user in this file locks TbwkDrawText::Mutex()
// first, because setUpLayout and the geometry calls overwrite its state for each memo.
TbwkDrawText& SharedTextLayout() {
    static TbwkDrawText layout;
    return layout;
}

// ---- classes -----------------------------------------------------------------------------

const ClassInfo& TbwkCustomMemoView::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkCustomMemoView>("TbwkCustomMemoView", &TbwkStretcheable::staticClassInfo())
            .creatable<bw::Component>()
            .addFlags(kClassTextObject)
            .build();
    return info;
}

const ClassInfo& TbwkMemoView::staticClassInfo() {
    using M = TbwkCustomMemoView;
    // The builder runs inside a lambda that is invoked immediately and only once. Its calls keep
    // the template order, with publishCommon's group placed between AllowHTMLTags and Clipped.
    static const ClassInfo info = [] {
        ClassBuilder<TbwkMemoView> b("TbwkMemoView", &TbwkCustomMemoView::staticClassInfo());
        b.creatable<bw::Component>();
        b.boolean("AllowExpressions", &M::AllowExpressions, &M::AllowExpressions).defaultValue(1);
        b.boolean("AllowHTMLTags", &M::AllowHTMLTags, &M::AllowHTMLTags).defaultValue(0);
        publishCommon(b);
        b.boolean("Clipped", &M::Clipped, &M::Clipped).defaultValue(1);
        TbwkView::PublishCursor(b);
        TbwkView::PublishData(b);
        b.reference<TbwkCustomMemoView>("FlowTo", &M::FlowTo, &M::SetFlowTo, "TbwkCustomMemoView");
        // The delimiters are stored only when they differ from "[,]".
        b.string("ExpressionDelimiters", &M::ExpressionDelimiters, &M::ExpressionDelimiters)
            .storedWhen([](const M& m) { return m.ExpressionDelimiters != "[,]"; });
        b.boolean("FirstParaBreak", &M::FirstParaBreak, &M::FirstParaBreak).defaultValue(0);
        b.boolean("LastParaBreak", &M::LastParaBreak, &M::LastParaBreak).defaultValue(0);
        b.floating("LineSpacing", &M::LineSpacing, &M::LineSpacing).storedWhen([](const M& m) {
            return m.LineSpacing != 2;
        });
        b.floating("ParagraphGap", &M::ParagraphGap, &M::ParagraphGap);
        TbwkComponent::PublishParentFont(b);
        b.integer("Rotation", &M::Rotation, &M::SetRotation).defaultValue(0);
        b.boolean("RTLReading", &M::RTLReading, &M::RTLReading).defaultValue(0);
        TbwkStretcheable::PublishStretchMode(b);
        b.string("Style", &M::Style, &M::Style);
        b.boolean("SuppressRepeated", &M::SuppressRepeated, &M::SuppressRepeated).defaultValue(0);
        TbwkView::PublishTag(b);
        b.boolean("Underlines", &M::Underlines, &M::Underlines).defaultValue(0);
        TbwkView::PublishURL(b);
        b.boolean("UseDefaultCharset", &M::UseDefaultCharset, &M::UseDefaultCharset)
            .defaultValue(0);
        b.enumeration("VAlign", "TbwkVAlign", {"vaTop", "vaBottom", "vaCenter"}, &M::VAlign,
                      &M::VAlign)
            .defaultValue(vaTop);
        b.boolean("WordBreak", &M::WordBreak, &M::WordBreak).defaultValue(0);
        b.boolean("WordWrap", &M::WordWrap, &M::WordWrap).defaultValue(1);
        b.boolean("Wysiwyg", &M::Wysiwyg, &M::Wysiwyg).defaultValue(1);
        return b.build();
    }();
    return info;
}

const ClassInfo& TbwkSysMemoView::staticClassInfo() {
    using M = TbwkCustomMemoView;
    // The system text publishes only a subset: no expression, HTML, clipping, data, flow, cursor,
    // tag, URL, underline or layout-gap properties.
    static const ClassInfo info = [] {
        ClassBuilder<TbwkSysMemoView> b("TbwkSysMemoView", &TbwkCustomMemoView::staticClassInfo());
        b.creatable<bw::Component>();
        publishCommon(b);
        TbwkComponent::PublishParentFont(b);
        b.integer("Rotation", &M::Rotation, &M::SetRotation).defaultValue(0);
        b.boolean("RTLReading", &M::RTLReading, &M::RTLReading).defaultValue(0);
        TbwkStretcheable::PublishStretchMode(b);
        b.string("Style", &M::Style, &M::Style);
        b.boolean("SuppressRepeated", &M::SuppressRepeated, &M::SuppressRepeated).defaultValue(0);
        b.enumeration("VAlign", "TbwkVAlign", {"vaTop", "vaBottom", "vaCenter"}, &M::VAlign,
                      &M::VAlign)
            .defaultValue(vaTop);
        b.boolean("WordWrap", &M::WordWrap, &M::WordWrap).defaultValue(1);
        return b.build();
    }();
    return info;
}

TbwkCustomMemoView::TbwkCustomMemoView(bw::Component* AOwner) : TbwkStretcheable(AOwner) {
    SetBehaviourFlags(BehaviourFlags() & ~csoDefaultDiff);
}

QString TbwkMemoView::GetDescription() const {
    return Resources().Get(QStringLiteral("obText"));
}

QString TbwkSysMemoView::GetDescription() const {
    return Resources().Get(QStringLiteral("obSysText"));
}

TbwkCustomMemoView* TbwkCustomMemoView::FlowTo() const {
    return static_cast<TbwkCustomMemoView*>(flowTo_.get());
}

void TbwkCustomMemoView::SetFlowTo(TbwkCustomMemoView* target) {
    flowTo_ = target == this ? nullptr : target; // a memo cannot flow into itself
}

QString TbwkCustomMemoView::ObjectText() const {
    return joinedText(Memo);
}

void TbwkCustomMemoView::SetObjectText(const QString& text) {
    Memo = SplitTextLines(text);
}

void TbwkCustomMemoView::ApplyStyle(const QString& name) {
    // The style name is recorded even when there is no report or no style by that name; in those
    // cases colour, font and frame stay as they are.
    Style = name;
    auto* report = ClassCast<TbwkReport>(Report());
    if (!report)
        return;
    if (const TbwkStyleItem* style = report->Styles().Find(name)) {
        Color = style->Color;
        SetFont(*style->Font());
        Frame().Assign(style->Frame());
    }
}

// ---- prepared pages ----------------------------------------------------------------------

QByteArray TbwkCustomMemoView::GetDiff(const TbwkComponent* reference) {
    const QByteArray view = TbwkStretcheable::GetDiff(reference);
    const auto* r = ClassCast<const TbwkCustomMemoView>(reference);
    Q_ASSERT(r || !reference); // a copy is compared with the object it was copied from
    // Without a reference every attribute is written, whatever it is compared with.
    const TbwkCustomMemoView& was = r ? *r : *this;
    TbwkDiffList diff(r != nullptr);
    diff.Boolean("AutoWidth", AutoWidth, was.AutoWidth);
    diff.Number("CharSpacing", CharSpacing, was.CharSpacing);
    diff.Number("GapX", GapX, was.GapX);
    diff.Number("GapY", GapY, was.GapY);
    diff.Integer("HAlign", HAlign, was.HAlign);
    diff.Boolean("Highlight.Active", highlight_.Active, was.highlight_.Active);
    diff.Number("LineSpacing", LineSpacing, was.LineSpacing);
    diff.Boolean("UseDefaultCharset", UseDefaultCharset, was.UseDefaultCharset);
    // As templates store the text (the serializer's Text), so u reads back the same way. Most
    // memos print the same text record after record: it is encoded again only when it changed.
    if (diffText_.isNull() || Memo != diffTextLines_) {
        diffTextLines_ = Memo;
        diffText_ = StrToXML(TextWithoutFinalBreak(ObjectText()).toUtf8());
    }
    diff.Add("u", diffText_);
    diff.Number("ParagraphGap", ParagraphGap, was.ParagraphGap);
    diff.Integer("Rotation", rotation_, was.rotation_);
    diff.Boolean("RTLReading", RTLReading, was.RTLReading);
    diff.Boolean("Underlines", Underlines, was.Underlines);
    diff.Integer("VAlign", VAlign, was.VAlign);
    diff.Boolean("WordWrap", WordWrap, was.WordWrap);
    const TbwkFormat& format = displayFormat_;
    diff.Integer("DisplayFormat.Kind", format.Kind, was.displayFormat_.Kind);
    diff.Text("DisplayFormat.DecimalSeparator", format.DecimalSeparator,
              was.displayFormat_.DecimalSeparator);
    diff.Text("DisplayFormat.ThousandSeparator", format.ThousandSeparator,
              was.displayFormat_.ThousandSeparator);
    diff.Text("DisplayFormat.FormatStr", format.FormatStr, was.displayFormat_.FormatStr);
    // The paragraph flags are written only when set, never compared with the reference.
    if (FirstParaBreak)
        diff.Add("FirstParaBreak", "1");
    if (LastParaBreak)
        diff.Add("LastParaBreak", "1");
    // Each call moves the flags on: this part's last-paragraph break becomes the next part's
    // first, and the last flag is cleared. A second call for the same part would therefore see
    // shifted flags.
    FirstParaBreak = LastParaBreak;
    LastParaBreak = false;
    // The view's own attributes come first, followed by the memo's.
    return view + diff.Attributes();
}

// ---- data --------------------------------------------------------------------------------

void TbwkCustomMemoView::BeforePrint() {
    TbwkStretcheable::BeforePrint();
    // The typed text is saved only for unbound memos, because GetData overwrites Memo with
    // expanded text.
    if (!BoundToField())
        savedMemo_ = Memo;
}

void TbwkCustomMemoView::AfterPrint() {
    // The typed text is restored before the base class's AfterPrint runs.
    if (!BoundToField())
        Memo = savedMemo_;
    TbwkStretcheable::AfterPrint();
}

int TbwkCustomMemoView::TextCharset() const {
    // This charset decodes blob fields in GetData; UseDefaultCharset forces 1.
    return UseDefaultCharset ? 1 : Font()->Charset();
}

QString TbwkCustomMemoView::EvaluateAndFormat(const QString& text) {
    TbwkFormat format;
    // Work is done on a copy, so a suffix changes the format of this one expression only.
    format.Assign(displayFormat_);
    QString expression = text;
    if (const qsizetype at = text.indexOf(QLatin1String(" #")); at >= 0) {
        const QString suffix = text.mid(at + 2);
        // A suffix holding ')' belongs to the expression. "Sum(x) #N%2.2f" splits into "Sum(x)"
        // and "N%2.2f", but in "F(a #b)" the text after " #" is "b)", so the whole text stays the
        // expression.
        if (!suffix.contains(u')')) {
            expression = text.left(at);
            format.SetFromSuffix(suffix);
        }
    }
    const QString name = expression.trimmed();
    // The two print-time fields are not evaluated; they stay as tags, and PrintedLines fills them
    // in when the page count and copy are known.
    if (name.compare(QLatin1String("TOTALPAGES#"), Qt::CaseInsensitive) == 0)
        Value = ScriptValue(QStringLiteral("[TotalPages#]"));
    else if (name.compare(QLatin1String("COPYNAME#"), Qt::CaseInsensitive) == 0)
        Value = ScriptValue(QStringLiteral("[CopyName#]"));
    else if (auto* report = ClassCast<TbwkReport>(Report()))
        Value = report->Calc(expression);
    else
        Value = ScriptValue(expression);
    // HideZeros tests the value before formatting, so a zero formatted as "0.00" still disappears.
    if (HideZeros && isZero(Value))
        return QString();
    return format.FormatValue(Value);
}

void TbwkCustomMemoView::GetData() {
    TbwkStretcheable::GetData();
    auto* report = ClassCast<TbwkReport>(Report());
    // Expressions and conditions see this memo as Self.
    if (report)
        if (bw::script::TktCustomVariable* self = report->CalcContext().SelfVariable())
            self->writeValue(ScriptValue::objectHandle(Handle()));
    if (BoundToField()) {
        TbwkDataSet* source = DataSet();
        // Blob fields are decoded straight into lines with TextCharset and leave Value unchanged.
        // Other fields set Value and show either the display format's text or, for the text kind,
        // the dataset's own display text.
        if (source->IsBlobField(DataField)) {
            QStringList lines;
            source->AssignBlobTo(DataField, lines, TextCharset());
            Memo = lines;
        } else {
            Value = source->GetValue(DataField);
            QString text = displayFormat_.Kind != fkText ? displayFormat_.FormatValue(Value)
                                                         : source->FieldDisplayText(DataField);
            if (HideZeros && isZero(Value))
                text.clear();
            Memo = SplitTextLines(text);
        }
    } else if (AllowExpressions) {
        // The joined text is built only when the opening delimiter can occur. Otherwise it stays
        // empty, the test below fails, and Memo keeps the typed lines.
        const auto [opening, closing] = SplitExpressionDelimiters(ExpressionDelimiters);
        const QString text = !opening.isEmpty() && mayHold(Memo, opening)
                                 ? TextWithoutFinalBreak(ObjectText())
                                 : QString();
        if (!opening.isEmpty() && text.contains(opening))
            Memo = SplitTextLines(
                ExpandDelimited(text, opening, closing,
                                [this](const QString& inner) { return EvaluateAndFormat(inner); }));
    }
    // For an expression memo, Value holds the last expression evaluated; a memo whose text held
    // none leaves Value unchanged.
    if (report)
        if (bw::script::TktCustomVariable* value = report->CalcContext().ValueVariable())
            value->writeValue(Value);
    // Active is cleared on every record, so without a condition or a report the memo is never
    // highlighted. The condition runs after Self is written, so it can refer to it.
    highlight_.Active = false;
    if (report && !highlight_.Condition.trimmed().isEmpty())
        highlight_.Active = report->Calc(highlight_.Condition).toBool();
    // Only a repeat of the text before it is blanked, and a blank does not update LastMemoValue:
    // the texts "A", "A", "B" print as "A", an empty memo, then "B".
    if (SuppressRepeated) {
        const QString text = ObjectText();
        if (LastMemoValue && *LastMemoValue == text)
            Memo.clear();
        else
            LastMemoValue = text;
    }
    if (TbwkCustomMemoView* target = FlowTo()) {
        // This memo keeps what fits; the rest goes on in the target, as typed.
        StartParts();
        // The single NextPart call cuts Memo down to what fits this memo's box and leaves the rest
        // in the pending lines.
        NextPart();
        target->SetObjectText(RemainingText());
        target->AllowExpressions = false;
    }
}

// ---- measuring and splitting -------------------------------------------------------------

void TbwkCustomMemoView::setUpLayout(TbwkDrawText& layout) const {
    // While the highlight is active, its font replaces the memo's own font for measuring and
    // drawing alike.
    layout.UseFont(highlight_.Active ? *highlight_.Font() : *Font());
    // A font that is not installed is told once per report; the pinned CJK face stands in.
    if (!layout.MissingFace().isEmpty())
        if (auto* report = ClassCast<TbwkReport>(Report()))
            report->AddError(QStringLiteral("The font \"%1\" is not installed; the text is "
                                            "drawn with a font that is")
                                 .arg(layout.MissingFace()));
    // The options and gaps are set on every use, so nothing carries over from the memo that used
    // the shared layout last. Callers still set the geometry and the text afterwards.
    layout.UseOptions(WordWrap, AllowHTMLTags, rotation_, Wysiwyg, Clipped, WordBreak, RTLReading);
    layout.UseGaps(LineSpacing, CharSpacing, ParagraphGap);
}

namespace {

// What a text needs around it in one direction: both gaps, the parts of the frame's two sides
// there that reach inside the bounds, and a drop shadow.
double extraAround(const TbwkFrame& frame, double gap, int firstSide, int secondSide) {
    // For example, a gap of 2 with no frame and no shadow gives 4. The shadow width is added once
    // per direction.
    double extra = 2 * gap;
    if (frame.Typ & firstSide)
        extra += (frame.Width() - 1) / 2;
    if (frame.Typ & secondSide)
        extra += frame.Width() / 2;
    if (frame.DropShadow)
        extra += frame.ShadowWidth;
    return extra;
}

} // namespace

double TbwkCustomMemoView::verticalExtra() const {
    return extraAround(Frame(), GapY, ftTop, ftBottom);
}

double TbwkCustomMemoView::horizontalExtra() const {
    return extraAround(Frame(), GapX, ftLeft, ftRight);
}

namespace {

// The text rectangle inside a device box: the frame's sides and the gaps taken off.
QRect textAreaOf(const TbwkDeviceBox& box, const TbwkFrame& frame, double scaleX, double scaleY,
                 double gapX, double gapY) {
    const double w = frame.Width();
    const int gx = ToDevicePixel(scaleX * gapX), gy = ToDevicePixel(scaleY * gapY);
    // Left and top take (w-1)/2 and right and bottom take w/2 of the scaled frame width, each
    // rounded to device pixels. Sides that are not in Typ take nothing.
    const int l = frame.Typ & ftLeft ? ToDevicePixel((scaleX * w - 1) / 2) : 0;
    const int t = frame.Typ & ftTop ? ToDevicePixel((scaleY * w - 1) / 2) : 0;
    const int r = frame.Typ & ftRight ? ToDevicePixel(scaleX * w / 2) : 0;
    const int b = frame.Typ & ftBottom ? ToDevicePixel(scaleY * w / 2) : 0;
    // Both corners are inclusive, as QRect's two-point constructor takes them.
    return QRect(QPoint(box.left + l + gx, box.top + t + gy),
                 QPoint(box.right - r - gx + 1 - 1, box.bottom - b - gy + 1 - 1));
}

QRectF unitRect(const QRect& area) {
    // Width and height come from the inclusive QRect, so QRect (0,0)-(9,9) becomes
    // QRectF(0,0,10,10).
    return QRectF(area.left(), area.top(), area.width(), area.height());
}

} // namespace

QStringList TbwkCustomMemoView::PrintedLines() const {
    // The print-time fields end in "#]"; a line with a break is split as the text would be.
    const bool fieldsOrBreaks = std::any_of(Memo.cbegin(), Memo.cend(), [](const QString& line) {
        return line.contains(QLatin1StringView("#]")) || HasLineBreak(line);
    });
    // Without expressions, or without a print-time tag or embedded break, Memo is returned as it
    // is.
    if (!AllowExpressions || !fieldsOrBreaks)
        return Memo;
    QString text = joinedText(Memo);
    // Only the first occurrence of each tag is filled, and letter case is ignored.
    replaceFirst(text, QLatin1StringView("[TOTALPAGES#]"), QString::number(TotalPages));
    if (text.contains(QLatin1StringView("[COPYNAME#]"), Qt::CaseInsensitive)) {
        const QVariant copyName = GlobalVariables().Variable(QStringLiteral("CopyName"));
        replaceFirst(text, QLatin1StringView("[COPYNAME#]"),
                     copyName.isValid() ? copyName.toString() + QString::number(CopyNo)
                                        : QString());
    }
    // The text is split again, so a line holding a break becomes several lines.
    return SplitTextLines(text);
}

TbwkCustomMemoView::LaidOutText TbwkCustomMemoView::LayOutText() const {
    QMutexLocker lock(&TbwkDrawText::Mutex());
    TbwkDrawText& layout = SharedTextLayout();
    setUpLayout(layout);
    // The layout works in unit scale with no offset, from the object's own box.
    const QRectF bounds = unitRect(textAreaOf(DeviceBoxAt(1, 1, 0, 0), Frame(), 1, 1, GapX, GapY));
    layout.UseGeometry(bounds, bounds.toRect(), 1, 1, 1);
    layout.LoadText(PrintedLines());
    // The results are copied out while the lock is held, since the next user may overwrite the
    // shared layout.
    return {layout.WrappedLines(), bounds, layout.LinePitch()};
}

double TbwkCustomMemoView::CalcHeight() {
    QMutexLocker lock(&TbwkDrawText::Mutex());
    TbwkDrawText& layout = SharedTextLayout();
    setUpLayout(layout);
    // With AutoWidth the box is 10000 units wide, so the text is measured at the width it will
    // grow to rather than wrapped to the current one.
    const QRectF bounds =
        AutoWidth ? QRectF(0, 0, 10000, 10000)
                  : unitRect(textAreaOf(DeviceBoxAt(1, 1, 0, 0), Frame(), 1, 1, GapX, GapY));
    layout.UseGeometry(bounds, bounds.toRect(), 1, 1, 1);
    layout.MeasureText(Memo);
    // The height counts the gaps, frame and shadow, and is rounded half to even: 42.5 becomes 42.
    return double(bw::numbers::roundHalfEven(layout.TextHeight() + verticalExtra()));
}

double TbwkCustomMemoView::CalcWidth() {
    QMutexLocker lock(&TbwkDrawText::Mutex());
    TbwkDrawText& layout = SharedTextLayout();
    setUpLayout(layout);
    const QRectF bounds(0, 0, 10000, 10000);
    layout.UseGeometry(bounds, bounds.toRect(), 1, 1, 1);
    layout.LoadText(Memo);
    // The width is the unwrapped text width plus the extras, and unlike CalcHeight it is not
    // rounded.
    return layout.TextWidth() + horizontalExtra();
}

void TbwkCustomMemoView::StartParts() {
    // Shares the lines unless one holds a break (a script may add such a line): then the text
    // is split as it would be stored.
    const bool plain = std::none_of(Memo.cbegin(), Memo.cend(),
                                    [](const QString& line) { return HasLineBreak(line); });
    pendingLines_ = plain ? Memo : SplitTextLines(ObjectText());
    // Each StartParts begins splitting from the first line and clears both paragraph flags.
    pendingLine_ = 0;
    FirstParaBreak = false;
    LastParaBreak = false;
}

QString TbwkCustomMemoView::RemainingText() const {
    // This is empty once NextPart has used every line, because the pending list is then cleared.
    return joinedText(pendingLines_.mid(pendingLine_));
}

double TbwkCustomMemoView::NextPart() {
    QMutexLocker lock(&TbwkDrawText::Mutex());
    // Color is restored when this scope ends, whatever it held meanwhile.
    const QScopedValueRollback keepColor(Color);
    TbwkDrawText& layout = SharedTextLayout();
    setUpLayout(layout);
    const QRectF bounds = unitRect(textAreaOf(DeviceBoxAt(1, 1, 0, 0), Frame(), 1, 1, GapX, GapY));
    layout.UseGeometry(bounds, bounds.toRect(), 1, 1, 1);
    // end is the index one past the last pending line that the layout took in.
    const qsizetype end = layout.LoadFittingText(pendingLines_, pendingLine_);
    const TbwkDrawText::Overflow rest = layout.TakeOverflow();
    // What did not fit is the tail of the lines laid out (its first line cut, and opened with
    // the tags that keep its style): it takes their place at the end of that range.
    const QStringList restLines = SplitTextLines(rest.text);
    Q_ASSERT(restLines.size() <= end - pendingLine_);
    pendingLine_ = end - restLines.size();
    std::copy(restLines.begin(), restLines.end(), pendingLines_.begin() + pendingLine_);
    // With every line used, the list is cleared so RemainingText gives empty text.
    if (pendingLine_ == pendingLines_.size()) {
        pendingLines_.clear();
        pendingLine_ = 0;
    }
    // Memo now holds only this part's text.
    Memo = SplitTextLines(layout.FittingText());
    LastParaBreak = rest.lastParaBreak;
    // When nothing was laid out, the whole height is reported; otherwise the height left unused
    // below the fitting text is.
    if (layout.WrappedLines().isEmpty())
        return Height();
    return layout.SpareHeight();
}

// ---- drawing -----------------------------------------------------------------------------

void TbwkCustomMemoView::PrepareDraw(bw::platform::Canvas& canvas, double scaleX, double scaleY,
                                     double offsetX, double offsetY) {
    TbwkStretcheable::PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    // textArea_ uses the box_ that the base class has just computed for this scale and offset.
    textArea_ = textAreaOf(box_, Frame(), scaleX, scaleY, GapX, GapY);
}

void TbwkCustomMemoView::Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY,
                              double offsetX, double offsetY) {
    const bool designing = HasState(csDesigning);
    QStringList lines = designing ? Memo : PrintedLines();
    if (designing && BoundToField())
        lines = {QStringLiteral("[%1.\"%2\"]").arg(DataSetName(), DataField)};

    QMutexLocker lock(&TbwkDrawText::Mutex());
    // The highlight's fill colour lasts only for this draw, because Color is restored when the
    // scope ends.
    const QScopedValueRollback keepColor(Color);
    if (highlight_.Active)
        Color = highlight_.Color;
    TbwkDrawText& layout = SharedTextLayout();
    setUpLayout(layout);
    if (!designing && AutoWidth) {
        const QRectF wide(0, 0, 10000, 10000);
        layout.UseGeometry(wide, wide.toRect(), 1, 1, 1);
        layout.LoadText(lines);
        const double oldWidth = Width();
        const double newWidth = layout.TextWidth() + horizontalExtra();
        SetWidth(newWidth);
        // The resize keeps the right edge for haRight and the centre for haCenter. With Left 10,
        // an old width of 100 and a new width of 60, haRight gives Left 50 and haCenter gives Left
        // 30.
        if (HAlign == haRight)
            SetLeft(Left() + oldWidth - newWidth);
        else if (HAlign == haCenter)
            SetLeft(Left() + (oldWidth - newWidth) / 2);
    }
    // PrepareDraw runs after any AutoWidth resize, so the device box and textArea_ use the new
    // width.
    PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    const QRectF bounds = unitRect(textAreaOf(DeviceBoxAt(1, 1, 0, 0), Frame(), 1, 1, GapX, GapY));
    // The layout gets the unit-scale bounds together with the device text area; printers scale by
    // PrintScale.
    layout.UseGeometry(bounds, textArea_, canvas.isPrinter() ? PrintScale : 1, scaleX, scaleY);
    if (Clipped && rotation_ == 0)
        layout.LoadVisibleText(lines, VAlign);
    else
        layout.LoadText(lines);
    // The flags set while splitting let the layout treat this part's first and last lines as
    // paragraph edges.
    layout.MarkParagraphEnds(FirstParaBreak, LastParaBreak);

    // Background, frame and underlines are painted before Render, so the text lies on top of them.
    PaintBackground();
    PaintFrame();
    if (Underlines && rotation_ == 0 && !layout.WrappedLines().isEmpty())
        drawUnderlines(layout.LinePitch() * scaleY, scaleY);
    layout.Render(canvas, HAlign, VAlign);
}

void TbwkCustomMemoView::drawUnderlines(double step, double scaleY) {
    // A pitch of nothing or less never gets down the box.
    if (!(step > 0))
        return;
    bw::platform::Canvas& canvas = *canvas_;
    const int width = DevFrameWidth();
    canvas.setPen(ReportColor(Frame().Color()), width);
    // Only the rules that can show are drawn, however far the memo runs past the page: from
    // the first one at the top of the visible area (less the pen's half) to its bottom.
    const QRect visible = canvas.visibleBounds();
    // The first rule lies one pitch below the box top, moved by (GapY - LineSpacing + 1) scaled to
    // the device.
    const double first = box_.top + step + (GapY - LineSpacing + 1) * scaleY;
    const double top = visible.top() - width;
    // Rules stop at the box bottom or just past the visible area, whichever comes first.
    const double bottom = std::min<double>(box_.bottom, visible.bottom() + 1.0 + width);
    if (step < 1) {
        // Rules closer than a pixel rule every row.
        for (int row = ToDevicePixel(std::max(first, top)); row < bottom; ++row)
            canvas.line(box_.left, row, box_.right, row);
        return;
    }
    // The start index skips the rules above the visible top: with first 100, step 20 and top 155
    // it is floor(2.75) = 2, the rule at 140.
    for (double n = std::max(0.0, std::floor((top - first) / step));; ++n) {
        const double y = first + n * step;
        if (!(y < bottom))
            break;
        canvas.line(box_.left, ToDevicePixel(y), box_.right, ToDevicePixel(y));
    }
}

} // namespace bw::report
