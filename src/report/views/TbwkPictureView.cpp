/*
 * Publishes the picture object's properties, loads its picture from a file, a binary field or any
 * stream, and draws it into the object's box. ReadPicture is where bytes arrive: LoadFromFile,
 * GetData and the picture cache's FetchPicture all end there, and it enforces kMaxPictureBytes and
 * strips the optional 8-byte header. Any change to the picture sets PictureChanged through the
 * picture's OnChange, which makes the prepared pages store it in the cache again. Problems go to
 * the report's error list instead of being thrown.
 */
#include "report/views/TbwkPictureView.h"

#include "platform/Canvas.h"
#include "report/model/DiffList.h"
#include "report/model/ReportConstants.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkReport.h"
#include "report/persist/PropDataValues.h"
#include "report/persist/Resources.h"
#include "report/views/DeviceGeometry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace bw::report {

const ClassInfo& TbwkPictureView::staticClassInfo() {
    using P = TbwkPictureView;
    static const ClassInfo info = [] {
        ClassBuilder<P> b("TbwkPictureView", &TbwkView::staticClassInfo());
        b.creatable<bw::Component>();
        // The setter is ApplyAutoSize, so switching AutoSize on resizes the object at once when a
        // picture is present.
        b.boolean("AutoSize", &P::AutoSize, &P::ApplyAutoSize).defaultValue(0);
        b.boolean("Center", &P::Center, &P::Center).defaultValue(0);
        PublishColor(b, 0xFFFFFF);
        PublishCursor(b);
        PublishData(b);
        b.string("FileLink", &P::FileLink, &P::FileLink);
        PublishFrame(b);
        b.boolean("HightQuality", &P::HightQuality, &P::HightQuality).defaultValue(0);
        // ImageIndex and Picture are written only while their run-time flags allow it; by default
        // the picture goes into templates and the index does not.
        b.integer("ImageIndex", &P::ImageIndex, &P::ImageIndex)
            .defaultValue(0)
            .storedWhen([](const P& p) { return p.ImageIndexStored; });
        b.boolean("KeepAspectRatio", &P::KeepAspectRatio, &P::KeepAspectRatio).defaultValue(1);
        b.subObject(
             "Picture", [](const P& p) -> const TbwkPicture& { return p.Picture(); },
             &TbwkPicture::staticClassInfo())
            .storedWhen([](const P& p) { return p.PictureStored; });
        b.boolean("Stretched", &P::Stretched, &P::Stretched).defaultValue(1);
        PublishTag(b);
        PublishURL(b);
        return b.build();
    }();
    return info;
}

TbwkPictureView::TbwkPictureView(bw::Component* AOwner) : TbwkView(AOwner) {
    SetBehaviourFlags(BehaviourFlags() & ~csoDefaultDiff);
    // Matches the published default of Color.
    Color = 0xFFFFFF;
    // Whatever changes the picture (a template, a file, a field, a script) makes the prepared
    // pages store it again.
    picture_.OnChange = [this] { PictureChanged = true; };
}

QString TbwkPictureView::GetDescription() const {
    return Resources().Get(QStringLiteral("obPicture"));
}

QByteArray TbwkPictureView::GetDiff(const TbwkComponent* reference) {
    TbwkDiffList diff(reference != nullptr);
    // Written whatever the reference holds, so every stored object carries its cache index.
    diff.Add("ImageIndex", QByteArray::number(ImageIndex));
    return TbwkView::GetDiff(reference) + diff.Attributes();
}

void TbwkPictureView::ApplyAutoSize(bool on) {
    AutoSize = on;
    // The flag is kept even when no size is taken: an empty picture or one that cannot be decoded
    // leaves the object's size as it is.
    if (!on || picture_.IsEmpty())
        return;
    const QImage image = picture_.Image();
    if (image.isNull())
        return;
    SetWidth(image.width());
    SetHeight(image.height());
}

void TbwkPictureView::addError(const QString& message) const {
    // Outside a TbwkReport the message is dropped.
    if (auto* report = dynamic_cast<TbwkReport*>(Report()))
        report->AddError(Name() + QStringLiteral(": ") + message);
}

