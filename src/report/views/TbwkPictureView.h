#pragma once

#include "report/model/TbwkPicture.h"
#include "report/views/TbwkView.h"

class QIODevice;

namespace bw::report {

// A picture (bitmap, JPEG, PNG, GIF, icon; metafiles are kept but not drawn), stretched into
// the object's box with or without its aspect ratio, or at its own size, optionally centred.
// The picture may come from the template, from a file named by FileLink (bracketed
// expressions allowed) or from a binary field of the data source.
class TbwkPictureView : public TbwkView {
    BW_DECLARE_CLASS

public:
    explicit TbwkPictureView(bw::Component* AOwner = nullptr);

    TbwkPicture& Picture() { return picture_; }
    const TbwkPicture& Picture() const { return picture_; }
    bool AutoSize = false;
    bool Center = false;
    bool KeepAspectRatio = true;
    bool Stretched = true;
    // Smoothed stretching also on screen (printing always smooths).
    bool HightQuality = false;
    QString FileLink;
    // 1-based index into the prepared pages' picture cache; 0 for none.
    int ImageIndex = 0;

    // Run-time flags: whether Picture and ImageIndex are written to templates (the prepared
    // pages and the designer's snapshots switch them), and whether the picture changed since
    // the cache last took it.
    bool PictureStored = true;
    bool ImageIndexStored = false;
    bool PictureChanged = false;

    // With on and a picture present, the object takes the picture's size in pixels.
    void ApplyAutoSize(bool on);
    // Reads a picture from the stream (from its start, or from where it stands), after an
    // optional 8-byte header (16-bit 1, 16-bit 256, 32-bit length of the rest); the format is
    // told by the bytes. False, with the picture cleared, when no format is recognised.
    bool ReadPicture(QIODevice& stream, bool fromStart);
    // Loads the file (script method LoadFromFile); a missing or unreadable file clears the
    // picture and adds an error line to the report.
    void LoadFromFile(const QString& fileName);

    void Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY, double offsetX,
              double offsetY) override;
    // The view's data, then the picture: from FileLink when set, else from the bound field
    // when it is a binary field.
    void GetData() override;
    QString GetDescription() const override;
    // The view's list, then ImageIndex always. The picture itself is not written: whoever
    // stores the list (the prepared pages) first hands a changed picture (PictureChanged) to
    // its TbwkPictureCache, whose StorePicture sets ImageIndex and clears the flag, and later
    // fetches the picture back by that index.
    QByteArray GetDiff(const TbwkComponent* reference) override;

    // The largest picture accepted from a file or a field, in bytes.
    static constexpr qint64 kMaxPictureBytes = 256 * 1024 * 1024;

private:
    void addError(const QString& message) const;

    TbwkPicture picture_;
    // A picture that cannot be drawn is reported once per view, not for every page or record.
    mutable bool problemReported_ = false;
};

} // namespace bw::report
