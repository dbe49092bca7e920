#pragma once

#include <QString>
#include <exception>

namespace bw {

// Base of the system's exceptions: every failure carries its user-visible message text.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A text that does not convert to the requested number or date.
class ConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened, read or written.
class FileError : public Exception {
public:
    using Exception::Exception;
};

// What a command or the engine reports when memory runs out (std::bad_alloc), in one wording.
inline QString OutOfMemoryText() {
    return QStringLiteral("Out of memory");
}

} // namespace bw
