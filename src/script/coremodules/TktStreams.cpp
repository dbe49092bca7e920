/*
 * Implements the script stream classes on a QIODevice that each subclass supplies through
 * device(): a QFile for TFileStream and a QBuffer over an owned byte array for TMemoryStream. The
 * base class reads, writes, seeks and copies, caps positions at maxSize, and passes error text
 * through failure so a file stream can add its file name. The memory-stream loaders replace the
 * whole buffer through setBytes.
 */
#include "script/coremodules/TktStreams.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "script/TktVariables.h"

#include <QDir>
#include <algorithm>
#include <limits>

namespace bw::script {

const ClassInfo& TktStream::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktStream>("TStream", &Persistent::staticClassInfo()).build();
    return info;
}

const ClassInfo& TktFileStream::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktFileStream>("TFileStream", &TktStream::staticClassInfo())
            .creatable()
            .build();
    return info;
}

const ClassInfo& TktMemoryStream::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TktMemoryStream>("TMemoryStream", &TktStream::staticClassInfo())
            .creatable()
            .build();
    return info;
}

QString TktStream::failure(const QString& what) const {
    // The base version adds no context; TktFileStream appends the file name.
    return what;
}

int64_t TktStream::maxSize() const {
    // The base limit is 2147483647 bytes; positions and writes beyond it raise a script error.
    return std::numeric_limits<int32_t>::max();
}

QByteArray TktStream::read(int64_t count) {
    if (count < 0)
        throw TktRuntimeError(QStringLiteral("Invalid count %1 for a stream read").arg(count));
    QIODevice& d = device();
    // Never more than is left: a huge count must not allocate a huge buffer.
    const int64_t left = std::max<int64_t>(0, d.size() - d.pos());
    // A count of 1000 with 10 bytes left allocates 10. At or past the end, left is 0, and the
    // empty buffer skips the device read entirely.
    QByteArray bytes(qsizetype(std::min(count, left)), Qt::Uninitialized);
    const qint64 got = bytes.isEmpty() ? 0 : d.read(bytes.data(), bytes.size());
    if (got < 0)
        throw FileError(failure(QStringLiteral("Stream read error. %1").arg(d.errorString())));
    bytes.truncate(qsizetype(got));
    return bytes;
}

int64_t TktStream::write(const QByteArray& bytes) {
    QIODevice& d = device();
    // This is checked before the empty-write shortcut. For example, at position 2147483640 a
    // 10-byte write gives 2147483650, which exceeds the limit and raises.
    if (d.pos() + bytes.size() > maxSize())
        throw TktRuntimeError(QStringLiteral("Out of memory while expanding memory stream"));
    if (bytes.isEmpty())
        return 0;
    const qint64 written = d.write(bytes);
    // A partial write counts as a failure, so the result is either bytes.size() or an exception.
    if (written != bytes.size())
        throw FileError(failure(QStringLiteral("Stream write error. %1").arg(d.errorString())));
    return written;
}

int64_t TktStream::seek(int64_t offset, int origin) {
    QIODevice& d = device();
    int64_t target = offset;
    // An offset of -4 from soFromEnd on a 10-byte stream targets 6; a negative result is rejected
    // by setPosition.
    if (origin == soFromCurrent)
        target += d.pos();
    else if (origin == soFromEnd)
        target += d.size();
    else if (origin != soFromBeginning)
        throw TktRuntimeError(QStringLiteral("Invalid seek origin %1").arg(origin));
    setPosition(target);
    return d.pos();
}

int64_t TktStream::position() const {
    return device().pos();
}

void TktStream::setPosition(int64_t position) {
    if (position < 0 || position > maxSize())
        throw TktRuntimeError(QStringLiteral("Invalid stream position %1").arg(position));
    QIODevice& d = device();
    // A position past the end of a memory stream grows it once something is written there.
    if (!d.seek(position))
        throw FileError(failure(QStringLiteral("Stream seek error. %1").arg(d.errorString())));
}

int64_t TktStream::size() const {
    return device().size();
}

QByteArray TktStream::contents() {
    QIODevice& d = device();
    const qint64 at = d.pos();
    // The position is saved and restored around a full read from the start, so callers see no
    // move.
    d.seek(0);
    QByteArray bytes = read(d.size());
    d.seek(at);
    return bytes;
}

