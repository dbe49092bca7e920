#pragma once

#include <QBuffer>
#include <QByteArray>
#include <functional>

namespace bw::test {

// What write puts into a stream, as bytes.
inline QByteArray writtenBytes(const std::function<void(QIODevice&)>& write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return buffer.data();
}

// Hands read a stream over bytes.
inline void readBytes(const QByteArray& bytes, const std::function<void(QIODevice&)>& read) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    read(buffer);
}

// The same for the objects of the report library (SaveToStream / LoadFromStream).
template <class T, class... Options> QByteArray savedBytes(T& object, Options... options) {
    return writtenBytes([&](QIODevice& stream) { object.SaveToStream(stream, options...); });
}
template <class T> void loadBytes(T& object, const QByteArray& bytes) {
    readBytes(bytes, [&](QIODevice& stream) { object.LoadFromStream(stream); });
}

} // namespace bw::test
