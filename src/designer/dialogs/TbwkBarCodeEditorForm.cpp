/*
 * Edits a barcode object through a private copy. The constructor copies the view into edited_,
 * builds the controls from the original's settings and connects every control's change signal to
 * refresh. refresh writes the controls into the copy with WriteTo, resizes it when auto-size is
 * off, draws it scaled and centred into the preview label, and shows either the symbol's readable
 * text or its error. Only EditBarCode's OK path writes the settings into the caller's object, so
 * cancelling leaves it as it was. originalText_ decides whether WriteTo unbinds an object from its
 * data field.
 */
#include "designer/dialogs/TbwkBarCodeEditorForm.h"

#include "designer/DesignerCaptions.h"
#include "designer/DesignerContext.h"
#include "designer/dialogs/TbwkExprEditorForm.h"
#include "designer/dialogs/TbwkMemoEditorForm.h"
#include "platform/Canvas.h"
#include "platform/EntryPoint.h"
#include "preview/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace bw::designer {

using preview::ResourceText;
using report::TbwkBarCodeView;

namespace {

// The rotation list's items carry these values as their data; a view rotation matching none of
// them leaves the first item, 0, current.
constexpr int kRotations[] = {0, 90, 180, 270};
// The label's fixed size; refresh draws into an image 2 pixels smaller each way and fits the
// symbol within an 8-pixel margin.
constexpr QSize kPreviewSize(360, 200);

} // namespace

TbwkBarCodeEditorForm::TbwkBarCodeEditorForm(DesignerContext& designer, const TbwkBarCodeView& view)
    : QDialog(designer.Window()), designer_(designer), originalText_(view.Text),
      edited_(std::make_unique<TbwkBarCodeView>()) {
    LoadDesignerResources();
    setWindowTitle(view.Name() + QStringLiteral(" - ") + view.GetDescription());
    // The copy also takes the original's data set, so a field-bound symbol still previews; the
    // dialog itself only ever writes to this copy.
    edited_->Assign(&view);
    edited_->SetDataSet(view.DataSet());
    // Drawn as the designer draws it: an expression or a field shows a sample symbol.
    edited_->SetState(bw::Component::csDesigning, true);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* textRow = new QHBoxLayout;
    TextE = new QLineEdit(view.Text, this);
    textRow->addWidget(TextE);
    ExpressionB = new QToolButton(this);
    ExpressionB->setText(QStringLiteral("[ ]"));
    connect(ExpressionB, &QToolButton::clicked, this,
            [this] { platform::Guarded([this] { InsertExpression(); }); });
    textRow->addWidget(ExpressionB);
    form->addRow(ResourceText("propText"), textRow);

    TypeCB = new QComboBox(this);
    TypeCB->addItems(report::BarCodeTypeNames());
    // BarType is used directly as a row of BarCodeTypeNames, and WriteTo casts the row back, so
    // the name list order must match the type order.
    TypeCB->setCurrentIndex(view.BarType);
    form->addRow(ResourceText("propBarType"), TypeCB);
    CheckSumCB = new QCheckBox(ResourceText("bcCalcChecksum"), this);
    CheckSumCB->setChecked(view.CalcCheckSum);
    form->addRow(QString(), CheckSumCB);
    ShowTextCB = new QCheckBox(ResourceText("bcShowText"), this);
    ShowTextCB->setChecked(view.ShowText);
    form->addRow(QString(), ShowTextCB);
    RotationCB = new QComboBox(this);
    for (int degrees : kRotations) {
        RotationCB->addItem(QString::number(degrees), degrees);
        if (degrees == view.Rotation())
            RotationCB->setCurrentIndex(RotationCB->count() - 1);
    }
    form->addRow(ResourceText("propRotation.TbwkBarCodeView"), RotationCB);
    ZoomE = new QDoubleSpinBox(this);
    ZoomE->setRange(TbwkBarCodeView::kMinZoom, TbwkBarCodeView::kMaxZoom);
    ZoomE->setDecimals(2);
    ZoomE->setSingleStep(0.25);
    ZoomE->setValue(view.Zoom());
    form->addRow(ResourceText("propZoom.TbwkBarCodeView"), ZoomE);
    LevelCB = new QComboBox(this);
    LevelCB->addItems({QStringLiteral("L (7%)"), QStringLiteral("M (15%)"),
                       QStringLiteral("Q (25%)"), QStringLiteral("H (30%)")});
    // Same row-to-value correspondence as the type list, for the four QR levels.
    LevelCB->setCurrentIndex(view.QRLevel);
    form->addRow(ResourceText("propQRLevel"), LevelCB);
    layout->addLayout(form);

    PreviewL = new QLabel(this);
    PreviewL->setFixedSize(kPreviewSize);
    PreviewL->setAlignment(Qt::AlignCenter);
    PreviewL->setFrameShape(QFrame::Box);
    layout->addWidget(PreviewL);
    StatusL = new QLabel(this);
    StatusL->setWordWrap(true);
    layout->addWidget(StatusL);
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));

    // Every change rewrites the whole copy and redraws the preview; nothing is updated piecemeal.
    const auto changed = [this] { platform::Guarded([this] { refresh(); }); };
    connect(TextE, &QLineEdit::textChanged, this, changed);
    connect(TypeCB, &QComboBox::currentIndexChanged, this, changed);
    connect(RotationCB, &QComboBox::currentIndexChanged, this, changed);
    connect(LevelCB, &QComboBox::currentIndexChanged, this, changed);
    connect(CheckSumCB, &QCheckBox::toggled, this, changed);
    connect(ShowTextCB, &QCheckBox::toggled, this, changed);
    connect(ZoomE, &QDoubleSpinBox::valueChanged, this, changed);
    // Drawn once before the dialog shows, so PreviewImage and the status line have content from
    // the start.
    refresh();
}

