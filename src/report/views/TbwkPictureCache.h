#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

namespace bw::report {

class TbwkPictureView;
class TbwkXMLItem;

// The pictures of prepared pages, each stored once: a picture view keeps only its 1-based
// ImageIndex, and the cache holds the graphic's file bytes one after another in streams, in
// memory or, with the file cache on, in temporary files. The temporary files are unlinked as
// soon as they are open, so nothing is left behind however the program ends.
class TbwkPictureCache {
public:
    TbwkPictureCache();
    ~TbwkPictureCache();
    TbwkPictureCache(const TbwkPictureCache&) = delete;
    TbwkPictureCache& operator=(const TbwkPictureCache&) = delete;

    // Both can change only while the cache holds no stream; false when refused.
    bool SetUseFileCache(bool on);
    bool SetTempDir(const QString& folder);
    bool UseFileCache() const { return useFileCache_; }
    const QString& TempDir() const { return tempDir_; }

    int Count() const { return int(items_.size()); }
    // With a picture: the view's ImageIndex becomes the new item's number and the graphic is
    // appended; without: ImageIndex 0. Either way the view's PictureChanged is cleared: the
    // cache has what the view shows. A stream that cannot take it (a full disk) leaves
    // ImageIndex 0 and PictureChanged set, and returns false.
    bool StorePicture(TbwkPictureView& view);
    // Gives the view the picture of its ImageIndex; an index of 0, below or past the items
    // clears the view's picture.
    void FetchPicture(TbwkPictureView& view);
    void Clear();

    // The pictures as the prepared-report file keeps them: node's children are replaced by one
    // element "item" per picture, in cache order, whose attribute stream holds the picture's
    // bytes as uppercase hexadecimal. A cache stream that cannot be read back throws
    // bw::FileError.
    void WriteXML(TbwkXMLItem& node) const;
    // Clears the cache and fills it from the "item" children of node (other children are
    // skipped), so ImageIndex n is the n-th item again. A stream attribute that is no whole
    // hexadecimal text stops the reading with a bw::Exception naming the item and the
    // position; the pictures before it stay. A stream that cannot take an item throws
    // bw::FileError.
    void ReadXML(const TbwkXMLItem& node);

    // A new item starts a new stream once the last one is longer than this.
    static constexpr qint64 kStreamLimit = 1789569705;

private:
    struct Item {
        int stream;
        qint64 offset;
    };
    QIODevice* streamForNewItem();
    // Appends one item holding bytes; false when the stream cannot take them.
    bool append(const QByteArray& bytes);
    // The bytes of item index (0-based); none when its stream cannot be read.
    std::optional<QByteArray> itemBytes(size_t index) const;

    bool useFileCache_ = false;
    QString tempDir_;
    std::vector<std::unique_ptr<QIODevice>> streams_;
    std::vector<Item> items_;
};

} // namespace bw::report
