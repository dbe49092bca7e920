/*
 * Keeps the engine's message texts in one process-wide table. A constant array pairs each
 * message's resource key with its English and Chinese default texts, and a separate array of
 * current texts is built from the English column on first use. message and messageWithName read
 * the current array by the enumerator's value, setMessage overwrites entries found by key, and the
 * two use functions refill every entry from one column of the constant array. Because every lookup
 * indexes by enumerator value, the constant array has to list its entries in the order of
 * TktMessage.
 */
#include "script/TktMessages.h"

#include <array>

namespace bw::script {

namespace {

struct MessageText {
    const char* key;
    const char* english;
    const char* chinese; // UTF-8
};

// Entry i belongs to enumerator i; the key column is what setMessage matches and messageKey
// returns.
constexpr std::array<MessageText, tktMessageCount> texts = {{
    {"SLangNotFound", "Language '%s' not found", "找不到 '%s' 语言"},
    {"SInvalidLanguage", "Invalid language definition", "不合法的语言定义"},
    {"SIdRedeclared", "Identifier redeclared: ", "标识符重复宣告: "},
    {"SUnknownType", "Unknown type: ", "未知的类型: "},
    {"SIncompatibleTypes", "Incompatible types", "不相容的类型"},
    {"SIdUndeclared", "Undeclared identifier: ", "标识符未宣告: "},
    {"SClassRequired", "Class type required", "此处需要类(Class)类型"},
    {"SIndexRequired", "Index required", "此处需要索引(Index)"},
    {"SStringError", "Strings doesn't have properties or methods",
     "Strings没有属性(properties)或方法(methods)"},
    {"SClassError", "Class %s does not have a default property", "类(Class) %s 没有预设的属性"},
    {"SArrayRequired", "Array type required", "此处需要数据类型"},
    {"SVarRequired", "Variable required", "此处需要变量"},
    {"SNotEnoughParams", "Not enough actual parameters", "实际的参数个数不符"},
    {"STooManyParams", "Too many actual parameters", "参数个数太多"},
    {"SLeftCantAssigned", "Left side cannot be assigned to", "左边的变量不能指定新的值"},
    {"SForError", "For loop variable must be numeric variable", "for..loop变量必须是数值变量"},
    {"SEventError", "Event handler must be a procedure", "事件句柄必须是过程(procedure)"},
}};

std::array<QString, tktMessageCount>& current() {
    // Built once, on the first call, from the English column, so a message read before any
    // setMessage or use call is already English.
    static std::array<QString, tktMessageCount> values = [] {
        std::array<QString, tktMessageCount> v;
        for (int i = 0; i < tktMessageCount; ++i)
            v[i] = QString::fromUtf8(texts[i].english);
        return v;
    }();
    return values;
}

} // namespace

const QString& message(TktMessage id) {
    return current()[int(id)];
}

QString messageKey(TktMessage id) {
    return QString::fromLatin1(texts[int(id)].key);
}

// Each entry is compared with the key without case, so "sidredeclared" also matches; an empty text
// returns early and the entry keeps its current text.
void setMessage(const QString& key, const QString& text) {
    if (text.isEmpty())
        return;
    for (int i = 0; i < tktMessageCount; ++i)
        if (key.compare(QLatin1String(texts[i].key), Qt::CaseInsensitive) == 0)
            current()[i] = text;
}

void useEnglishMessages() {
    for (int i = 0; i < tktMessageCount; ++i)
        current()[i] = QString::fromUtf8(texts[i].english);
}

void useChineseMessages() {
    for (int i = 0; i < tktMessageCount; ++i)
        current()[i] = QString::fromUtf8(texts[i].chinese);
}

QString messageWithName(TktMessage id, const QString& name) {
    // For SIdUndeclared and "x" this gives "Undeclared identifier: 'x'", since the English text
    // already ends in a colon and a space.
    return message(id) + QLatin1Char('\'') + name + QLatin1Char('\'');
}

} // namespace bw::script
