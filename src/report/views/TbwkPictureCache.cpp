/*
 * Stores the file bytes of pictures back to back in a list of streams and hands them back by item
 * number. Each item records only its stream and start offset; its end is the next item's offset in
 * the same stream, or the stream's end, so items are only ever appended. New items go into the
 * last stream until it passes kStreamLimit, then a new temporary file or memory buffer is opened.
 * Picture views pass through StorePicture and FetchPicture, and WriteXML and ReadXML turn the
 * whole cache into hexadecimal item elements and back.
 */
#include "report/views/TbwkPictureCache.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "report/persist/HexText.h"
#include "report/persist/XMLItem.h"
#include "report/views/TbwkPictureView.h"

#include <QBuffer>
#include <QTemporaryFile>

namespace bw::report {

TbwkPictureCache::TbwkPictureCache() = default;
TbwkPictureCache::~TbwkPictureCache() = default;

bool TbwkPictureCache::SetUseFileCache(bool on) {
    // Refused once a stream exists, so every stream the cache opens follows the same setting.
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
    // Items go together with the streams they point into, so no item is left holding a stream
    // index past the end.
    items_.clear();
    streams_.clear(); // temporary files are already unlinked: closing them frees them
}

QIODevice* TbwkPictureCache::streamForNewItem() {
    // The test is on the size before the new item, so a stream can grow past kStreamLimit by one
    // item; only the item after that opens a new stream.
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

bool TbwkPictureCache::append(const QByteArray& bytes) {
    QIODevice* stream = streamForNewItem();
    // Appending at the stream's end: reads by itemBytes move the position, hence the explicit
    // seek.
    const qint64 offset = stream->size();
    if (!stream->seek(offset) || stream->write(bytes) != bytes.size()) {
        stream->seek(offset); // what was written of it is never read
        return false;
    }
    // streamForNewItem always returns the last stream, so its index is the stream count minus one.
    items_.push_back({int(streams_.size()) - 1, offset});
    return true;
}

std::optional<QByteArray> TbwkPictureCache::itemBytes(size_t index) const {
    Q_ASSERT(index < items_.size());
    const Item& item = items_[index];
    QIODevice& stream = *streams_[size_t(item.stream)];
    qint64 end = stream.size();
    // Example: items at offsets 0 and 500 of stream 0 give item 0 the 500 bytes from 0 to 499.
    if (index + 1 < items_.size() && items_[index + 1].stream == item.stream)
        end = items_[index + 1].offset;
    if (!stream.seek(item.offset))
        return std::nullopt;
    QByteArray bytes = stream.read(end - item.offset);
    if (bytes.size() != end - item.offset)
        return std::nullopt;
    return bytes;
}

bool TbwkPictureCache::StorePicture(TbwkPictureView& view) {
    // Zero first, so a failed append leaves the view without an index.
    view.ImageIndex = 0;
    const QByteArray file = view.Picture().FileBytes();
    if (!file.isEmpty()) {
        if (!append(file))
            return false;
        // After the append Count() is the new item's 1-based number: the first picture stored gets
        // 1.
        view.ImageIndex = Count();
    }
    view.PictureChanged = false;
    return true;
}

void TbwkPictureCache::FetchPicture(TbwkPictureView& view) {
    const int index = view.ImageIndex;
    if (index <= 0 || index > Count()) {
        view.Picture().Clear();
        return;
    }
    // ImageIndex is 1-based, the items 0-based.
    std::optional<QByteArray> bytes = itemBytes(size_t(index - 1));
    if (!bytes) {
        view.Picture().Clear();
        return;
    }
    QBuffer limited(&*bytes);
    limited.open(QIODevice::ReadOnly);
    view.ReadPicture(limited, true);
}

void TbwkPictureCache::WriteXML(TbwkXMLItem& node) const {
    node.Clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        const std::optional<QByteArray> bytes = itemBytes(i);
        if (!bytes)
            throw bw::FileError(
                QStringLiteral("Picture %1 of the picture cache cannot be read back").arg(i + 1));
        TbwkXMLItem* item = node.Add();
        item->Name = "item";
        item->SetProp("stream", HexText(*bytes));
    }
}

void TbwkPictureCache::ReadXML(const TbwkXMLItem& node) {
    Clear();
    for (int i = 0; i < node.Count(); ++i) {
        const TbwkXMLItem& item = *node.Items(i);
        if (item.Name.compare("item", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray hex = item.Prop("stream");
        const TbwkHexDecoded decoded = DecodeHexText(hex);
        // Used counts the characters decoded; anything short of the whole attribute counts as
        // damage, reported 1-based, and the item number given is the one it would have received.
        if (decoded.Used != hex.size())
            throw bw::Exception(QStringLiteral("Picture %1 of the picture cache is damaged: "
                                               "invalid hexadecimal data at position %2")
                                    .arg(Count() + 1)
                                    .arg(decoded.Used + 1));
        if (!append(decoded.Bytes))
            throw bw::FileError(
                QStringLiteral("Picture %1 does not fit into the picture cache").arg(Count() + 1));
    }
}

} // namespace bw::report
