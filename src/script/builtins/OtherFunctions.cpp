// ctOther: counters, errors, dialogs, random numbers, validity checks, file names, variant
// arrays and kinds.

#include "script/builtins/TktBuiltInSupport.h"
#include "script/builtins/TktFormatting.h"

#include "core/Numbers.h"

#include <random>

namespace bw::script::builtins {
namespace {

void writeBack(TktCallArguments& call, size_t i, const ScriptValue& value) {
    // The list grows when the caller supplied fewer values than the slot needs, so a by-reference
    // result always has a slot to land in.
    if (call.values.size() <= i)
        call.values.resize(i + 1);
    call.values[i] = value;
}

// Variant arrays may hold at most this many elements (as declared arrays).
constexpr int64_t maxArrayElements = 16 * 1024 * 1024;

// Only the listed codes are accepted as element types. Any other code, after masking, makes
// VarArrayCreate fail.
bool isElementKind(int code) {
    switch (code) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 256:
        return true;
    default:
        return false;
    }
}

ScriptValue varArrayCreate(const ScriptValue& bounds, int typeCode) {
    // Bounds must be a one-dimensional array of low/high pairs. For example, [0, 9] gives one
    // dimension of ten elements, and [1, 3, 1, 4] gives a 3 × 4 array.
    if (!bounds.isArray() || bounds.dimensionCount() != 1)
        throw ValueOperationError(QStringLiteral("VarArrayCreate needs an array of bounds"));
    const ArrayBound b = bounds.bound(1);
    if (b.count() == 0 || b.count() % 2 != 0)
        throw ValueOperationError(
            QStringLiteral("VarArrayCreate needs a low and a high bound for each dimension"));
    // The mask strips the flag bits before the kind check. The same masked code then becomes the
    // elements' ValueKind.
    if (!isElementKind(typeCode & varTypeMask))
        throw ValueOperationError(
            QStringLiteral("Invalid variant array element type: %1").arg(typeCode));
    QList<ArrayBound> dims;
    int64_t total = 1;
    // The loop steps through the pairs. For bounds indexed 0..3, i takes 0 and 2, reading elements
    // (0,1) and (2,3).
    for (int i = b.low; i < b.high; i += 2) {
        const int64_t low = bounds.element({i}).toInt64();
        const int64_t high = bounds.element({i + 1}).toInt64();
        // high may equal low - 1, which gives an empty dimension. Anything lower, or outside the
        // 32-bit range, is refused.
        if (low < INT32_MIN || high > INT32_MAX || high < low - 1)
            throw ValueOperationError(
                QStringLiteral("Invalid variant array bounds: %1..%2").arg(low).arg(high));
        // The running product is checked after each dimension. For example, [0, 4095, 0, 4096]
        // fails at the second pair, where 4096 × 4097 passes 16777216.
        total *= high - low + 1;
        if (total > maxArrayElements)
            throw ValueOperationError(QStringLiteral("Variant array too large"));
        dims.append({int(low), int(high)});
    }
    const auto kind = ValueKind(typeCode & varTypeMask);
    ScriptValue array = ScriptValue::array(dims, kind);
    if (kind == ValueKind::String || kind == ValueKind::OleStr) {
        // String elements start empty.
        const ScriptValue empty =
            kind == ValueKind::String ? ScriptValue(QByteArray()) : ScriptValue(QString());
        QList<int> index;
        for (const ArrayBound& d : dims)
            index.append(d.low);
        // The index advances like an odometer, with the last dimension fastest. For dims 0..1 and
        // 0..2 it visits (0,0), (0,1), (0,2), (1,0) and so on, six cells in all. With an empty
        // dimension, total is 0 and no element is set.
        for (int64_t n = 0; n < total; ++n) {
            array.setElement(index, empty);
            for (qsizetype d = index.size() - 1; d >= 0; --d) {
                if (++index[d] <= dims[d].high)
                    break;
                index[d] = dims[d].low;
            }
        }
    }
    return array;
}

} // namespace

