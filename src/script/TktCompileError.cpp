/*
 * Formats a compile error as one line, putting the place and, inside a unit, the unit name before
 * the message.
 */
#include "script/TktCompileError.h"

#include <utility>

namespace bw::script {

TktCompileError::TktCompileError(QString text, QByteArray place, QString unitName)
    : text_(std::move(text)), place_(std::move(place)), unitName_(std::move(unitName)) {}

QString TktCompileError::toString() const {
    if (place_.isEmpty() && unitName_.isEmpty())
        return text_;
    QString line = QString::fromLatin1(place_);
    // With unit "Lib", place "3:7" and message "x", the result is "Lib:3:7: x".
    if (!unitName_.isEmpty())
        line = unitName_ + QLatin1Char(':') + line;
    return line + QStringLiteral(": ") + text_;
}

} // namespace bw::script
