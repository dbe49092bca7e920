#include "report/views/TbwkPictureCache.h"

#include "report/views/TbwkPictureView.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryFile>

namespace bw::report {

TbwkPictureCache::TbwkPictureCache() = default;
TbwkPictureCache::~TbwkPictureCache() = default;

bool TbwkPictureCache::SetUseFileCache(bool on) {
    if (!streams_.empty())
        return false;
    useFileCache_ = on;
    return true;
}

bool TbwkPictureCache::SetTempDir(const QString& folder) {
    if (!streams_.empty())
        return false;
    tempDir_ = folder;
    return true;
}

void TbwkPictureCache::Clear() {
    items_.clear();
    streams_.clear(); // temporary files are already unlinked: closing them frees them
}

QIODevice* TbwkPictureCache::streamForNewItem() {
    if (!streams_.empty() && streams_.back()->size() <= kStreamLimit)
        return streams_.back().get();
    std::unique_ptr<QIODevice> stream;
    if (useFileCache_) {
        const QString folder = tempDir_.isEmpty() ? QDir::tempPath() : tempDir_;
        auto file = std::make_unique<QTemporaryFile>(QDir(folder).filePath("bwPicXXXXXX"));
        if (file->open()) {
            QFile::remove(file->fileName()); // the open file stays usable
            stream = std::move(file);
        }
    }
    if (!stream) {
        auto memory = std::make_unique<QBuffer>();
        memory->open(QIODevice::ReadWrite);
        stream = std::move(memory);
    }
    streams_.push_back(std::move(stream));
    return streams_.back().get();
}

bool TbwkPictureCache::StorePicture(TbwkPictureView& view) {
    view.ImageIndex = 0;
    const QByteArray file = view.Picture().FileBytes();
    if (file.isEmpty())
        return true;
    QIODevice* stream = streamForNewItem();
    const qint64 offset = stream->size();
    if (!stream->seek(offset) || stream->write(file) != file.size()) {
        stream->seek(offset); // what was written of it is never read
        return false;
    }
    items_.push_back({int(streams_.size()) - 1, offset});
    view.ImageIndex = int(items_.size());
    return true;
}

void TbwkPictureCache::FetchPicture(TbwkPictureView& view) {
    const int index = view.ImageIndex;
    if (index <= 0 || index > Count()) {
        view.Picture().Clear();
        return;
    }
    const Item& item = items_[size_t(index - 1)];
    QIODevice& stream = *streams_[size_t(item.stream)];
    qint64 end = stream.size();
    if (size_t(index) < items_.size() && items_[size_t(index)].stream == item.stream)
        end = items_[size_t(index)].offset;
    if (!stream.seek(item.offset)) {
        view.Picture().Clear();
        return;
    }
    QByteArray bytes = stream.read(end - item.offset);
    QBuffer limited(&bytes);
    limited.open(QIODevice::ReadOnly);
    view.ReadPicture(limited, true);
}

} // namespace bw::report
