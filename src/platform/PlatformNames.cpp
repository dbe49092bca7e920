/*
 * Translates between platform numbers and their names using constant name/value tables. nameOf
 * scans a table for a value, valueOf scans it for a name and otherwise accepts a decimal integer,
 * and namesOf lists the names in table order. Each public trio of functions wraps one table.
 * Colours also accept a hexadecimal syntax and a top-bit system-colour form, and modal results
 * accept empty text. Shortcuts use no table: keyText and keyOf handle the key, and the modifier
 * prefixes are added or stripped around it.
 */
#include "platform/PlatformNames.h"

#include "platform/SystemColors.h"

#include <utility>

namespace bw::platform {

namespace {

// A name and value pair; each table below is a constant array of these, searched linearly.
template <class Value> struct Named {
    const char* name;
    Value value;
};

// Returns the name of the first entry holding the value, so when two entries share a value the
// earlier one wins. A value with no entry becomes its decimal text, e.g. -25 in the cursor table
// gives "-25".
template <class Value, size_t N> QString nameOf(const Named<Value> (&table)[N], Value value) {
    for (const auto& [name, v] : table)
        if (v == value)
            return QString::fromLatin1(name);
    return QString::number(value);
}

// Trims the text, then matches names ignoring case ("  CLRED " gives 0x0000FF). Otherwise it
// parses a decimal integer and takes it only inside the int32 range, so "3000000000" and "abc"
// give nothing.
template <class Value, size_t N>
std::optional<Value> valueOf(const Named<Value> (&table)[N], const QString& text) {
    const QString t = text.trimmed();
    for (const auto& [name, v] : table)
        if (t.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return v;
    bool ok = false;
    const qlonglong number = t.toLongLong(&ok);
    if (ok && number >= INT32_MIN && number <= INT32_MAX)
        return Value(number);
    return std::nullopt;
}

template <class Value, size_t N> QStringList namesOf(const Named<Value> (&table)[N]) {
    QStringList names;
    for (const auto& entry : table)
        names.append(QString::fromLatin1(entry.name));
    return names;
}

// Passes a system colour index through systemColor and narrows the result to int32_t so the system
// entries share the table's value type.
constexpr int32_t sys(int index) {
    return int32_t(systemColor(index));
}

const Named<int32_t> colors[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", sys(colorActiveBorder)},
    {"clActiveCaption", sys(colorActiveCaption)},
    {"clAppWorkSpace", sys(colorAppWorkspace)},
    {"clBackground", sys(colorBackground)},
    {"clBtnFace", sys(colorBtnFace)},
    {"clBtnHighlight", sys(colorBtnHighlight)},
    {"clBtnShadow", sys(colorBtnShadow)},
    {"clBtnText", sys(colorBtnText)},
    {"clCaptionText", sys(colorCaptionText)},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", sys(colorGradientActiveCaption)},
    {"clGradientInactiveCaption", sys(colorGradientInactiveCaption)},
    {"clGrayText", sys(colorGrayText)},
    {"clHighlight", sys(colorHighlight)},
    {"clHighlightText", sys(colorHighlightText)},
    {"clHotLight", sys(colorHotLight)},
    {"clInactiveBorder", sys(colorInactiveBorder)},
    {"clInactiveCaption", sys(colorInactiveCaption)},
    {"clInactiveCaptionText", sys(colorInactiveCaptionText)},
    {"clInfoBk", sys(colorInfoBk)},
    {"clInfoText", sys(colorInfoText)},
    {"clMenu", sys(colorMenu)},
    {"clMenuBar", sys(colorMenuBar)},
    {"clMenuHighlight", sys(colorMenuHighlight)},
    {"clMenuText", sys(colorMenuText)},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", sys(colorScrollBar)},
    {"cl3DDkShadow", sys(color3DDkShadow)},
    {"cl3DLight", sys(color3DLight)},
    {"clWindow", sys(colorWindow)},
    {"clWindowFrame", sys(colorWindowFrame)},
    {"clWindowText", sys(colorWindowText)},
};

const Named<int> cursors[] = {
    {"crDefault", 0},     {"crNone", -1},     {"crArrow", -2},      {"crCross", -3},
    {"crIBeam", -4},      {"crSizeNESW", -6}, {"crSizeNS", -7},     {"crSizeNWSE", -8},
    {"crSizeWE", -9},     {"crUpArrow", -10}, {"crHourGlass", -11}, {"crDrag", -12},
    {"crNoDrop", -13},    {"crHSplit", -14},  {"crVSplit", -15},    {"crMultiDrag", -16},
    {"crSQLWait", -17},   {"crNo", -18},      {"crAppStart", -19},  {"crHelp", -20},
    {"crHandPoint", -21}, {"crSizeAll", -22},
};

const Named<int> charsets[] = {
    {"ANSI_CHARSET", 0},      {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},      {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},   {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162},  {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},  {"ARABIC_CHARSET", 178},   {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222},     {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
};

const Named<int> modalResults[] = {
    {"mrNone", 0},  {"mrOk", 1},      {"mrCancel", 2},    {"mrAbort", 3},
    {"mrRetry", 4}, {"mrIgnore", 5},  {"mrYes", 6},       {"mrNo", 7},
    {"mrAll", 8},   {"mrNoToAll", 9}, {"mrYesToAll", 10},
};

// Key names of the virtual key codes that are not a letter, a digit or a function key.
const Named<int> keyNames[] = {
    {"BkSp", 0x08}, {"Tab", 0x09},   {"Enter", 0x0D}, {"Esc", 0x1B},  {"Space", 0x20},
    {"PgUp", 0x21}, {"PgDn", 0x22},  {"End", 0x23},   {"Home", 0x24}, {"Left", 0x25},
    {"Up", 0x26},   {"Right", 0x27}, {"Down", 0x28},  {"Ins", 0x2D},  {"Del", 0x2E},
};

// Letters and digits are their own key codes, and 0x70 to 0x87 are F1 to F24 (0x70 − 0x6F = 1,
// 0x87 − 0x6F = 24). Any other code not in keyNames gives empty text, which ShortcutToText treats
// as having no text.
QString keyText(int key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return QString(QChar(key));
    if (key >= 0x70 && key <= 0x87)
        return QStringLiteral("F%1").arg(key - 0x6F);
    for (const auto& [name, v] : keyNames)
        if (v == key)
            return QString::fromLatin1(name);
    return {};
}

// The inverse of keyText: a single character is upper-cased first, so "a" gives 0x41.
int keyOf(const QString& text) {
    if (text.size() == 1) {
        const QChar c = text.at(0).toUpper();
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            return c.unicode();
    }
    // "F" followed by 1 to 24 maps to 0x6F + n, e.g. "f5" gives 0x74. A lone "F" was already taken
    // as the letter above, and "F0" or "F25" fall through to the names and end as 0.
    if (text.size() >= 2 && text.at(0).toUpper() == u'F') {
        bool ok = false;
        const int n = text.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 24)
            return 0x6F + n;
    }
    for (const auto& [name, v] : keyNames)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return v;
    // 0 means no key was recognised and makes TextToShortcut return 0.
    return 0;
}

} // namespace

QString ColorToText(int32_t color) {
    // Templates from older tools mark a system colour by the top bit alone (0x800000nn, so the
    // window text colour is stored as -2147483640): it names the same colour as 0xFF0000nn.
    const auto value = uint32_t(color);
    // Example: 0x80000005 passes the mask, so its low byte 5 goes through sys and the resulting
    // value is looked up among the names.
    if ((value & 0xFFFFFF00u) == 0x80000000u) {
        const QString name = nameOf(colors, sys(int(value & 0xFFu)));
        // Every table name starts with "cl", so this tells a found name from nameOf's decimal
        // fallback. When the system value has no name, the original value is written instead.
        if (name.startsWith(QLatin1String("cl")))
            return name;
    }
    return nameOf(colors, color);
}

std::optional<int32_t> TextToColor(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    // A "$" or "0x" prefix commits to hexadecimal: a bad or over-32-bit number gives nothing
    // rather than trying the names. Values above 0x7FFFFFFF wrap to negatives, so "$80000008"
    // gives -2147483640, the top-bit form that ColorToText accepts.
    if (t.startsWith(u'$') || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const qulonglong hex = t.mid(t.startsWith(u'$') ? 1 : 2).toULongLong(&ok, 16);
        if (ok && hex <= 0xFFFFFFFFu)
            return int32_t(uint32_t(hex));
        return std::nullopt;
    }
    return valueOf(colors, t);
}

QStringList ColorNames() {
    return namesOf(colors);
}

QString CursorToText(int cursor) {
    return nameOf(cursors, cursor);
}

std::optional<int> TextToCursor(const QString& text) {
    return valueOf(cursors, text);
}

QStringList CursorNames() {
    return namesOf(cursors);
}

QString CharsetToText(int charset) {
    return nameOf(charsets, charset);
}

std::optional<int> TextToCharset(const QString& text) {
    return valueOf(charsets, text);
}

QStringList CharsetNames() {
    return namesOf(charsets);
}

QString ModalResultToText(int result) {
    return nameOf(modalResults, result);
}

std::optional<int> TextToModalResult(const QString& text) {
    // Whitespace-only text counts as mrNone (0) rather than failing.
    if (text.trimmed().isEmpty())
        return 0;
    return valueOf(modalResults, text);
}

QStringList ModalResultNames() {
    return namesOf(modalResults);
}

QString ShortcutToText(int shortcut) {
    // Only the low byte is the key; the bits above it are tested for the three modifiers, written
    // in the fixed Shift, Ctrl, Alt order. Example: 0x4041 gives "Ctrl+A", while 0 and unnamed
    // keys give empty text.
    const QString key = keyText(shortcut & 0xFF);
    if (key.isEmpty())
        return {};
    QString text;
    if (shortcut & scShift)
        text += QStringLiteral("Shift+");
    if (shortcut & scCtrl)
        text += QStringLiteral("Ctrl+");
    if (shortcut & scAlt)
        text += QStringLiteral("Alt+");
    return text + key;
}

int TextToShortcut(const QString& text) {
    QString rest = text.trimmed();
    int modifiers = 0;
    const std::pair<QLatin1String, int> prefixes[] = {{QLatin1String("Shift+"), scShift},
                                                      {QLatin1String("Ctrl+"), scCtrl},
                                                      {QLatin1String("Alt+"), scAlt}};
    // Passes repeat until none strips a prefix, so modifiers are accepted in any order and repeats
    // are harmless: "alt+ctrl+F2" gives 0x8000 | 0x4000 | 0x71 = 0xC071.
    for (bool found = true; found;) {
        found = false;
        for (const auto& [prefix, flag] : prefixes) {
            if (rest.startsWith(prefix, Qt::CaseInsensitive)) {
                modifiers |= flag;
                rest = rest.mid(prefix.size());
                found = true;
            }
        }
    }
    const int key = keyOf(rest);
    // Modifiers without a recognised key still give 0.
    return key ? key | modifiers : 0;
}

QString NoShortcutText() {
    return QStringLiteral("(None)");
}

} // namespace bw::platform
