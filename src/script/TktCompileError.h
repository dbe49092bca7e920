#pragma once

#include <QByteArray>
#include <QString>

namespace bw::script {

// The first error of a compile: its message, its place ("line:column"; empty when the error is
// tied to no place, such as an unknown dialect) and the unit it is in (empty for the main text).
// Empty when there was no error.
class TktCompileError {
public:
    TktCompileError() = default;
    explicit TktCompileError(QString text, QByteArray place = QByteArray(),
                             QString unitName = QString());

    const QString& text() const { return text_; }
    const QByteArray& place() const { return place_; }
    const QString& unitName() const { return unitName_; }
    bool isEmpty() const { return text_.isEmpty(); }

    // The error as one line: "line:column: message", "unit:line:column: message" in a unit, or
    // the message alone when the error has neither place nor unit.
    QString toString() const;

private:
    QString text_;
    QByteArray place_;
    QString unitName_;
};

} // namespace bw::script
