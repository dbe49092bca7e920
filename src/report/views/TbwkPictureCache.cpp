#include "report/views/TbwkPictureCache.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "report/persist/XMLItem.h"
#include "report/views/TbwkPictureView.h"

#include <QBuffer>
#include <QTemporaryFile>
#include <algorithm>
#include <cctype>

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
        try {
            stream = OpenUnlinkedTemporaryFile(tempDir_, QStringLiteral("bwPicXXXXXX"));
        } catch (const bw::FileError&) {
            // Memory then: the pictures are kept either way.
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

bool TbwkPictureCache::appendItem(const QByteArray& file) {
    QIODevice* stream = streamForNewItem();
    const qint64 offset = stream->size();
    if (!stream->seek(offset) || stream->write(file) != file.size()) {
        stream->seek(offset); // what was written of it is never read
        return false;
    }
    items_.push_back({int(streams_.size()) - 1, offset});
    return true;
}

std::optional<QByteArray> TbwkPictureCache::itemBytes(int index) const {
    if (index <= 0 || index > Count())
        return std::nullopt;
    const Item& item = items_[size_t(index - 1)];
    QIODevice& stream = *streams_[size_t(item.stream)];
    qint64 end = stream.size();
    if (size_t(index) < items_.size() && items_[size_t(index)].stream == item.stream)
        end = items_[size_t(index)].offset;
    if (!stream.seek(item.offset))
        return std::nullopt;
    QByteArray bytes = stream.read(end - item.offset);
    if (bytes.size() != end - item.offset)
        return std::nullopt;
    return bytes;
}

bool TbwkPictureCache::StorePicture(TbwkPictureView& view) {
    view.ImageIndex = 0;
    const QByteArray file = view.Picture().FileBytes();
    if (file.isEmpty())
        return true;
    if (!appendItem(file))
        return false;
    view.ImageIndex = int(items_.size());
    return true;
}

void TbwkPictureCache::FetchPicture(TbwkPictureView& view) {
    const std::optional<QByteArray> bytes = itemBytes(view.ImageIndex);
    if (!bytes) {
        view.Picture().Clear();
        return;
    }
    QByteArray data = *bytes;
    QBuffer limited(&data);
    limited.open(QIODevice::ReadOnly);
    view.ReadPicture(limited, true);
}

void TbwkPictureCache::WriteXML(TbwkXMLItem& node) const {
    for (int i = 1; i <= Count(); ++i) {
        TbwkXMLItem* item = node.Add();
        item->Name = "item";
        // Hexadecimal needs no escaping: the attribute goes in as it is.
        item->Text = "stream=\"" + itemBytes(i).value_or(QByteArray()).toHex().toUpper() + '"';
    }
}

void TbwkPictureCache::ReadXML(const TbwkXMLItem& node) {
    Clear();
    for (int i = 0; i < node.Count(); ++i) {
        const QByteArray hex = node.Items(i)->Prop("stream");
        const bool valid = hex.size() % 2 == 0 && std::all_of(hex.begin(), hex.end(), [](char c) {
                               return isxdigit(uchar(c));
                           });
        if (!valid) {
            Clear();
            throw bw::Exception(
                QStringLiteral("The picture %1 of the picture cache is damaged").arg(i + 1));
        }
        if (!appendItem(QByteArray::fromHex(hex))) {
            Clear();
            throw bw::FileError(
                QStringLiteral("The picture cache cannot take picture %1").arg(i + 1));
        }
    }
}

} // namespace bw::report
