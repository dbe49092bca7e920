/*
 * Edits a private copy of a report's styles in a dialog. The constructor copies the given styles
 * into styles_ and builds the list and buttons. Refill mirrors styles_ into the list widget, so
 * list row i always names styles_ item i. A selection change enables the colour, font and frame
 * buttons and redraws a sample memo in the selected style, and each chooser writes straight into
 * the copy and redraws. The filling_ flag stops list signals raised by Refill or by a reverted
 * rename from being taken as user edits, and EditStyles hands the copy back to the report only
 * when the dialog is accepted.
 */
#include "designer/dialogs/TbwkStyleEditorForm.h"

#include "designer/DesignerCaptions.h"
#include "designer/DesignerContext.h"
#include "designer/TbwkDesigner.h"
#include "designer/TbwkSelectors.h"
#include "designer/dialogs/DialogValues.h"
#include "designer/dialogs/TbwkFrameEditorForm.h"
#include "platform/Canvas.h"
#include "platform/Fonts.h"
#include "platform/UiServices.h"
#include "preview/DialogParts.h"
#include "report/model/TbwkReport.h"
#include "report/persist/Resources.h"
#include "report/views/TbwkMemoView.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

namespace bw::designer {

using preview::ResourceText;
using namespace bw::report;

namespace {

// The open and save filter is the resource caption plus a fixed .bws pattern; Save also appends
// that extension when the name lacks it.
QString styleFilter() {
    return ResourceText("dsStyleFile") + QStringLiteral(" (*.bws)|*.bws");
}

} // namespace

TbwkStyleEditorForm::TbwkStyleEditorForm(const TbwkStyles& styles, DesignerContext* designer,
                                         QWidget* parent)
    : QDialog(parent), styles_(nullptr), designer_(designer) {
    LoadDesignerResources();
    setWindowTitle(ResourceText("5100"));
    // The dialog works only on styles_, and EditStyles gives it back to the report only after OK,
    // so Cancel leaves the report's styles as they were.
    styles_.Assign(styles);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* tools = new QHBoxLayout;
    AddB = AddToolButton(*this, *tools, "5104", &TbwkStyleEditorForm::Add);
    DeleteB = AddToolButton(*this, *tools, "5105", &TbwkStyleEditorForm::Delete);
    // This button gets no slot here; it is connected below to start in-place editing of the
    // current item.
    EditB = AddToolButton(*this, *tools, "5106");
    LoadB = AddToolButton(*this, *tools, "5107", &TbwkStyleEditorForm::Load);
    SaveB = AddToolButton(*this, *tools, "5108", &TbwkStyleEditorForm::Save);
    left->addLayout(tools);
    StylesLB = new QListWidget(this);
    left->addWidget(StylesLB);
    layout->addLayout(left);
    auto* right = new QVBoxLayout;
    // Builds the right-hand column: each call makes a captioned tool button wired to a member slot
    // and stacks it in call order above the sample.
    const auto button = [this, right](const char* caption, void (TbwkStyleEditorForm::*run)()) {
        auto* b = new QToolButton(this);
        b->setText(ResourceText(caption));
        connect(b, &QToolButton::clicked, this, run);
        right->addWidget(b);
        return b;
    };
    ColorB = button("5101", &TbwkStyleEditorForm::ChooseColor);
    FontB = button("5102", &TbwkStyleEditorForm::ChooseFont);
    FrameB = button("5103", &TbwkStyleEditorForm::ChooseFrame);
    SampleL = new QLabel(this);
    // drawSample sizes its image from this label, so the sample memo is centred in a 200 by 100
    // box.
    SampleL->setFixedSize(200, 100);
    right->addWidget(SampleL);
    right->addStretch();
    right->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
    layout->addLayout(right);

    // Every row change, including those Refill causes, goes through selectionChanged, which
    // ignores them while filling_ is set.
    connect(StylesLB, &QListWidget::currentRowChanged, this, [this] { selectionChanged(); });
    connect(EditB, &QToolButton::clicked, this, [this] {
        if (QListWidgetItem* item = StylesLB->currentItem())
            StylesLB->editItem(item);
    });
    // Item text changes come both from the user's in-place edit and from code setting text; only
    // those seen while filling_ is false become renames.
    connect(StylesLB, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!filling_)
            Rename(item->text());
    });
    // Selects the first style; with no styles the row is -1 and the style buttons start disabled.
    Refill(0);
}

