#pragma once

#include "core/Persistent.h"
#include "core/PropertyRegistry.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>

namespace bw::script {

// TStream: a byte stream with a position. Failures (a file error, reading past what a copy
// needs, a negative count or position) raise errors that scripts can catch, with the file name
// and the system's reason where there is a file.
class TktStream : public Persistent {
    BW_DECLARE_CLASS

public:
    enum Origin { soFromBeginning, soFromCurrent, soFromEnd };

    // Up to count bytes from the position (fewer at the end).
    QByteArray read(int64_t count);
    // Writes the bytes at the position; the number written.
    int64_t write(const QByteArray& bytes);
    int64_t seek(int64_t offset, int origin);
    // Copies count bytes from source's position (the whole source from its start when count
    // is 0); raises "Stream read error" when source has fewer.
    int64_t copyFrom(TktStream& source, int64_t count);
    int64_t position() const;
    void setPosition(int64_t position);
    int64_t size() const;
    // Everything from the start, leaving the position as it was.
    QByteArray contents();

    // The open device; raises when there is none.
    virtual QIODevice& device() const = 0;

protected:
    // What a failed operation says: the file's name and the reason, when there is a file.
    virtual QString failure(const QString& what) const;
    // The largest size the stream may grow to.
    virtual int64_t maxSize() const;
};

// TFileStream: a file opened by name and mode (fmCreate, fmOpenRead, fmOpenWrite,
// fmOpenReadWrite; the share flags have no meaning here).
class TktFileStream : public TktStream {
    BW_DECLARE_CLASS

public:
    static constexpr int fmCreate = 0xFFFF;
    static constexpr int fmOpenRead = 0;
    static constexpr int fmOpenWrite = 1;
    static constexpr int fmOpenReadWrite = 2;

    // Raises a FileError with the file name and the system's reason.
    void open(const QString& fileName, int mode);

    QIODevice& device() const override;

protected:
    QString failure(const QString& what) const override;

private:
    mutable QFile file_;
};

// TMemoryStream: the bytes held in memory, at most 512 MB.
class TktMemoryStream : public TktStream {
    BW_DECLARE_CLASS

public:
    TktMemoryStream();
    void clear();
    void loadFrom(TktStream& source);
    void loadFromFile(const QString& fileName);
    void saveTo(TktStream& target);
    // Atomic: a failed save leaves the old file intact.
    void saveToFile(const QString& fileName);
    const QByteArray& bytes() const { return data_; }
    void setBytes(const QByteArray& bytes);

    static constexpr int64_t maxMemorySize = int64_t(512) * 1024 * 1024;

    QIODevice& device() const override { return buffer_; }

protected:
    int64_t maxSize() const override { return maxMemorySize; }

private:
    QByteArray data_;
    mutable QBuffer buffer_;
};

} // namespace bw::script