void registerOtherFunctions(TktScript& script, const HostPtr& host) {
    const QString category = QStringLiteral("ctOther");
    script.registerFunction(
        "procedure Inc(var i: Integer; incr: Integer = 1)",
        [](TktCallArguments& call) {
            // The step defaults to 1 when only the variable was passed. The sum goes back into
            // slot 0, the var parameter.
            const ScriptValue step =
                call.values.size() > 1 ? call.values[1] : ScriptValue(int32_t(1));
            writeBack(call, 0, ScriptValue::add(arg(call, 0), step));
            return ScriptValue::null();
        },
        category);
    script.registerFunction(
        "procedure Dec(var i: Integer; decr: Integer = 1)",
        [](TktCallArguments& call) {
            const ScriptValue step =
                call.values.size() > 1 ? call.values[1] : ScriptValue(int32_t(1));
            // Dec mirrors Inc with subtraction; ScriptValue::subtract decides the result's type.
            writeBack(call, 0, ScriptValue::subtract(arg(call, 0), step));
            return ScriptValue::null();
        },
        category);
    script.registerFunction(
        "procedure RaiseException(Param: String)",
        [](TktCallArguments& call) -> ScriptValue { throw Exception(textArg(call, 0)); }, category);
    script.registerFunction(
        "procedure ShowMessage(Msg: Variant)",
        [host](TktCallArguments& call) {
            host->dialogs->showMessage(textArg(call, 0));
            return ScriptValue::null();
        },
        category);
    script.registerFunction(
        "procedure Randomize",
        [host](TktCallArguments&) {
            // The seed is the host clock's millisecond count, so two Randomize calls within the
            // same millisecond give the same sequence.
            host->random.seed(uint64_t(host->clock().toMSecsSinceEpoch()));
            return ScriptValue::null();
        },
        category);
    script.registerFunction(
        "function Random: Extended",
        [host](TktCallArguments&) {
            // The draw is uniform in [0, 1) from the host's shared generator, so Randomize affects
            // every later call.
            return ScriptValue(std::uniform_real_distribution<double>(0.0, 1.0)(host->random));
        },
        category);
    script.registerFunction(
        "function ValidInt(cInt: String): Boolean",
        [](TktCallArguments& call) {
            return ScriptValue(numbers::tryParseInt(textArg(call, 0)).has_value());
        },
        category);
    script.registerFunction(
        "function ValidFloat(cFlt: String): Boolean",
        [](TktCallArguments& call) {
            return ScriptValue(numbers::tryParseFloat(textArg(call, 0)).has_value());
        },
        category);
    script.registerFunction(
        "function ValidDate(cDate: String): Boolean",
        [host](TktCallArguments& call) {
            const ScriptValue& v = arg(call, 0);
            const int year = host->clock().date().year();
            // A Date value is first formatted with dateToStr and then parsed again. It counts as
            // valid only if its own text reads back as a date, and a ConvertError on the way gives
            // false.
            if (v.kind() == ValueKind::Date) {
                try {
                    return ScriptValue(parseDate(dateToStr(v.toDouble()), year).has_value());
                } catch (const ConvertError&) {
                    return ScriptValue(false);
                }
            }
            // Any other value is judged by its text, parsed with the host clock's year.
            return ScriptValue(parseDate(v.toWideString(), year).has_value());
        },
        category);
    // Both "/" and "\" separate folders, so Windows paths from old reports work too.
    script.registerFunction(
        "function ExtractFilePath(const FileName: string): string;",
        [](TktCallArguments& call) {
            const QByteArray name = arg(call, 0).toByteString();
            // A trail byte of a double-byte character can be "\": such a byte is no separator.
            qsizetype lead = 0, cut = 0;
            while (lead < name.size()) {
                const uchar c = uchar(name[lead]);
                // A byte in 0x81..0xFE starts a double-byte character, and the pair is skipped as
                // one unit. Such a byte at the very end is read as a single byte.
                if (c >= 0x81 && c <= 0xFE && lead + 1 < name.size()) {
                    lead += 2;
                    continue;
                }
                if (c == '/' || c == '\\' || c == ':')
                    cut = lead + 1;
                ++lead;
            }
            return ScriptValue(name.left(cut));
        },
        category);
    script.registerFunction(
        "function CreateOleObject(ClassName: String): Variant",
        [](TktCallArguments& call) -> ScriptValue {
            // CreateOleObject always throws, naming the requested class in the message.
            throw Exception(
                QStringLiteral("OLE automation is not available on this system; cannot create '%1'")
                    .arg(textArg(call, 0)));
        },
        category);
    script.registerFunction(
        "function VarArrayCreate(Bounds: Array; Typ: Integer): Variant",
        [](TktCallArguments& call) { return varArrayCreate(arg(call, 0), arg(call, 1).toInt()); },
        category);
    script.registerFunction(
        "function VarType(V: Variant): Integer",
        [](TktCallArguments& call) { return ScriptValue(int32_t(arg(call, 0).varType())); },
        category);

    // Dialogs, through the host's dialog services. The dialogs module registers them again
    // with their parameters typed by its enumerations.
    registerDialogFunctions(
        script, host,
        {"function MessageDlg(Msg: string; DlgType: Integer; Buttons: Variant; HelpCtx: Integer): "
         "Integer",
         "function InputBox(ACaption, APrompt, ADefault: string): string",
         "function InputQuery(ACaption, APrompt: string; var Value: string): Boolean"},
        category);
}

} // namespace bw::script::builtins

namespace bw::script {

// One set of implementations sits behind signatures chosen by the caller. The same host dialog
// calls can therefore be registered under different parameter types.
void registerDialogFunctions(TktScript& script, const std::shared_ptr<TktBuiltInHost>& host,
                             const TktDialogDeclarations& declarations, const QString& category) {
    using builtins::arg;
    using builtins::textArg;
    using builtins::textResult;
    script.registerFunction(
        declarations.messageDlg,
        [host](TktCallArguments& call) {
            // Buttons is read as an integer, and the dialog's answer comes back as a 32-bit
            // integer.
            return ScriptValue(int32_t(host->dialogs->messageDlg(
                textArg(call, 0), arg(call, 1).toInt(), arg(call, 2).toInt())));
        },
        category);
    script.registerFunction(
        declarations.inputBox,
        [host](TktCallArguments& call) {
            QString value = textArg(call, 2);
            // On cancel, the default argument is returned even if the dialog changed value.
            if (!host->dialogs->inputQuery(textArg(call, 0), textArg(call, 1), value))
                value = textArg(call, 2);
            return textResult(value);
        },
        category);
    script.registerFunction(
        declarations.inputQuery,
        [host](TktCallArguments& call) {
            QString value = textArg(call, 2);
            const bool ok = host->dialogs->inputQuery(textArg(call, 0), textArg(call, 1), value);
            // The entered text is written back to the var parameter only on OK. On cancel the
            // variable keeps its previous text.
            if (ok)
                builtins::writeBack(call, 2, textResult(value));
            return ScriptValue(ok);
        },
        category);
}

} // namespace bw::script