TbwkStyleItem* TbwkStyleEditorForm::Current() const {
    // A row of -1 (no selection) or one past the end of styles_ gives nullptr.
    const int row = StylesLB->currentRow();
    return row >= 0 && row < styles_.Count() ? styles_.Items(row) : nullptr;
}

void TbwkStyleEditorForm::Refill(int wanted) {
    {
        // filling_ is true until this block ends and is then restored, so clear, the item inserts
        // and setCurrentRow raise no renames or half-built redraws.
        const QScopedValueRollback filling(filling_, true);
        StylesLB->clear();
        for (int i = 0; i < styles_.Count(); ++i) {
            auto* item = new QListWidgetItem(styles_.Items(i)->Name(), StylesLB);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
        // Clamps to the last row. Deleting row 4 of 5 calls Refill(4) with 4 styles left and
        // selects row 3; with no styles left this becomes -1.
        StylesLB->setCurrentRow(std::min(wanted, styles_.Count() - 1));
    }
    // Runs once after the block so the buttons and the sample match the final selection.
    selectionChanged();
}

void TbwkStyleEditorForm::selectionChanged() {
    if (filling_)
        return;
    const bool selected = Current() != nullptr;
    for (QToolButton* b : {ColorB, FontB, FrameB})
        b->setEnabled(selected);
    drawSample();
}

void TbwkStyleEditorForm::drawSample() {
    // The image is drawn off-screen and filled white first, so with no style, or when drawing
    // throws, the box is plain white with a border.
    QImage image(SampleL->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    if (TbwkStyleItem* style = Current()) {
        try {
            TbwkMemoView sample;
            // Expressions are off so the sample text is shown as written.
            sample.AllowExpressions = false;
            sample.Color = style->Color;
            sample.Font()->Assign(*style->Font());
            sample.Frame().Assign(style->Frame());
            sample.Memo = {ResourceText("dsStyleSample")};
            sample.GapX = 20;
            sample.GapY = 10;
            // The memo is sized to its text plus the gaps, then centred. A 120 by 40 memo in the
            // 200 by 100 image gets left 40 and top 30.
            sample.SetWidth(sample.CalcWidth());
            sample.SetHeight(sample.CalcHeight());
            sample.SetLeft(std::round((image.width() - sample.Width()) / 2));
            sample.SetTop(std::round((image.height() - sample.Height()) / 2));
            QPainter painter(&image);
            platform::Canvas canvas(painter);
            sample.Draw(canvas, 1, 1, 0, 0);
        } catch (const Exception&) {
            // A sample that cannot be drawn leaves the box empty.
        }
    }
    // The grey border is painted after the sample and pulled in one pixel at the right and bottom
    // so it stays inside the image.
    QPainter border(&image);
    border.setPen(QColor(0x80, 0x80, 0x80));
    border.drawRect(image.rect().adjusted(0, 0, -1, -1));
    border.end();
    SampleL->setPixmap(QPixmap::fromImage(image));
}

void TbwkStyleEditorForm::Add() {
    // The new style is appended, so it is the last row; Refill selects it and in-place editing
    // opens so it can be named.
    TbwkStyleItem* style = styles_.Add();
    style->CreateUniqueName();
    Refill(styles_.Count() - 1);
    StylesLB->editItem(StylesLB->currentItem());
}

void TbwkStyleEditorForm::Delete() {
    // The row is checked against styles_ itself so that Delete gets a valid index.
    const int row = StylesLB->currentRow();
    if (row < 0 || row >= styles_.Count())
        return;
    styles_.Delete(row);
    // Refill keeps the same row, which now shows the following style, or the new last style when
    // the deleted one was last.
    Refill(row);
}

void TbwkStyleEditorForm::Rename(const QString& name) {
    TbwkStyleItem* style = Current();
    // Nothing happens when no style is selected or the name did not change.
    if (!style || name == style->Name())
        return;
    // SetName runs under DialogChecksPass. When that reports failure, the item text is set back to
    // the style's name with filling_ on, so the revert is not taken as another rename.
    if (!DialogChecksPass(nullptr, [&] { style->SetName(name); })) {
        const QScopedValueRollback filling(filling_, true);
        StylesLB->currentItem()->setText(style->Name());
    }
}

void TbwkStyleEditorForm::ChooseColor() {
    TbwkStyleItem* style = Current();
    if (!style)
        return;
    // The selector is created on the heap and pops up at the colour button; its callback looks up
    // Current again when a colour is picked and does not keep the style pointer.
    auto* selector = new TbwkColorSelector(uint32_t(style->Color));
    selector->OnSelected = [this](TbwkCustomSelector& s) {
        if (TbwkStyleItem* chosen = Current()) {
            // The style keeps its colour as signed 32-bit and the selector as unsigned; the casts
            // carry the bits across.
            chosen->Color = int32_t(static_cast<TbwkColorSelector&>(s).Color());
            drawSample();
        }
    };
    selector->Popup(*ColorB);
}

void TbwkStyleEditorForm::ChooseFont() {
    TbwkStyleItem* style = Current();
    if (!style)
        return;
    TbwkFont& font = *style->Font();
    // Seeds the font dialog with the style's font: built from name and height, then overlaid with
    // point size and the bold, italic and underline flags.
    QFont chosen = platform::fontFromHeight(font.Name(), font.Height());
    chosen.setPointSize(font.Size());
    chosen.setBold(font.Style() & TbwkFont::fsBold);
    chosen.setItalic(font.Style() & TbwkFont::fsItalic);
    chosen.setUnderline(font.Style() & TbwkFont::fsUnderline);
    // Only a font the system has can be a style's font.
    if (!platform::ui().askFont(ResourceText("5102"), chosen) ||
        !QFontDatabase::families().contains(chosen.family()))
        return;
    font.SetName(chosen.family());
    // A font with no point size, where pointSize() is 0 or less, keeps the style's old size.
    font.SetSize(chosen.pointSize() > 0 ? chosen.pointSize() : font.Size());
    font.SetStyle((chosen.bold() ? TbwkFont::fsBold : 0) |
                  (chosen.italic() ? TbwkFont::fsItalic : 0) |
                  (chosen.underline() ? TbwkFont::fsUnderline : 0) |
                  (chosen.strikeOut() ? TbwkFont::fsStrikeOut : 0));
    drawSample();
}

void TbwkStyleEditorForm::ChooseFrame() {
    TbwkStyleItem* style = Current();
    if (!style)
        return;
    // The frame editor works on its own frame; the style's frame is replaced only when that dialog
    // is accepted.
    TbwkFrameEditorForm dialog(this);
    dialog.Frame().Assign(style->Frame());
    dialog.Refresh();
    if (dialog.exec() != QDialog::Accepted)
        return;
    style->Frame().Assign(dialog.Frame());
    drawSample();
}

void TbwkStyleEditorForm::Load() {
    // Starts in the designer's open folder when there is a designer, otherwise with an empty name.
    QString fileName = designer_ ? designer_->Designer().OpenDir : QString();
    if (!platform::ui().askFileName(platform::FileDialogKind::Open, ResourceText("5107"),
                                    styleFilter(), fileName))
        return;
    // Load errors are handled by DialogChecksPass; the list is refilled at row 0 either way and
    // shows whatever styles_ holds afterwards.
    DialogChecksPass(nullptr, [&] { styles_.LoadFromFile(fileName); });
    Refill(0);
}

void TbwkStyleEditorForm::Save() {
    QString fileName = designer_ ? designer_->Designer().SaveDir : QString();
    if (!platform::ui().askFileName(platform::FileDialogKind::Save, ResourceText("5108"),
                                    styleFilter(), fileName))
        return;
    // The extension check ignores case: a.BWS is kept, while a becomes a.bws.
    if (!fileName.endsWith(QLatin1String(".bws"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".bws");
    DialogChecksPass(nullptr, [&] { styles_.SaveToFile(fileName); });
}

bool EditStyles(DesignerContext& designer) {
    TbwkStyleEditorForm dialog(designer.Report().Styles(), &designer, designer.Window());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    designer.Report().Styles().Assign(dialog.Styles());
    // After the edited styles are copied back, Apply is called on the report's styles.
    designer.Report().Styles().Apply();
    return true;
}

} // namespace bw::designer
