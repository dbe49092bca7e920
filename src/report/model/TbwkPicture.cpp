/*
 * Holds one graphic as a class name plus its stored bytes and turns it into an image only when
 * asked. SetFromFileBytes tells the format from the leading bytes and, for bitmaps, JPEG and
 * metafiles, wraps the file in its length-prefixed stored form; FileBytes undoes that wrapping.
 * Every change passes through SetData, which drops the cached image and fires OnChange. Decoding
 * fills image_, decodeProblem_ and decoded_ together, once per change.
 */
#include "report/model/TbwkPicture.h"

#include "core/PropData.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace bw::report {

namespace {

// The graphic class a picture's bytes are, told by their first bytes; empty when unknown.
QByteArray detectGraphicClass(const QByteArray& bytes) {
    // Matches only when the buffer is long enough to hold magic at that offset, so short or empty
    // input never reads past the end and simply matches nothing.
    auto at = [&](qsizetype offset, QByteArrayView magic) {
        return bytes.size() >= offset + magic.size() &&
               QByteArrayView(bytes).sliced(offset, magic.size()) == magic;
    };
    // The checks run in a fixed order and the first match wins. The icon test comes last because
    // it is the loosest: it needs only six bytes and a little-endian 16-bit value below 2 at
    // offset 2.
    if (at(0, "BM"))
        return "TBitmap";
    if (at(0, "\xFF\xD8"))
        return "TJPEGImage";
    if (at(0, "\x89PNG\r\n\x1A\n"))
        return "TPNGObject";
    if (at(0, "\xD7\xCD\xC6\x9A"))
        return "TMetafile";
    if (bytes.size() >= 100 && at(40, " EMF"))
        return "TMetafile";
    if (at(0, "GIF8"))
        return "TGIFImage";
    if (bytes.size() >= 6 && qFromLittleEndian<quint16>(bytes.constData() + 2) < 2)
        return "TIcon";
    return {};
}

} // namespace

const ClassInfo& TbwkPicture::staticClassInfo() {
    static const ClassInfo info =
        ClassBuilder<TbwkPicture>("TPicture", &Persistent::staticClassInfo()).build();
    return info;
}

void TbwkPicture::SetData(const TbwkPictureData& data) {
    data_ = data;
    // Dropping the cached image and the flag makes the next Image() decode the new data instead of
    // returning the old picture.
    image_ = QImage();
    decoded_ = false;
    if (OnChange)
        OnChange();
}

bool TbwkPicture::SetFromFileBytes(const QByteArray& bytes) {
    const QByteArray graphicClass = detectGraphicClass(bytes);
    // An unknown format leaves data_ untouched and fires no OnChange.
    if (graphicClass.isEmpty())
        return false;
    // Bitmaps, JPEG images and metafiles are stored with their length in front.
    const bool counted =
        graphicClass == "TBitmap" || graphicClass == "TJPEGImage" || graphicClass == "TMetafile";
    SetData({graphicClass, counted ? CountedFileForm(bytes) : bytes});
    return true;
}

QImage TbwkPicture::Image() const {
    // The first call decodes and caches the image and any problem text. Later calls return the
    // cached copy until SetData resets it, even when decoding failed and the image is null.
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
        // A broken counted form throws from the unwrapping. The empty result is then decoded like
        // any unreadable file.
        try {
            return FileFromCountedForm(data_.Stored);
        } catch (const Exception&) {
            return {};
        }
    }
    return data_.Stored;
}

QString TbwkPicture::DecodeProblem() const {
    // Called only for its side effect: it runs the decode if it has not run yet, so decodeProblem_
    // is filled before it is read.
    Image();
    return decodeProblem_;
}

QImage TbwkPicture::decode() const {
    decodeProblem_.clear();
    if (IsEmpty())
        return {};
    if (IsMetafile()) {
        decodeProblem_ = QStringLiteral(
            "The picture is a Windows metafile, which cannot be drawn here; it is kept in the "
            "template");
        return {};
    }
    QByteArray file = FileBytes();
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodeLimitMiB); // a header that lies about the size is refused
    // The size is read from the header before read(), so a refused oversized image can still be
    // described by its dimensions.
    const QSize size = reader.size();
    QImage image = reader.read();
    if (image.isNull()) {
        // Assumes four bytes per pixel. A 10000 × 10000 header gives 10000·10000·4 / 1048576 ≈ 381
        // MiB, above 256, so the size message is chosen. An invalid size or a smaller estimate
        // falls back to the reader's error text.
        const double mib = double(size.width()) * size.height() * 4 / (1 << 20);
        decodeProblem_ =
            size.isValid() && mib > kDecodeLimitMiB
                ? QStringLiteral("The picture of %1 × %2 pixels would take more than %3 MB of "
                                 "memory and is not drawn")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(kDecodeLimitMiB)
                : QStringLiteral("The picture cannot be read (%1) and is not drawn")
                      .arg(reader.errorString());
    }
    return image;
}

void TbwkPicture::DefineProperties(PropDataFiler& filer) {
    // Data is written only when the picture is not empty. Reading it goes through SetData, so
    // OnChange fires and the cache is reset.
    filer.defineBinaryProperty(
        "Data", [this](const QByteArray& bytes) { SetData(DecodePictureData(bytes)); },
        [this] { return EncodePictureData(data_); }, !IsEmpty());
}

} // namespace bw::report
