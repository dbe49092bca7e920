#pragma once

#include "core/PropertyRegistry.h"
#include "report/persist/PropDataValues.h"

#include <QImage>
#include <functional>

namespace bw::report {

// A picture held by a report object: one graphic in its stored form (bitmap, JPEG, PNG, ...),
// kept byte for byte so templates keep what they carried, and decoded on demand for drawing.
// In templates it travels as its "Data" in PropData.
class TbwkPicture : public Persistent {
    BW_DECLARE_CLASS

public:
    bool IsEmpty() const { return data_.GraphicClass.isEmpty(); }
    const TbwkPictureData& Data() const { return data_; }
    // Every change of the graphic goes through here (reading "Data" from a template too) and
    // is announced to OnChange.
    void SetData(const TbwkPictureData& data);
    void Clear() { SetData({}); }
    // Takes a picture file's bytes, its format told by its first bytes (bitmap, JPEG, PNG,
    // metafile, GIF, icon); false, with the picture unchanged, when no format is recognised.
    bool SetFromFileBytes(const QByteArray& bytes);
    // The graphic as an image, decoded once; a null image when empty, for a metafile (which no
    // codec here reads) or when the codec cannot read it.
    QImage Image() const;
    // The graphic as a file of its format (the stored form without its length in front where
    // the format stores one); empty when empty or when the stored form is broken.
    QByteArray FileBytes() const;
    // Why Image() is null for a picture that is not empty (a metafile, a damaged file, an image
    // too large to decode), in words for the report's errors; empty when the image decodes.
    QString DecodeProblem() const;
    // A Windows metafile (placeable WMF or EMF): kept byte for byte, not drawn.
    bool IsMetafile() const { return data_.GraphicClass == "TMetafile"; }

    void DefineProperties(PropDataFiler& filer) override;

    // Called after the graphic changed; the owning view marks its picture changed.
    std::function<void()> OnChange;

private:
    // Decoded images larger than this (in MiB of pixels) are refused.
    static constexpr int kDecodeLimitMiB = 256;
    QImage decode() const;

    TbwkPictureData data_;
    mutable QImage image_;
    mutable QString decodeProblem_;
    mutable bool decoded_ = false;
};

} // namespace bw::report
