/*
 * Builds a picture dialog that edits its own copy of a picture: Load reads a file, Paste takes the
 * clipboard image, Clear empties it and Copy puts it on the clipboard. Each change runs refresh,
 * which shows the image, shrunk to the 320 x 240 box when larger, with its pixel size, or an empty
 * notice. EditPicture copies the data back to the caller's picture only after OK, so Cancel leaves
 * it as it was.
 */
#include "designer/dialogs/TbwkPictureEditorForm.h"

#include "designer/DesignerCaptions.h"
#include "designer/DesignerContext.h"
#include "platform/UiServices.h"
#include "preview/DialogParts.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace bw::designer {

using preview::ResourceText;

namespace {

// Larger files are no picture anyone edits here; reading them would only exhaust memory.
constexpr qint64 kMaxPictureFileBytes = qint64(256) << 20;

} // namespace

TbwkPictureEditorForm::TbwkPictureEditorForm(const report::TbwkPicture& picture, QWidget* parent)
    : QDialog(parent) {
    LoadDesignerResources();
    // The dialog works on a copy of the data, never on the caller's picture.
    picture_.SetData(picture.Data());
    setWindowTitle(ResourceText("4000"));
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    const auto button = [this, tools](const char* hint, const QString& text,
                                      void (TbwkPictureEditorForm::*run)()) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(ResourceText(hint));
        // Every button here has a handler, so the connection is made without a null check.
        connect(b, &QToolButton::clicked, this, run);
        tools->addWidget(b);
        return b;
    };
    LoadB = button("4001", ResourceText("4001"), &TbwkPictureEditorForm::Load);
    CopyB = button("4002", ResourceText("4002"), &TbwkPictureEditorForm::Copy);
    PasteB = button("4003", ResourceText("4003"), &TbwkPictureEditorForm::Paste);
    ClearB = button("4004", ResourceText("4004"), &TbwkPictureEditorForm::Clear);
    tools->addStretch();
    layout->addLayout(tools);
    ImageL = new QLabel(this);
    ImageL->setFixedSize(320, 240);
    ImageL->setAlignment(Qt::AlignCenter);
    ImageL->setFrameShape(QFrame::Box);
    layout->addWidget(ImageL);
    StatusL = new QLabel(this);
    layout->addWidget(StatusL);
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
    refresh();
}

void TbwkPictureEditorForm::refresh() {
    const QImage image = picture_.Image();
    // An empty picture shows the empty notice; data that holds no readable image shows neither
    // picture nor text.
    if (picture_.IsEmpty() || image.isNull()) {
        ImageL->clear();
        StatusL->setText(picture_.IsEmpty() ? ResourceText("piEmpty") : QString());
        return;
    }
    StatusL->setText(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height()));
    const QSize box = ImageL->size();
    // scaled with a size ignores the aspect ratio, so both a 640 x 480 and an 800 x 200 image are
    // drawn at 320 x 240; smaller images keep their own size.
    const bool larger = image.width() > box.width() || image.height() > box.height();
    ImageL->setPixmap(QPixmap::fromImage(larger ? image.scaled(box) : image));
}

void TbwkPictureEditorForm::Load() {
    // The filter is caption and pattern pairs separated by "|", pictures first and then all files.
    const QString filter =
        ResourceText("ftPictures") +
        QStringLiteral(" (*.bmp *.jpg *.png *.ico *.wmf *.emf)|*.bmp;*.jpg;*.png;"
                       "*.ico;*.wmf;*.emf|") +
        ResourceText("ftAllFiles") + QStringLiteral("|*.*");
    QString fileName;
    if (platform::ui().askFileName(platform::FileDialogKind::Open, ResourceText("4001"), filter,
                                   fileName))
        LoadFile(fileName);
}

bool TbwkPictureEditorForm::LoadFile(const QString& fileName) {
    QFile file(fileName);
    // The size is checked before the file is opened, so an oversized file is never read; it gets
    // the same message as one that will not open.
    if (QFileInfo(fileName).size() > kMaxPictureFileBytes || !file.open(QIODevice::ReadOnly)) {
        platform::ui().showError(QStringLiteral("Cannot open file \"%1\".").arg(fileName));
        return false;
    }
    // The display is refreshed only when the bytes are taken as a picture.
    if (!picture_.SetFromFileBytes(file.readAll())) {
        platform::ui().showError(QStringLiteral("Invalid image format"));
        return false;
    }
    refresh();
    return true;
}

void TbwkPictureEditorForm::Copy() {
    // With no image to copy the clipboard is left alone.
    const QImage image = picture_.Image();
    if (!image.isNull())
        QApplication::clipboard()->setImage(image);
}

void TbwkPictureEditorForm::Paste() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // A clipboard with no image, or no data at all, gives a null image and the error.
    const QImage image =
        data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
    if (image.isNull()) {
        platform::ui().showError(QStringLiteral("Invalid image format"));
        return;
    }
    // A pasted image is kept as a bitmap, the clipboard's own form.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded as BMP in memory and then loaded through the same path as a file.
    image.save(&buffer, "BMP");
    picture_.SetFromFileBytes(bytes);
    refresh();
}

void TbwkPictureEditorForm::Clear() {
    picture_.Clear();
    refresh();
}

bool EditPicture(DesignerContext& designer, report::TbwkPicture& picture) {
    TbwkPictureEditorForm dialog(picture, designer.Window());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only on OK does the edited copy's data go back to the caller's picture.
    picture.SetData(dialog.Picture().Data());
    return true;
}

} // namespace bw::designer
