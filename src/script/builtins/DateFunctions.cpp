// ctDate: building and splitting dates and times, the clock, and calendar questions.

#include "script/builtins/TktBuiltInSupport.h"
#include "script/builtins/TktFormatting.h"

#include "core/VariantConversion.h"

namespace bw::script::builtins {
namespace {

// The by-reference results of DecodeDate and DecodeTime.
void writeResults(TktCallArguments& call, std::initializer_list<int> values) {
    // Index 0 holds the TDateTime argument, so the results need values.size() + 1 slots; for
    // example, 4 for Year, Month and Day. Taking the max keeps any slots the caller already had.
    call.values.resize(std::max(call.values.size(), values.size() + 1));
    size_t i = 1;
    for (int v : values)
        call.values[i++] = ScriptValue(int32_t(v));
}

// A Word argument as an int, out-of-range values kept so that the encoders refuse them.
int wordArg(const TktCallArguments& call, size_t i) {
    // The clamp bounds the conversion to int while keeping out-of-range inputs outside 0..65535.
    // For example, -5 becomes -1 and 2^40 becomes 1000000.
    return int(std::clamp<int64_t>(arg(call, i).toInt64(), -1, 1000000));
}

} // namespace

void registerDateFunctions(TktScript& script, const HostPtr& host) {
    const QString category = QStringLiteral("ctDate");
    script.registerFunction(
        "function EncodeDate(Year, Month, Day: Word): TDateTime",
        [](TktCallArguments& call) {
            return ScriptValue::date(
                encodeDate(wordArg(call, 0), wordArg(call, 1), wordArg(call, 2)));
        },
        category);
    script.registerFunction(
        "procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)",
        [](TktCallArguments& call) {
            // DecodeDate and DecodeTime both split the value with splitDate, and each keeps only
            // its own fields.
            const DateParts p = splitDate(arg(call, 0).toDouble());
            writeResults(call, {p.date.year(), p.date.month(), p.date.day()});
            // A procedure returns Null; its results travel only through the slots written above.
            return ScriptValue::null();
        },
        category);
    script.registerFunction(
        "function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime",
        [](TktCallArguments& call) {
            return ScriptValue::date(
                encodeTime(wordArg(call, 0), wordArg(call, 1), wordArg(call, 2), wordArg(call, 3)));
        },
        category);
    script.registerFunction(
        "procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)",
        [](TktCallArguments& call) {
            const DateParts p = splitDate(arg(call, 0).toDouble());
            writeResults(call, {p.hour, p.minute, p.second, p.msec});
            return ScriptValue::null();
        },
        category);
    script.registerFunction(
        "function Date: TDateTime",
        [host](TktCallArguments&) { return ScriptValue::date(toDateDays(host->clock().date())); },
        category);
    script.registerFunction(
        "function Time: TDateTime",
        [host](TktCallArguments&) {
            // The result is the fraction of a day elapsed, with no whole-day part. At 12:00,
            // 43200000 ms / 86400000 gives 0.5.
            return ScriptValue::date(host->clock().time().msecsSinceStartOfDay() / 86400000.0);
        },
        category);
    script.registerFunction(
        "function Now: TDateTime",
        [host](TktCallArguments&) { return ScriptValue::date(toDateDays(host->clock())); },
        category);
    script.registerFunction(
        "function DayOfWeek(aDate: TDateTime): Integer",
        [](TktCallArguments& call) {
            // Qt numbers Monday 1 through Sunday 7. Taking % 7 + 1 turns that into Sunday 1
            // through Saturday 7: Sunday 7 → 0 → 1, and Monday 1 → 2.
            return ScriptValue(
                int32_t(splitDate(arg(call, 0).toDouble()).date.dayOfWeek() % 7 + 1));
        },
        category);
    script.registerFunction(
        "function IsLeapYear(Year: Word): Boolean",
        [](TktCallArguments& call) { return ScriptValue(isLeapYear(arg(call, 0).toInt())); },
        category);
    // A month outside 1..12 has no days.
    script.registerFunction(
        "function DaysInMonth(nYear, nMonth: Integer): Integer",
        [](TktCallArguments& call) {
            // Both arguments are read as plain integers, so a negative year or a month such as 13
            // reaches daysInMonth unchanged.
            return ScriptValue(int32_t(daysInMonth(arg(call, 0).toInt(), arg(call, 1).toInt())));
        },
        category);
}

} // namespace bw::script::builtins
