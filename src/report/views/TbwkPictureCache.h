#pragma once

#include <QByteArray>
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
    // appended; without: ImageIndex 0. A stream that cannot take it (a full disk) leaves
    // ImageIndex 0 and returns false.
    bool StorePicture(TbwkPictureView& view);
    // Gives the view the picture of its ImageIndex; an index of 0, below or past the items
    // clears the view's picture.
    void FetchPicture(TbwkPictureView& view);
    void Clear();

    // The cache in a prepared-report file: one child "item" per picture, in order, its bytes in
    // the attribute stream as uppercase hexadecimal.
    void WriteXML(TbwkXMLItem& node) const;
    // Replaces the cache by the items of node. Throws bw::Exception for an item that is no
    // hexadecimal text (the cache is then empty).
    void ReadXML(const TbwkXMLItem& node);

    // A new item starts a new stream once the last one is longer than this.
    static constexpr qint64 kStreamLimit = 1789569705;

private:
    struct Item {
        int stream;
        qint64 offset;
    };
    QIODevice* streamForNewItem();
    bool appendItem(const QByteArray& file);
    // The bytes of a 1-based item; none when it cannot be read.
    std::optional<QByteArray> itemBytes(int index) const;

    bool useFileCache_ = false;
    QString tempDir_;
    std::vector<std::unique_ptr<QIODevice>> streams_;
    std::vector<Item> items_;
};

} // namespace bw::report
