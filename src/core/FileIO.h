#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;
class QTemporaryFile;

// Whole-file saving and reading with the system's error texts. Every save of a user's file goes
// through SaveFileAtomically: the data goes to a temporary file that replaces the old one only
// when everything was written, so a failed save leaves the old file intact.
namespace bw {

// write gets a device that goes to a temporary file beside fileName; it replaces the old file
// only when every byte reached the disk. Throws FileError naming the file when it cannot be
// created or when any write fell short (a full disk, a file size limit), even if the writer did
// not check what its writes returned; write's own exceptions propagate. Either way the old
// file stays as it was and the temporary file is removed.
void SaveFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& write);

// The same save for writers that run over several calls: Device() takes the data, Commit()
// replaces the old file once every byte reached the disk (FileError otherwise), and destroying
// the writer without Commit leaves the old file as it was.
class AtomicFileWriter {
public:
    // Throws FileError when the temporary file cannot be created.
    explicit AtomicFileWriter(const QString& fileName);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    QIODevice& Device();
    void Commit();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Opens a file for reading and hands it to read; throws FileError when it cannot be opened.
void ReadFile(const QString& fileName, const std::function<void(QIODevice&)>& read);

// Reads from the stream's position to its end. Unlike QIODevice::readAll, a read that fails
// throws FileError with the device's reason instead of passing off what came before as the
// whole.
QByteArray ReadRest(QIODevice& stream);

// A new temporary file in folder (the system's temporary folder when folder is empty or missing),
// open for reading and writing and already deleted from the folder: it lives while it is open
// and leaves nothing behind however the program ends. pattern is its name with "XXXXXX" for the
// unique part. Throws FileError when it cannot be made.
std::unique_ptr<QTemporaryFile> OpenUnlinkedTemporaryFile(const QString& folder,
                                                          const QString& pattern);

} // namespace bw