TbwkBarCodeEditorForm::~TbwkBarCodeEditorForm() = default;

void TbwkBarCodeEditorForm::WriteTo(TbwkBarCodeView& view) const {
    // Compared with the text the dialog opened with: changing only the zoom keeps a field binding,
    // while any different text clears both the data set and DataField, in the preview copy too.
    if (TextE->text() != originalText_) {
        // A typed value replaces the field the object showed.
        view.Text = TextE->text();
        view.SetDataSet(nullptr);
        view.DataField.clear();
    }
    view.BarType = report::TbwkBarCodeType(TypeCB->currentIndex());
    view.CalcCheckSum = CheckSumCB->isChecked();
    view.ShowText = ShowTextCB->isChecked();
    view.SetRotation(RotationCB->currentData().toInt());
    view.SetZoom(ZoomE->value());
    view.QRLevel = report::TbwkQRLevel(LevelCB->currentIndex());
    // Runs last so an auto-sized object's size follows the new type, rotation and zoom.
    view.ApplyAutoSize();
}

QImage TbwkBarCodeEditorForm::PreviewImage() const {
    return PreviewL->pixmap().toImage();
}

void TbwkBarCodeEditorForm::InsertExpression() {
    QString expression;
    // Cancelling or an empty expression leaves the text unchanged; otherwise the delimited
    // expression goes in at the cursor.
    if (EditExpression(this, designer_.Report(), expression) && !expression.isEmpty())
        TextE->insert(TbwkMemoEditorForm::DelimitedExpression(expression, QStringLiteral("[,]")));
}

void TbwkBarCodeEditorForm::refresh() {
    TbwkBarCodeView& view = *edited_;
    WriteTo(view);
    // The preview shows the symbol as the page does, at its size when that fits, centred.
    view.SetLeft(0);
    view.SetTop(0);
    const bool quarter = view.Rotation() == 90 || view.Rotation() == 270;
    // For example rotation 90, width 40, height 100, symbol width 120: across 100, down 40, width
    // becomes 120 and height 40, stored back swapped as width 40, height 120.
    if (!view.AutoSize) {
        const QSizeF natural = view.SymbolSize();
        const double across = quarter ? view.Height() : view.Width();
        const double down = quarter ? view.Width() : view.Height();
        // Linear symbols keep their bar height; the width follows the symbol.
        const double width = std::max(across, natural.width()), height = down;
        view.SetWidth(quarter ? height : width);
        view.SetHeight(quarter ? width : height);
    }
    // Small symbols are shown enlarged, large ones shrunk to fit.
    const double scale = std::min({4.0, (kPreviewSize.width() - 8) / std::max(view.Width(), 1.0),
                                   (kPreviewSize.height() - 8) / std::max(view.Height(), 1.0)});
    QImage image(kPreviewSize - QSize(2, 2), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        platform::Canvas canvas(painter, platform::CanvasTarget::Image);
        // The offsets centre the scaled symbol: (358 - 100 × 3.52) / 2 gives 3 pixels across.
        view.Draw(canvas, scale, scale, (image.width() - view.Width() * scale) / 2,
                  (image.height() - view.Height() * scale) / 2);
    }
    PreviewL->setPixmap(QPixmap::fromImage(image));
    const report::TbwkBarCodeSymbol symbol = view.Symbol();
    StatusL->setText(symbol.valid ? symbol.humanReadable : symbol.error);
}

bool EditBarCode(DesignerContext& designer, TbwkBarCodeView& view) {
    TbwkBarCodeEditorForm dialog(designer, view);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only an accepted dialog writes to the caller's object.
    dialog.WriteTo(view);
    return true;
}

} // namespace bw::designer
