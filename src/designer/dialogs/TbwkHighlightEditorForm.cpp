/*
 * Edits a memo's highlight: a condition, bold, italic and underline, a font colour, and a
 * background that is either transparent or a chosen colour. TbwkHighlightPage keeps the two
 * colours in FontColor and BackColor and shows them as swatches through showColors after each
 * change. It edits the condition only through whatever EditExpression it is given. EditHighlight
 * supplies the expression editor on the designer's report, runs the dialog on the memo's highlight
 * and writes the page back into it only on OK.
 */
#include "designer/dialogs/TbwkHighlightEditorForm.h"

#include "designer/DesignerCaptions.h"
#include "designer/DesignerContext.h"
#include "designer/dialogs/TbwkExprEditorForm.h"
#include "platform/SystemColors.h"
#include "platform/UiServices.h"
#include "preview/DialogParts.h"
#include "report/views/TbwkMemoView.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace bw::designer {

using preview::ResourceText;
using namespace bw::report;

namespace {

// A highlight Color equal to this means a transparent background; Show tests for it, and WriteTo
// stores it when Transparent is picked.
constexpr int32_t kTransparent = 0x1FFFFFFF;

// Asks the platform for a colour starting from a value; false when cancelled.
bool askColor(uint32_t& color) {
    QColor chosen = platform::toQColor(color);
    if (!platform::ui().askColor(QString(), chosen))
        return false;
    // Packs red into the low byte, green next and blue above: red 0x12, green 0x34, blue 0x56 give
    // 0x563412; alpha is dropped.
    color = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
    return true;
}

} // namespace

TbwkHighlightPage::TbwkHighlightPage(QWidget* parent) : QWidget(parent) {
    LoadDesignerResources();
    auto* layout = new QGridLayout(this);
    ConditionE = new QLineEdit(this);
    ConditionB = new QToolButton(this);
    ConditionB->setText(QStringLiteral("..."));
    layout->addWidget(ConditionE, 0, 0, 1, 2);
    layout->addWidget(ConditionB, 0, 2);
    BoldCB = new QCheckBox(QStringLiteral("B"), this);
    ItalicCB = new QCheckBox(QStringLiteral("I"), this);
    UnderlineCB = new QCheckBox(QStringLiteral("U"), this);
    layout->addWidget(BoldCB, 1, 0);
    layout->addWidget(ItalicCB, 1, 1);
    layout->addWidget(UnderlineCB, 1, 2);
    FontColorB = new QToolButton(this);
    layout->addWidget(FontColorB, 2, 0);
    TransparentRB = new QRadioButton(this);
    OtherRB = new QRadioButton(this);
    BackColorB = new QToolButton(this);
    layout->addWidget(TransparentRB, 3, 0);
    layout->addWidget(OtherRB, 3, 1);
    layout->addWidget(BackColorB, 3, 2);
    connect(ConditionB, &QToolButton::clicked, this, [this] {
        QString condition = ConditionE->text();
        // With no EditExpression set the button does nothing; the box changes only when the editor
        // returns true.
        if (EditExpression && EditExpression(condition))
            ConditionE->setText(condition);
    });
    connect(FontColorB, &QToolButton::clicked, this, [this] {
        if (askColor(FontColor))
            showColors();
    });
    connect(BackColorB, &QToolButton::clicked, this, [this] {
        if (askColor(BackColor))
            showColors();
    });
    // The back-colour button is usable only while the other-colour choice is on.
    connect(OtherRB, &QRadioButton::toggled, this, [this](bool on) { BackColorB->setEnabled(on); });
}

void TbwkHighlightPage::showColors() {
    const auto swatch = [](QToolButton* button, uint32_t color) {
        // Each button's background shows its colour by its #rrggbb name.
        button->setStyleSheet(
            QStringLiteral("background-color: %1").arg(platform::toQColor(color).name()));
    };
    swatch(FontColorB, FontColor);
    swatch(BackColorB, BackColor);
}

void TbwkHighlightPage::Show(const TbwkHighlight& highlight) {
    ConditionE->setText(highlight.Condition);
    const int style = highlight.Font()->Style();
    BoldCB->setChecked(style & TbwkFont::fsBold);
    ItalicCB->setChecked(style & TbwkFont::fsItalic);
    UnderlineCB->setChecked(style & TbwkFont::fsUnderline);
    FontColor = uint32_t(highlight.Font()->Color());
    const bool transparent = highlight.Color == kTransparent;
    (transparent ? TransparentRB : OtherRB)->setChecked(true);
    // setChecked fires toggled only on a change, so the button's enabled state is also set
    // directly.
    BackColorB->setEnabled(!transparent);
    // A transparent highlight keeps BackColor as it was, so a later switch to Other starts from
    // that colour.
    if (!transparent)
        BackColor = uint32_t(highlight.Color);
    showColors();
}

void TbwkHighlightPage::WriteTo(TbwkHighlight& highlight, const TbwkCustomMemoView& memo) const {
    highlight.Condition = ConditionE->text();
    // The font starts as a copy of the memo's font, so only style and colour differ; this comes
    // first because Assign would overwrite both.
    highlight.Font()->Assign(*memo.Font());
    // The style is replaced as a whole: bits other than bold, italic and underline are not kept.
    highlight.Font()->SetStyle((BoldCB->isChecked() ? TbwkFont::fsBold : 0) |
                               (ItalicCB->isChecked() ? TbwkFont::fsItalic : 0) |
                               (UnderlineCB->isChecked() ? TbwkFont::fsUnderline : 0));
    highlight.Font()->SetColor(int32_t(FontColor));
    highlight.Color = TransparentRB->isChecked() ? kTransparent : int(BackColor);
}

TbwkHighlightEditorForm::TbwkHighlightEditorForm(const TbwkHighlight& highlight, QWidget* parent)
    : QDialog(parent) {
    auto* layout = new QVBoxLayout(this);
    Page = new TbwkHighlightPage(this);
    Page->Show(highlight);
    layout->addWidget(Page);
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
}

bool EditHighlight(DesignerContext& designer, TbwkCustomMemoView& memo) {
    TbwkHighlightEditorForm dialog(memo.Highlight(), designer.Window());
    // Opens the expression editor over this dialog on the designer's report; the capture by
    // reference holds because the dialog lives until this function returns.
    dialog.Page->EditExpression = [&](QString& text) {
        return EditExpression(&dialog, designer.Report(), text);
    };
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The memo's highlight is written only on OK; the memo itself supplies the base font.
    dialog.Page->WriteTo(memo.Highlight(), memo);
    return true;
}

} // namespace bw::designer