int64_t TktStream::copyFrom(TktStream& source, int64_t count) {
    if (count < 0)
        throw TktRuntimeError(QStringLiteral("Invalid count %1 for a stream copy").arg(count));
    // A count of 0 means the whole source from its start, so the source is rewound first.
    if (count == 0) {
        source.setPosition(0);
        count = source.size();
    }
    // In pieces: the copy never holds more than one piece in memory.
    constexpr int64_t piece = 64 * 1024;
    int64_t done = 0;
    while (done < count) {
        const QByteArray bytes = source.read(std::min(piece, count - done));
        // An empty piece before count is reached means the source ran short; without this check
        // the loop would never end.
        if (bytes.isEmpty())
            throw TktRuntimeError(QStringLiteral("Stream read error"));
        write(bytes);
        done += bytes.size();
    }
    return done;
}

void TktFileStream::open(const QString& fileName, int mode) {
    // Closing first lets the same stream object reopen another file.
    file_.close();
    file_.setFileName(fileName);
    QIODevice::OpenMode how;
    // fmCreate is compared as a whole value; other modes look only at the low two bits, and any
    // value that is neither write nor read-write opens read-only.
    if (mode == fmCreate)
        how = QIODevice::ReadWrite | QIODevice::Truncate;
    else if ((mode & 3) == fmOpenWrite)
        how = QIODevice::WriteOnly;
    else if ((mode & 3) == fmOpenReadWrite)
        how = QIODevice::ReadWrite;
    else
        how = QIODevice::ReadOnly;
    // Opening for reading never creates a file; the platform's fmOpenWrite does not either.
    if (mode != fmCreate && !file_.exists())
        throw FileError(QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(fileName),
                                 QStringLiteral("No such file or directory")));
    if (!file_.open(how))
        throw FileError(
            QStringLiteral("Cannot %1 file \"%2\". %3")
                .arg(mode == fmCreate ? QStringLiteral("create") : QStringLiteral("open"),
                     QDir::toNativeSeparators(fileName), file_.errorString()));
}

QIODevice& TktFileStream::device() const {
    if (!file_.isOpen())
        throw TktRuntimeError(QStringLiteral("The file stream is not open"));
    return file_;
}

QString TktFileStream::failure(const QString& what) const {
    return QStringLiteral("%1 (file \"%2\")").arg(what, QDir::toNativeSeparators(file_.fileName()));
}

TktMemoryStream::TktMemoryStream() {
    // The QBuffer reads and writes data_ in place and is opened read-write at construction, so the
    // stream is usable at once.
    buffer_.setBuffer(&data_);
    buffer_.open(QIODevice::ReadWrite);
}

void TktMemoryStream::clear() {
    setBytes(QByteArray());
}

void TktMemoryStream::setBytes(const QByteArray& bytes) {
    // QBuffer accepts a new buffer only while it is closed; reopening starts the position at 0 on
    // the new bytes.
    buffer_.close();
    data_ = bytes;
    buffer_.setBuffer(&data_);
    buffer_.open(QIODevice::ReadWrite);
}

void TktMemoryStream::loadFrom(TktStream& source) {
    // The size is checked before contents(), so an oversized source is never read into memory.
    if (source.size() > maxMemorySize)
        throw TktRuntimeError(QStringLiteral("Out of memory while expanding memory stream"));
    setBytes(source.contents());
}

void TktMemoryStream::loadFromFile(const QString& fileName) {
    QByteArray bytes;
    ReadFile(fileName, [&](QIODevice& file) {
        // The size is checked inside the read callback, before ReadRest pulls the file into
        // memory.
        if (file.size() > maxMemorySize)
            throw TktRuntimeError(QStringLiteral("Out of memory while expanding memory stream"));
        bytes = ReadRest(file);
    });
    setBytes(bytes);
}

void TktMemoryStream::saveTo(TktStream& target) {
    // Writes all bytes, whatever the memory stream's current position is.
    target.write(data_);
}

void TktMemoryStream::saveToFile(const QString& fileName) {
    SaveFileAtomically(fileName, [this](QIODevice& file) { file.write(data_); });
}

} // namespace bw::script