bool TbwkPictureView::ReadPicture(QIODevice& stream, bool fromStart) {
    if (fromStart && !stream.isSequential())
        stream.seek(0);
    // A seekable stream is checked by what remains before anything is read; kMaxPictureBytes >> 20
    // gives the 256 in the message.
    if (!stream.isSequential() && stream.size() - stream.pos() > kMaxPictureBytes) {
        addError(QStringLiteral("The picture is larger than %1 MB and is not loaded")
                     .arg(kMaxPictureBytes >> 20));
        picture_.Clear();
        return false;
    }
    // One byte more than the limit is read, so a sequential stream that is too long shows itself
    // by the size read; exactly kMaxPictureBytes bytes still pass.
    QByteArray bytes = stream.read(kMaxPictureBytes + 1);
    if (bytes.size() > kMaxPictureBytes) {
        addError(QStringLiteral("The picture is larger than %1 MB and is not loaded")
                     .arg(kMaxPictureBytes >> 20));
        picture_.Clear();
        return false;
    }
    // Stripped only when the length field equals the rest: 1008 bytes with 1000 in the field leave
    // 1000 bytes to decode.
    if (bytes.size() >= 8 && qFromLittleEndian<quint16>(bytes.constData()) == 1 &&
        qFromLittleEndian<quint16>(bytes.constData() + 2) == 256 &&
        qFromLittleEndian<quint32>(bytes.constData() + 4) == quint32(bytes.size() - 8))
        bytes.remove(0, 8);
    if (!picture_.SetFromFileBytes(bytes)) {
        picture_.Clear();
        return false;
    }
    // Only for this graphic class is AutoSize applied again after a read.
    if (picture_.Data().GraphicClass == "TPNGObject")
        ApplyAutoSize(AutoSize);
    return true;
}

void TbwkPictureView::LoadFromFile(const QString& fileName) {
    const QFileInfo info(fileName);
    QString problem;
    // The message keeps %1 until the end, so one arg call puts in the file name whichever check
    // failed.
    if (!info.exists())
        problem = QStringLiteral("The picture file \"%1\" does not exist");
    else if (!info.isFile())
        problem = QStringLiteral("\"%1\" is no picture file");
    else if (info.size() > kMaxPictureBytes)
        problem = QStringLiteral("The picture file \"%1\" is larger than 256 MB");
    QFile file(fileName);
    if (problem.isEmpty() && !file.open(QIODevice::ReadOnly))
        problem = QStringLiteral("Cannot open the picture file \"%1\". ") + file.errorString();
    if (!problem.isEmpty()) {
        picture_.Clear();
        addError(problem.arg(QDir::toNativeSeparators(fileName)));
        return;
    }
    if (!ReadPicture(file, true))
        addError(QStringLiteral("The file \"%1\" holds no picture of a known format")
                     .arg(QDir::toNativeSeparators(fileName)));
}

void TbwkPictureView::GetData() {
    TbwkView::GetData();
    if (!FileLink.isEmpty()) {
        // A file link takes precedence over a bound field; its expressions are expanded and
        // surrounding blanks dropped.
        LoadFromFile(ExpandExpressions(FileLink).trimmed());
        return;
    }
    // A bound field that is not binary leaves the picture as it is.
    if (!BoundToField() || !DataSet()->IsBlobField(DataField))
        return;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    DataSet()->AssignBlobTo(DataField, buffer);
    buffer.seek(0);
    ReadPicture(buffer, true);
}

void TbwkPictureView::Draw(bw::platform::Canvas& canvas, double scaleX, double scaleY,
                           double offsetX, double offsetY) {
    PrepareDraw(canvas, scaleX, scaleY, offsetX, offsetY);
    PaintBackground();
    const QImage image = picture_.Image();
    // Only a picture that is present but yields no image counts as a problem.
    if (image.isNull() && !picture_.IsEmpty() && !problemReported_) {
        problemReported_ = true;
        addError(picture_.DecodeProblem());
    }
    if (!image.isNull() && image.width() > 0 && image.height() > 0) {
        const int devWidth = box_.width(), devHeight = box_.height();
        QRect target(box_.left, box_.top, devWidth, devHeight);
        const bool smooth = canvas.isPrinter() || HightQuality;
        if (Stretched) {
            if (KeepAspectRatio) {
                // The smaller factor scales both sides. Example: box 200×100, image 400×100: kx
                // 0.5, ky 1, so the height becomes 50 and, when centred, the image moves 25 down.
                const double kx = double(devWidth) / image.width();
                const double ky = double(devHeight) / image.height();
                if (ky > kx)
                    target.setHeight(ToDevicePixel(image.height() * kx));
                else
                    target.setWidth(ToDevicePixel(image.width() * ky));
                if (Center)
                    target.translate((devWidth - target.width()) / 2,
                                     (devHeight - target.height()) / 2);
            }
            canvas.drawImage(target, image, smooth);
        } else {
            // Unstretched, the image is drawn at its own size times the scale and cut at the box's
            // edges by the clip.
            const bw::platform::Canvas::ClipScope clip(canvas);
            canvas.intersectClip(QRect(box_.left, box_.top, devWidth, devHeight));
            const int width = ToDevicePixel(scaleX * image.width());
            const int height = ToDevicePixel(scaleY * image.height());
            target = QRect(box_.left, box_.top, width, height);
            if (Center)
                target.translate((devWidth - width) / 2, (devHeight - height) / 2);
            canvas.drawImage(target, image, smooth);
        }
    }
    // The frame goes on last so the image never covers it.
    PaintFrame();
}

} // namespace bw::report
