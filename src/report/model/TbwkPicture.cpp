#include "report/model/TbwkPicture.h"

#include "core/PropData.h"

namespace bw::report {

const ClassInfo& TbwkPicture::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkPicture>("TPicture", &Persistent::staticClassInfo()).build();
    return info;
}

void TbwkPicture::SetData(const TbwkPictureData& data) {
    data_ = data;
}

QImage TbwkPicture::Image() const {
    if (IsEmpty())
        return {};
    QByteArray file = data_.Stored;
    // Bitmaps and JPEG images are stored as a counted file; other codecs store the file itself.
    if (data_.GraphicClass == "TBitmap" || data_.GraphicClass == "TJPEGImage") {
        try {
            file = FileFromCountedForm(data_.Stored);
        } catch (const Exception&) {
            return {};
        }
    }
    return QImage::fromData(file);
}

void TbwkPicture::DefineProperties(PropDataFiler& filer) {
    filer.defineBinaryProperty(
        "Data", [this](const QByteArray& bytes) { SetData(DecodePictureData(bytes)); },
        [this] { return EncodePictureData(data_); }, !IsEmpty());
}

} // namespace bw::report
