#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The window system's names for colour, cursor, character-set, modal-result and shortcut
// values, as templates, scripts and the object inspector show and accept them. Unnamed values
// are written as numbers.
namespace bw::platform {

// "clRed", "clBtnFace", ...; a number (decimal) when the colour has no name. A system colour
// marked by the top bit alone (0x800000nn) has the name of 0xFF0000nn.
QString ColorToText(int32_t color);
// A colour name (ignoring letter case) or a number (decimal, or hexadecimal after "$" or "0x");
// nothing when the text is neither.
std::optional<int32_t> TextToColor(const QString& text);
// The named standard colours, then the named system colours.
QStringList ColorNames();

// "crDefault", "crHandPoint", ... or the number.
QString CursorToText(int cursor);
std::optional<int> TextToCursor(const QString& text);
QStringList CursorNames();

// "ANSI_CHARSET", "GB2312_CHARSET", ... or the number.
QString CharsetToText(int charset);
std::optional<int> TextToCharset(const QString& text);
QStringList CharsetNames();

// "mrNone" … "mrYesToAll" for 0–10, otherwise the number.
QString ModalResultToText(int result);
// A modal result name (ignoring letter case), else an integer; empty text is 0.
std::optional<int> TextToModalResult(const QString& text);
QStringList ModalResultNames();

// Shortcuts as the platform stores them: a virtual key code with 0x2000 for Shift, 0x4000 for
// Ctrl and 0x8000 for Alt. The text is "Shift+", "Ctrl+", "Alt+" in that order and the key's
// name ("A", "F1", "Ins", "Del", "BkSp", ...); 0 has no text.
enum ShortcutModifier : int { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };
QString ShortcutToText(int shortcut);
// The modifiers in any order, ignoring letter case; 0 for text that names no key.
int TextToShortcut(const QString& text);
// The platform's text of "no shortcut".
QString NoShortcutText();

} // namespace bw::platform
