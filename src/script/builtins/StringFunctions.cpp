// ctString: the string functions. Scripts hold code page 936 byte strings, and positions and
// lengths count bytes. Case changes go character by character, so a double-byte character is
// never split and bytes that are no character (binary data) come back unchanged.

#include "script/builtins/TktBuiltInSupport.h"

#include "core/Error.h"

namespace bw::script::builtins {
namespace {

QByteArray bytesArg(const TktCallArguments& call, size_t i) {
    return arg(call, i).toByteString();
}

// A 1-based position clamped into an int64 (positions from scripts may be any integer).
int64_t positionArg(const TktCallArguments& call, size_t i) {
    return arg(call, i).toInt64();
}

void writeBack(TktCallArguments& call, size_t i, const ScriptValue& value) {
    if (call.values.size() <= i)
        call.values.resize(i + 1);
    call.values[i] = value;
}

enum class Case { Upper, Lower };

// Changes the case of one character: a single byte, or a double-byte pair of code page 936
// mapped through Unicode. A character whose other case has no two-byte form, and bytes that
// are no character (a lone lead byte, binary data), stay as they are: nothing is lost.
QByteArray changedCharacter(const QByteArray& character, Case to) {
    if (character.size() == 1) {
        const char c = character[0];
        if (to == Case::Upper && c >= 'a' && c <= 'z')
            return QByteArray(1, char(c - 'a' + 'A'));
        if (to == Case::Lower && c >= 'A' && c <= 'Z')
            return QByteArray(1, char(c - 'A' + 'a'));
        return character;
    }
    const QString text = codec::decode936(character);
    if (text.size() != 1 || text[0] == QChar::ReplacementCharacter)
        return character;
    const QString changed = to == Case::Upper ? text.toUpper() : text.toLower();
    const QByteArray bytes = codec::encode936(changed);
    return bytes.size() == 2 && changed.size() == 1 ? bytes : character;
}

// Calls f(character bytes, index of the character) for each character of a code page 936
// text: a lead byte 0x81..0xFE takes the next byte with it.
template <class F> void forEachCharacter(const QByteArray& s, F f) {
    qsizetype i = 0;
    int index = 0;
    while (i < s.size()) {
        const uchar c = uchar(s[i]);
        const qsizetype n = c >= 0x81 && c <= 0xFE && i + 1 < s.size() ? 2 : 1;
        f(s.mid(i, n), index++);
        i += n;
    }
}

QByteArray changedCase(const QByteArray& s, Case to) {
    QByteArray out;
    out.reserve(s.size());
    forEachCharacter(s, [&](const QByteArray& c, int) { out += changedCharacter(c, to); });
    return out;
}

void checkLength(int64_t length) {
    if (length < 0)
        throw ValueOperationError(QStringLiteral("Invalid length: %1").arg(length));
    if (length > TktScript::maxStringLength)
        throw ValueOperationError(QStringLiteral("String too long"));
}

// Arrays may not grow past this many elements (as declared arrays).
constexpr int64_t maxArrayElements = 16 * 1024 * 1024;

} // namespace

void registerStringFunctions(TktScript& script, const HostPtr&) {
    const QString category = QStringLiteral("ctString");
    script.registerFunction(
        "function Length(s: Variant): Integer",
        [](TktCallArguments& call) {
            const ScriptValue& v = arg(call, 0);
            if (v.isArray())
                return ScriptValue(int32_t(v.bound(1).count()));
            return ScriptValue(int32_t(v.toByteString().size()));
        },
        category);
    script.registerFunction(
        "function Copy(s: String; from, count: Integer): String",
        [](TktCallArguments& call) {
            const QByteArray s = bytesArg(call, 0);
            const int64_t from = std::max<int64_t>(positionArg(call, 1), 1);
            const int64_t count = positionArg(call, 2);
            if (from > s.size() || count <= 0)
                return ScriptValue(QByteArray());
            return ScriptValue(s.mid(qsizetype(from - 1),
                                     qsizetype(std::min<int64_t>(count, s.size() - from + 1))));
        },
        category);
    script.registerFunction(
        "function Pos(substr, s: String): Integer",
        [](TktCallArguments& call) {
            const QByteArray sub = bytesArg(call, 0);
            if (sub.isEmpty())
                return ScriptValue(int32_t(0));
            return ScriptValue(int32_t(bytesArg(call, 1).indexOf(sub) + 1));
        },
        category);
    auto deleteFunction = [](TktCallArguments& call) {
        QByteArray s = bytesArg(call, 0);
        const int64_t from = positionArg(call, 1);
        const int64_t count = positionArg(call, 2);
        if (from >= 1 && from <= s.size() && count > 0) {
            s.remove(qsizetype(from - 1), qsizetype(std::min<int64_t>(count, s.size() - from + 1)));
            writeBack(call, 0, ScriptValue(s));
        }
        return ScriptValue::null();
    };
    script.registerFunction("procedure Delete(var s: String; from, count: Integer)", deleteFunction,
                            category);
    script.registerFunction("procedure DeleteStr(var s: String; from, count: Integer)",
                            deleteFunction, category);
    script.registerFunction(
        "procedure Insert(s: String; var s2: String; pos: Integer)",
        [](TktCallArguments& call) {
            const QByteArray s = bytesArg(call, 0);
            QByteArray s2 = bytesArg(call, 1);
            checkLength(int64_t(s.size()) + s2.size());
            const int64_t pos = std::clamp<int64_t>(positionArg(call, 2), 1, s2.size() + 1);
            s2.insert(qsizetype(pos - 1), s);
            writeBack(call, 1, ScriptValue(s2));
            return ScriptValue::null();
        },
        category);
    script.registerFunction(
        "function Uppercase(s: String): String",
        [](TktCallArguments& call) {
            return ScriptValue(changedCase(bytesArg(call, 0), Case::Upper));
        },
        category);
    script.registerFunction(
        "function Lowercase(s: String): String",
        [](TktCallArguments& call) {
            return ScriptValue(changedCase(bytesArg(call, 0), Case::Lower));
        },
        category);
    // Blanks and control characters are single bytes below 0x21; no byte of a double-byte
    // character is one of them.
    script.registerFunction(
        "function Trim(s: String): String",
        [](TktCallArguments& call) {
            const QByteArray s = bytesArg(call, 0);
            qsizetype begin = 0, end = s.size();
            while (begin < end && uchar(s[begin]) <= ' ')
                ++begin;
            while (end > begin && uchar(s[end - 1]) <= ' ')
                --end;
            return ScriptValue(s.mid(begin, end - begin));
        },
        category);
    script.registerFunction(
        "function NameCase(s: String): String",
        [](TktCallArguments& call) {
            QByteArray out;
            bool afterBlank = true;
            forEachCharacter(bytesArg(call, 0), [&](const QByteArray& c, int) {
                out += changedCharacter(c, afterBlank ? Case::Upper : Case::Lower);
                afterBlank = c == " ";
            });
            return ScriptValue(out);
        },
        category);
    // Case is folded in Unicode; the folded texts compare as code page 936 bytes, whose order
    // of the common Chinese characters is their pinyin order.
    script.registerFunction(
        "function CompareText(s, s1: String): Integer",
        [](TktCallArguments& call) {
            auto folded = [](const QByteArray& b) { return changedCase(b, Case::Lower); };
            const int c = folded(bytesArg(call, 0)).compare(folded(bytesArg(call, 1)));
            return ScriptValue(int32_t(c < 0 ? -1 : (c > 0 ? 1 : 0)));
        },
        category);
    script.registerFunction(
        "function Chr(i: Integer): Char",
        [](TktCallArguments& call) {
            return ScriptValue(QByteArray(1, char(uint8_t(arg(call, 0).toInt64() & 0xFF))));
        },
        category);
    // The empty text has code 0.
    script.registerFunction(
        "function Ord(ch: Char): Integer",
        [](TktCallArguments& call) {
            const QByteArray s = bytesArg(call, 0);
            return ScriptValue(int32_t(s.isEmpty() ? 0 : uint8_t(s[0])));
        },
        category);
    // Added characters are blanks.
    script.registerFunction(
        "procedure SetLength(var S: Variant; L: Integer)",
        [](TktCallArguments& call) {
            ScriptValue v = arg(call, 0);
            const int64_t length = arg(call, 1).toInt64();
            if (length < 0)
                checkLength(length);
            if (v.kind() == ValueKind::OleStr && !v.isArray()) {
                checkLength(length);
                QString s = v.toWideString();
                s = length <= s.size() ? s.left(qsizetype(length))
                                       : s.leftJustified(qsizetype(length), QLatin1Char(' '));
                writeBack(call, 0, ScriptValue(s));
            } else if (v.isArray()) {
                // The high bound becomes L - 1, whatever the low bound.
                const ArrayBound last = v.bound(v.dimensionCount());
                int64_t others = 1;
                for (int d = 1; d < v.dimensionCount(); ++d)
                    others *= std::max(v.bound(d).count(), 1);
                const int64_t count = std::max<int64_t>(length - last.low, 0);
                if (others * count > maxArrayElements)
                    throw ValueOperationError(
                        QStringLiteral("Array too large: %1 elements").arg(others * count));
                v.redimLast(int(length - 1));
                writeBack(call, 0, v);
            } else if (v.isString() || v.isEmpty()) {
                checkLength(length);
                QByteArray s = v.toByteString();
                s = length <= s.size() ? s.left(qsizetype(length))
                                       : s.leftJustified(qsizetype(length), ' ');
                writeBack(call, 0, ScriptValue(s));
            } else {
                throw ValueOperationError(QStringLiteral("SetLength needs a string or an array"));
            }
            return ScriptValue::null();
        },
        category);
}

} // namespace bw::script::builtins
