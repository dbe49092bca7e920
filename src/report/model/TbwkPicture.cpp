#include "report/model/TbwkPicture.h"

#include "core/PropData.h"

#include <QBuffer>
#include <QImageReader>

namespace bw::report {

const ClassInfo& TbwkPicture::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkPicture>("TPicture", &Persistent::staticClassInfo()).build();
    return info;
}

void TbwkPicture::SetData(const TbwkPictureData& data) {
    data_ = data;
    image_ = QImage();
    decoded_ = false;
}

QImage TbwkPicture::Image() const {
    if (!decoded_) {
        image_ = decode();
        decoded_ = true;
    }
    return image_;
}

QByteArray TbwkPicture::FileBytes() const {
    if (IsEmpty())
        return {};
    // Bitmaps, JPEG images and metafiles are stored as a counted file; other formats store the
    // file itself.
    if (data_.GraphicClass == "TBitmap" || data_.GraphicClass == "TJPEGImage" || IsMetafile()) {
        try {
            return FileFromCountedForm(data_.Stored);
        } catch (const Exception&) {
            return {};
        }
    }
    return data_.Stored;
}

QImage TbwkPicture::decode() const {
    if (IsEmpty() || IsMetafile())
        return {};
    QByteArray file = FileBytes();
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodeLimitMiB); // a header that lies about the size is refused
    return reader.read();
}

void TbwkPicture::DefineProperties(PropDataFiler& filer) {
    filer.defineBinaryProperty(
        "Data", [this](const QByteArray& bytes) { SetData(DecodePictureData(bytes)); },
        [this] { return EncodePictureData(data_); }, !IsEmpty());
}

} // namespace bw::report
