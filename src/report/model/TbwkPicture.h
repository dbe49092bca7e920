#pragma once

#include "core/PropertyRegistry.h"
#include "report/persist/PropDataValues.h"

#include <QImage>

namespace bw::report {

// A picture held by a report object: one graphic in its stored form (bitmap, JPEG, PNG, ...),
// kept byte for byte so templates keep what they carried, and decoded on demand for drawing.
// In templates it travels as its "Data" in PropData.
class TbwkPicture : public Persistent {
    BW_DECLARE_CLASS

public:
    bool IsEmpty() const { return data_.GraphicClass.isEmpty(); }
    const TbwkPictureData& Data() const { return data_; }
    void SetData(const TbwkPictureData& data);
    void Clear() { SetData({}); }
    // The graphic as an image; a null image when empty or when the codec cannot read it.
    QImage Image() const;

    void DefineProperties(PropDataFiler& filer) override;

private:
    TbwkPictureData data_;
};

} // namespace bw::report
