#pragma once

#include <QString>

namespace bw::script {

// The script engine's own message texts. They start in English; the program replaces them with
// its string resources (the keys are the enumerator names, see messageKey), so users see the
// texts of their language.
enum class TktMessage {
    SLangNotFound,
    SInvalidLanguage,
    SIdRedeclared,
    SUnknownType,
    SIncompatibleTypes,
    SIdUndeclared,
    SClassRequired,
    SIndexRequired,
    SStringError,
    SClassError,
    SArrayRequired,
    SVarRequired,
    SNotEnoughParams,
    STooManyParams,
    SLeftCantAssigned,
    SForError,
    SEventError,
};
inline constexpr int tktMessageCount = int(TktMessage::SEventError) + 1;

// The current text of a message.
const QString& message(TktMessage id);
// The resource key of a message ("SIdRedeclared", ...).
QString messageKey(TktMessage id);
// Replaces the text of the message with that key; unknown keys and empty texts are ignored, so
// a resource file without script texts keeps the current ones.
void setMessage(const QString& key, const QString& text);
// Back to the English defaults, or to the built-in Chinese texts.
void useEnglishMessages();
void useChineseMessages();

// A message followed by a name in single quotes ("Undeclared identifier: 'x'").
QString messageWithName(TktMessage id, const QString& name);

} // namespace bw::script
