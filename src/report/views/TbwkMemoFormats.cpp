/*
 * Registers the published properties of the format and highlight classes, and turns script values
 * into text for a text object. SetFromSuffix resets a format and rebuilds it from an expression's
 * suffix. FormatValue then dispatches on Kind: numbers go through a picture or printf-style
 * helper, and afterwards the one-character separators replace the locale's. Any bw::Exception
 * raised while formatting falls back to the value's plain text. A TbwkHighlight keeps its own font
 * object for its whole life; Assign copies into that font rather than replacing it.
 */
#include "report/views/TbwkMemoFormats.h"

#include "core/Error.h"
#include "core/TextCodec.h"
#include "script/builtins/TktFormatting.h"

#include <cmath>

namespace bw::report {

using namespace bw::script::builtins;

const ClassInfo& TbwkFormat::staticClassInfo() {
    using F = TbwkFormat;
    // Built once on the first call and shared afterwards; Kind's published default of fkText
    // matches the member initializer.
    static const ClassInfo info =
        ClassBuilder<F>("TbwkFormat", &Persistent::staticClassInfo())
            .creatable()
            .string("DecimalSeparator", &F::DecimalSeparator, &F::DecimalSeparator)
            .string("FormatStr", &F::FormatStr, &F::FormatStr)
            .enumeration("Kind", "TbwkFormatKind",
                         {"fkText", "fkNumeric", "fkDateTime", "fkBoolean"}, &F::Kind, &F::Kind)
            .defaultValue(fkText)
            .string("ThousandSeparator", &F::ThousandSeparator, &F::ThousandSeparator)
            .build();
    return info;
}

void TbwkFormat::Assign(const TbwkFormat& other) {
    DecimalSeparator = other.DecimalSeparator;
    FormatStr = other.FormatStr;
    Kind = other.Kind;
    ThousandSeparator = other.ThousandSeparator;
}

void TbwkFormat::SetFromSuffix(const QString& suffix) {
    TbwkFormat& format = *this;
    // Every field is reset first, so nothing from a previous format survives; an empty suffix
    // leaves a plain text format.
    format.Kind = fkText;
    format.DecimalSeparator.clear();
    format.ThousandSeparator.clear();
    format.FormatStr.clear();
    if (suffix.isEmpty())
        return;
    // Only the first character picks the kind, and letter case is ignored: "n%2.2f" is numeric
    // with FormatStr "%2.2f".
    const QChar kind = suffix.at(0).toUpper();
    format.FormatStr = suffix.mid(1);
    if (kind == u'B') {
        format.Kind = fkBoolean;
    } else if (kind == u'D' || kind == u'T') {
        format.Kind = fkDateTime;
    } else if (kind == u'N') {
        format.Kind = fkNumeric;
        // The scan runs from the end, so the rightmost separator sets DecimalSeparator: for
        // "N#.##0,00" it is ",", and FormatStr becomes "#.##0.00".
        for (qsizetype i = format.FormatStr.size() - 1; i >= 0; --i) {
            const QChar c = format.FormatStr.at(i);
            if (c == u',' || c == u'-' || c == u'.') {
                if (format.DecimalSeparator.isEmpty())
                    format.DecimalSeparator = c;
                format.FormatStr[i] = u'.';
            }
        }
    }
}

QString TbwkFormat::FormatValue(const ScriptValue& value) const {
    if (value.isNull() || value.isEmpty())
        return QString();
    try {
        // The locale supplies the separators that the one-character DecimalSeparator and
        // ThousandSeparator replace after formatting.
        const TktLocale& locale = fixedLocale();
        switch (Kind) {
        case fkText:
            // A time of day (a date value without a day, such as the report's Time) shows as
            // the time alone, as the platform's variant text of it does: "2:06:03", not
            // "1899/12/30 2:06:03".
            if (value.kind() == ValueKind::Date && std::trunc(value.toDouble()) == 0 &&
                value.toDouble() != 0)
                return timeToStr(value.toDouble());
            return value.toWideString();
        case fkNumeric: {
            QString text;
            // A '#' selects a picture format. Otherwise a 'd' or 'u' selects printf-style with the
            // value as a 64-bit integer, and anything else selects printf-style with a double.
            // Both printf paths encode the format and decode the result with codec 936.
            if (FormatStr.contains(u'#'))
                text = formatFloat(FormatStr, value.toDouble());
            else if (FormatStr.contains(u'd') || FormatStr.contains(u'u'))
                text = codec::decode936(
                    format(codec::encode936(FormatStr), ScriptValue(value.toInt64())));
            else
                text = codec::decode936(
                    format(codec::encode936(FormatStr), ScriptValue(value.toDouble())));
            // Only the last occurrence of the locale's decimal separator is swapped: with a locale
            // "." and DecimalSeparator ",", "1234.50" becomes "1234,50".
            if (DecimalSeparator.size() == 1 && DecimalSeparator.at(0) != locale.decimalSeparator) {
                const qsizetype at = text.lastIndexOf(locale.decimalSeparator);
                if (at >= 0)
                    text[at] = DecimalSeparator.at(0);
            }
            // Unlike the decimal separator, every occurrence of the locale's thousand separator is
            // replaced.
            if (ThousandSeparator.size() == 1 &&
                ThousandSeparator.at(0) != locale.thousandSeparator)
                text.replace(locale.thousandSeparator, ThousandSeparator.at(0));
            return text;
        }
        case fkDateTime:
            return formatDateTime(FormatStr, value.toDouble());
        case fkBoolean: {
            // The text is split at the first comma: "No,Yes" gives "No" for false and "Yes" for
            // true, and "a,b,c" gives "b,c" for true. Without a comma the whole string is the
            // false text and true gives empty text.
            const qsizetype comma = FormatStr.indexOf(u',');
            const QString no = comma < 0 ? FormatStr : FormatStr.left(comma);
            const QString yes = comma < 0 ? QString() : FormatStr.mid(comma + 1);
            return value.toBool() ? yes : no;
        }
        }
    } catch (const bw::Exception&) {
    }
    // This is reached after a caught exception, and also when Kind holds none of the four
    // enumerators.
    return value.toWideString();
}

const ClassInfo& TbwkHighlight::staticClassInfo() {
    using H = TbwkHighlight;
    // Active is the result of the last evaluation: never stored in templates, but readable, so
    // a prepared page's difference list can restore it.
    static const ClassInfo info = ClassBuilder<H>("TbwkHighlight", &Persistent::staticClassInfo())
                                      .creatable()
                                      .boolean("Active", &H::Active, &H::Active)
                                      .notStored()
                                      .integer("Color", &H::Color, &H::Color, "TColor")
                                      .defaultValue(0x1FFFFFFF)
                                      .string("Condition", &H::Condition, &H::Condition)
                                      .subObject("Font", &H::Font, &TbwkFont::staticClassInfo())
                                      .build();
    return info;
}

TbwkHighlight::TbwkHighlight() {
    font_->SetSize(10);
    font_->SetColor(255); // red
}

void TbwkHighlight::Assign(const TbwkHighlight& other) {
    Active = other.Active;
    Color = other.Color;
    Condition = other.Condition;
    // The font is copied into this object's own font, so a pointer already returned by Font()
    // stays valid.
    font_->Assign(*other.font_);
}

} // namespace bw::report
