#include "core/FileIO.h"

#include "core/Error.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>

namespace bw {

namespace {

QString cannotWrite(const QString& fileName, const QString& reason) {
    return QStringLiteral("Cannot write file \"%1\". %2")
        .arg(QDir::toNativeSeparators(fileName), reason);
}

// What the writer of SaveFileAtomically writes into. A buffered QSaveFile takes a short write
// (the disk full part-way) for success and commits the truncated file; this device writes the
// file unbuffered in large blocks, so every short write is seen, and refuses further writes
// once one failed.
class CheckedSaveDevice final : public QIODevice {
public:
    explicit CheckedSaveDevice(QSaveFile& file) : file_(file) { open(QIODevice::WriteOnly); }
    ~CheckedSaveDevice() override { close(); }

    bool isSequential() const override { return true; }
    // Writes what is still buffered; the reason of the first failure, empty when all was written.
    QString finish() {
        flushBlock();
        return failure_;
    }
    qint64 written() const { return written_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (!failure_.isEmpty())
            return -1;
        block_.append(data, size);
        if (block_.size() >= kBlockSize && !flushBlock())
            return -1;
        return size;
    }

private:
    static constexpr qsizetype kBlockSize = 1 << 16;

    bool flushBlock() {
        if (block_.isEmpty() || !failure_.isEmpty())
            return failure_.isEmpty();
        errno = 0;
        const qint64 done = file_.write(block_);
        if (done != block_.size()) {
            const int error = errno;
            failure_ = error ? qt_error_string(error) : file_.errorString();
            setErrorString(failure_);
            return false;
        }
        written_ += done;
        block_.clear();
        return true;
    }

    QSaveFile& file_;
    QByteArray block_;
    QString failure_;
    qint64 written_ = 0;
};

} // namespace

struct AtomicFileWriter::Parts {
    explicit Parts(const QString& name) : fileName(name), file(name) {}
    QString fileName;
    QSaveFile file;
    std::unique_ptr<CheckedSaveDevice> device;
};

AtomicFileWriter::AtomicFileWriter(const QString& fileName)
    : parts_(std::make_unique<Parts>(fileName)) {
    if (!parts_->file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(fileName), parts_->file.errorString()));
    parts_->device = std::make_unique<CheckedSaveDevice>(parts_->file);
}

AtomicFileWriter::~AtomicFileWriter() = default; // an uncommitted QSaveFile drops its file

QIODevice& AtomicFileWriter::Device() {
    return *parts_->device;
}

void AtomicFileWriter::Commit() {
    const QString failure = parts_->device->finish();
    if (!failure.isEmpty())
        throw FileError(cannotWrite(parts_->fileName, failure));
    // The file holds exactly what was written, or it is not committed.
    if (parts_->file.size() != parts_->device->written())
        throw FileError(
            cannotWrite(parts_->fileName, QStringLiteral("Only %1 of %2 bytes were written.")
                                              .arg(parts_->file.size())
                                              .arg(parts_->device->written())));
    if (!parts_->file.commit())
        throw FileError(cannotWrite(parts_->fileName, parts_->file.errorString()));
}

void SaveFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& write) {
    AtomicFileWriter writer(fileName);
    write(writer.Device()); // an exception here drops the temporary file
    writer.Commit();
}

void ReadFile(const QString& fileName, const std::function<void(QIODevice&)>& read) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    read(file);
}

QByteArray ReadRest(QIODevice& stream) {
    QByteArray bytes;
    if (!stream.isSequential())
        bytes.reserve(qMax<qint64>(0, stream.size() - stream.pos()));
    char chunk[65536];
    for (;;) {
        const qint64 n = stream.read(chunk, sizeof chunk);
        if (n < 0)
            throw FileError(QStringLiteral("Cannot read the data. %1").arg(stream.errorString()));
        if (n == 0)
            break;
        bytes.append(chunk, n);
    }
    return bytes;
}

std::unique_ptr<QTemporaryFile> OpenUnlinkedTemporaryFile(const QString& folder,
                                                          const QString& pattern) {
    const QString dir = !folder.isEmpty() && QDir(folder).exists() ? folder : QDir::tempPath();
    auto file = std::make_unique<QTemporaryFile>(QDir(dir).filePath(pattern));
    if (!file->open())
        throw FileError(QStringLiteral("Cannot create a temporary file in \"%1\": %2")
                            .arg(QDir::toNativeSeparators(dir), file->errorString()));
    // Open descriptors keep the data; the name goes at once.
    QFile::remove(file->fileName());
    file->setAutoRemove(false);
    return file;
}

} // namespace bw
