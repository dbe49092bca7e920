// ctConv and ctFormat: numbers, dates and Booleans to text and back, and the format functions.

#include "script/builtins/TktBuiltInSupport.h"
#include "script/builtins/TktFormatting.h"

#include "core/Numbers.h"

namespace bw::script::builtins {
namespace {

// Date arguments arrive as day counts in a floating-point value. The whole part and the fraction
// of a day go unchanged to the date and time formatters.
double dateArg(const TktCallArguments& call, size_t i) {
    return arg(call, i).toDouble();
}

// The year comes from the host's clock rather than straight from the system, so parsing follows
// whatever clock the host supplies.
int currentYear(const HostPtr& host) {
    return host->clock().date().year();
}

} // namespace

void registerConversionFunctions(TktScript& script, const HostPtr& host) {
    const QString category = QStringLiteral("ctConv");
    script.registerFunction(
        "function IntToStr(i: Integer): String",
        [](TktCallArguments& call) {
            // The argument is read as 64 bits so that an Int64 value keeps all its digits; for
            // example, 5000000000 becomes the text "5000000000".
            return ScriptValue(QByteArray::number(qlonglong(arg(call, 0).toInt64())));
        },
        category);
    script.registerFunction(
        "function FloatToStr(e: Extended): String",
        [](TktCallArguments& call) {
            return textResult(numbers::formatFloat(arg(call, 0).toDouble()));
        },
        category);
    script.registerFunction(
        "function DateToStr(e: Extended): String",
        [](TktCallArguments& call) { return textResult(dateToStr(dateArg(call, 0))); }, category);
    script.registerFunction(
        "function TimeToStr(e: Extended): String",
        [](TktCallArguments& call) { return textResult(timeToStr(dateArg(call, 0))); }, category);
    script.registerFunction(
        "function DateTimeToStr(e: Extended): String",
        [](TktCallArguments& call) { return textResult(dateTimeToStr(dateArg(call, 0))); },
        category);
    script.registerFunction(
        "function BoolToStr(B: Boolean): string;",
        [](TktCallArguments& call) {
            // True gives "-1" and false gives "0". StrToBool below returns these same texts.
            return ScriptValue(QByteArray(arg(call, 0).toBool() ? "-1" : "0"));
        },
        category);
    script.registerFunction(
        "function VarToStr(v: Variant): String",
        [](TktCallArguments& call) {
            const ScriptValue& v = arg(call, 0);
            // Null and Empty both give an empty string, so only values with content go through the
            // byte-string conversion.
            if (v.isNull() || v.isEmpty())
                return ScriptValue(QByteArray());
            return ScriptValue(v.toByteString());
        },
        category);
    script.registerFunction(
        "function StrToInt(s: String): Integer",
        [](TktCallArguments& call) { return ScriptValue(numbers::strToInt(textArg(call, 0))); },
        category);
    script.registerFunction(
        "function StrToInt64(s: String): Integer",
        [](TktCallArguments& call) {
            // The parsed value stays a 64-bit ScriptValue even though the declaration says
            // Integer, so numbers beyond the 32-bit range come through whole.
            return ScriptValue(int64_t(numbers::strToInt64(textArg(call, 0))));
        },
        category);
    script.registerFunction(
        "function StrToFloat(s: String): Extended",
        [](TktCallArguments& call) { return ScriptValue(numbers::strToFloat(textArg(call, 0))); },
        category);
    script.registerFunction(
        "function StrToDate(s: String): Extended",
        [host](TktCallArguments& call) {
            const QString text = textArg(call, 0);
            // The parser signals failure with an empty optional. That becomes a ConvertError
            // quoting the rejected text, so a bad date stops the script instead of yielding a
            // value.
            const auto d = parseDate(text, currentYear(host));
            if (!d)
                throw ConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
            return ScriptValue::date(*d);
        },
        category);
    script.registerFunction(
        "function StrToTime(s: String): Extended",
        [](TktCallArguments& call) {
            const QString text = textArg(call, 0);
            // Parsing a time needs no year, so this lambda captures no host, unlike StrToDate and
            // StrToDateTime.
            const auto t = parseTime(text);
            if (!t)
                throw ConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
            return ScriptValue::date(*t);
        },
        category);
    script.registerFunction(
        "function StrToDateTime(s: String): Extended",
        [host](TktCallArguments& call) {
            const QString text = textArg(call, 0);
            const auto d = parseDateTime(text, currentYear(host));
            if (!d)
                throw ConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
            // The combined result uses the same day-count form that DateTimeToStr accepts, so the
            // two functions round-trip through one representation.
            return ScriptValue::date(*d);
        },
        category);
    // The Boolean comes back as the text BoolToStr gives, which reads as true or false again.
    script.registerFunction(
        "function StrToBool(const S: string): Boolean;",
        [](TktCallArguments& call) {
            return ScriptValue(QByteArray(arg(call, 0).toBool() ? "-1" : "0"));
        },
        category);
}

void registerFormatFunctions(TktScript& script, const HostPtr&) {
    const QString category = QStringLiteral("ctFormat");
    script.registerFunction(
        "function Format(Fmt: String; Args: array): String",
        [](TktCallArguments& call) {
            // The format string stays in bytes, and the second argument is passed as the whole
            // script value, so format walks the argument array itself.
            return ScriptValue(format(arg(call, 0).toByteString(), arg(call, 1)));
        },
        category);
    script.registerFunction(
        "function FormatFloat(Fmt: String; Value: Extended): String",
        [](TktCallArguments& call) {
            // FormatFloat, FormatDateTime and FormatMaskText take their text as wide strings and
            // return it through textResult. Format above works on byte strings.
            return textResult(formatFloat(textArg(call, 0), arg(call, 1).toDouble()));
        },
        category);
    script.registerFunction(
        "function FormatDateTime(Fmt: String; DateTime: TDateTime): String",
        [](TktCallArguments& call) {
            return textResult(formatDateTime(textArg(call, 0), arg(call, 1).toDouble()));
        },
        category);
    script.registerFunction(
        "function FormatMaskText(EditMask: string; Value: string): string",
        [](TktCallArguments& call) {
            return textResult(formatMaskText(textArg(call, 0), textArg(call, 1)));
        },
        category);
}

} // namespace bw::script::builtins
