/*
 * Edits a private TbwkFrame copy through tool buttons and two width boxes, each control running
 * one Command through Run. Run changes frame_ from the control's state and then calls Refresh,
 * which puts frame_ back into the controls, so they show the frame rather than what was typed or
 * clicked. Colour and style commands instead pop up a selector whose choice arrives later through
 * SetLineColor, SetLineStyle or SetShadowColor, each ending in Refresh. The line chooser picks
 * which line these edit. EditFrame copies the caller's frame in, calls Refresh and copies back
 * only on OK.
 */
#include "designer/dialogs/TbwkFrameEditorForm.h"

#include "core/Numbers.h"
#include "designer/DesignerCaptions.h"
#include "designer/DesignerContext.h"
#include "designer/TbwkSelectors.h"
#include "designer/dialogs/DialogValues.h"
#include "preview/DialogParts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace bw::designer {

using preview::ResourceText;
using namespace bw::report;

TbwkFrameEditorForm::TbwkFrameEditorForm(QWidget* parent) : QDialog(parent) {
    LoadDesignerResources();
    setWindowTitle(ResourceText("5200"));
    // A checkable button flips its checked state before clicked fires, so Run reads the new state
    // from isChecked.
    const auto button = [this](const char* hint, const QString& text, bool toggle, Command cmd) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(ResourceText(hint));
        b->setCheckable(toggle);
        connect(b, &QToolButton::clicked, this, [this, cmd] { Run(cmd); });
        return b;
    };
    TopB = button("5204", QStringLiteral("▔"), true, cmTop);
    BottomB = button("5205", QStringLiteral("▁"), true, cmBottom);
    LeftB = button("5206", QStringLiteral("▏"), true, cmLeft);
    RightB = button("5207", QStringLiteral("▕"), true, cmRight);
    AllB = button("5208", QStringLiteral("□"), false, cmAllSides);
    NoneB = button("5209", QStringLiteral("⬚"), false, cmNoSides);
    LineColorB = button("5210", QStringLiteral("▉"), false, cmLineColor);
    LineStyleB = button("5211", QStringLiteral("┅"), false, cmLineStyle);
    ShadowB = button("5213", QStringLiteral("◪"), true, cmShadow);
    ShadowColorB = button("5214", QStringLiteral("▉"), false, cmShadowColor);
    const auto widthBox = [this](const char* hint, const QStringList& items, Command cmd) {
        auto* box = new QComboBox(this);
        box->setEditable(true);
        box->addItems(items);
        box->setToolTip(ResourceText(hint));
        // Run reads the box's current text, whether typed or picked from the list.
        connect(box, &QComboBox::textActivated, this, [this, cmd] { Run(cmd); });
        return box;
    };
    LineWidthCB =
        widthBox("5212", {"0,1", "0,5", "1", "1,5", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
                 cmLineWidth);
    ShadowWidthCB =
        widthBox("5215", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, cmShadowWidth);
    LineCB = new QComboBox(this);
    // Captions follow the Line enum's order (All, Left, Right, Top, Bottom) because CurrentLine
    // and Refresh cast the index straight to Line; the side buttons' hint texts serve as the
    // captions.
    LineCB->addItems({ResourceText("5208"), ResourceText("5206"), ResourceText("5207"),
                      ResourceText("5204"), ResourceText("5205")});
    // Starts on Left; each change of line runs Refresh, which shows that line's width and, for
    // All, spreads the left line to all four.
    LineCB->setCurrentIndex(int(Line::Left));
    connect(LineCB, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });

    auto* layout = new QVBoxLayout(this);
    auto* sides = new QGroupBox(ResourceText("5201"), this);
    auto* sidesRow = new QHBoxLayout(sides);
    for (QToolButton* b : {TopB, BottomB, LeftB, RightB, AllB, NoneB})
        sidesRow->addWidget(b);
    layout->addWidget(sides);
    auto* style = new QGroupBox(ResourceText("2321"), this);
    auto* styleGrid = new QGridLayout(style);
    styleGrid->addWidget(new QLabel(ResourceText("5202"), style), 0, 0);
    styleGrid->addWidget(LineCB, 0, 1, 1, 3);
    styleGrid->addWidget(LineColorB, 1, 0);
    styleGrid->addWidget(LineStyleB, 1, 1);
    styleGrid->addWidget(LineWidthCB, 1, 2, 1, 2);
    layout->addWidget(style);
    auto* shadow = new QGroupBox(ResourceText("5203"), this);
    auto* shadowRow = new QHBoxLayout(shadow);
    for (QWidget* w : std::initializer_list<QWidget*>{ShadowB, ShadowColorB, ShadowWidthCB})
        shadowRow->addWidget(w);
    layout->addWidget(shadow);
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
}

TbwkFrameLine& TbwkFrameEditorForm::CurrentLine() {
    // All shares the left line, so whatever is set under All lands on the left line first and
    // Refresh copies it to the others.
    switch (Line(LineCB->currentIndex())) {
    case Line::Right:
        return frame_.RightLine();
    case Line::Top:
        return frame_.TopLine();
    case Line::Bottom:
        return frame_.BottomLine();
    case Line::All:
    case Line::Left:
        break;
    }
    return frame_.LeftLine();
}

void TbwkFrameEditorForm::setSide(int side, bool on) {
    // Typ is a bit set of sides: from Typ 0, turning ftTop on gives ftTop, and turning it off
    // again clears only that bit.
    frame_.Typ = on ? frame_.Typ | side : frame_.Typ & ~side;
}

bool TbwkFrameEditorForm::readWidth(const QString& text, double& width) {
    // The check runs with no parent widget; width is written only when the text reads as a number.
    return DialogChecksPass(nullptr, [&] { width = ReadDialogNumber(text); });
}

void TbwkFrameEditorForm::Run(Command command) {
    switch (command) {
    case cmTop:
        setSide(ftTop, TopB->isChecked());
        break;
    case cmBottom:
        setSide(ftBottom, BottomB->isChecked());
        break;
    case cmLeft:
        setSide(ftLeft, LeftB->isChecked());
        break;
    case cmRight:
        setSide(ftRight, RightB->isChecked());
        break;
    case cmAllSides:
        // Sets the bits directly; the Refresh below checks the four side buttons to match.
        frame_.Typ = ftLeft | ftRight | ftTop | ftBottom;
        break;
    case cmNoSides:
        frame_.Typ = 0;
        break;
    case cmLineColor:
    case cmShadowColor: {
        const bool shadow = command == cmShadowColor;
        auto* selector =
            new TbwkColorSelector(uint32_t(shadow ? frame_.ShadowColor : CurrentLine().Color));
        selector->OnSelected = [this, shadow](TbwkCustomSelector& s) {
            const uint32_t color = static_cast<TbwkColorSelector&>(s).Color();
            shadow ? SetShadowColor(color) : SetLineColor(color);
        };
        selector->Popup(shadow ? *ShadowColorB : *LineColorB);
        // No Refresh here: nothing has changed until the selector reports a choice.
        return;
    }
    case cmLineStyle: {
        auto* selector = new TbwkLineSelector(int(CurrentLine().Style));
        selector->OnSelected = [this](TbwkCustomSelector& s) {
            SetLineStyle(static_cast<TbwkLineSelector&>(s).Style());
        };
        selector->Popup(*LineStyleB);
        return;
    }
    case cmLineWidth:
        // A bad width leaves the line as it was, and the Refresh below puts the stored width back
        // into the box over the typed text.
        if (double width = 0; readWidth(LineWidthCB->currentText(), width))
            CurrentLine().Width = width;
        break;
    case cmShadow:
        frame_.DropShadow = ShadowB->isChecked();
        break;
    case cmShadowWidth:
        if (double width = 0; readWidth(ShadowWidthCB->currentText(), width))
            frame_.ShadowWidth = width;
        break;
    }
    Refresh();
}

void TbwkFrameEditorForm::SetLineColor(uint32_t color) {
    CurrentLine().Color = int(color);
    Refresh();
}

void TbwkFrameEditorForm::SetLineStyle(int style) {
    // Styles outside fsSolid..fsSquare are ignored, with no refresh.
    if (style < fsSolid || style > fsSquare)
        return;
    CurrentLine().Style = TbwkFrameStyle(style);
    Refresh();
}

void TbwkFrameEditorForm::SetShadowColor(uint32_t color) {
    frame_.ShadowColor = int(color);
    Refresh();
}

void TbwkFrameEditorForm::Refresh() {
    TopB->setChecked(frame_.Typ & ftTop);
    BottomB->setChecked(frame_.Typ & ftBottom);
    LeftB->setChecked(frame_.Typ & ftLeft);
    RightB->setChecked(frame_.Typ & ftRight);
    ShadowB->setChecked(frame_.DropShadow);
    TbwkFrameLine& line = CurrentLine();
    // Both width boxes are reset from frame_, replacing any text the user left in them.
    LineWidthCB->setEditText(bw::numbers::formatFloat(line.Width));
    ShadowWidthCB->setEditText(bw::numbers::formatFloat(frame_.ShadowWidth));
    if (Line(LineCB->currentIndex()) == Line::All) {
        // line refers into frame_ and the frame-wide setters rewrite it, so its style, colour and
        // width are copied first; since Refresh ends every command, any change made under All
        // reaches all four lines at once.
        const TbwkFrameStyle style = line.Style;
        const int color = line.Color;
        const double width = line.Width;
        frame_.SetStyle(style);
        frame_.SetColor(color);
        frame_.SetWidth(width);
    }
}

bool EditFrame(DesignerContext& designer, TbwkFrame& frame) {
    TbwkFrameEditorForm dialog(designer.Window());
    dialog.Frame().Assign(frame);
    // The constructor leaves the controls unset, so Refresh must follow the copy before the dialog
    // shows.
    dialog.Refresh();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // On cancel the caller's frame is left untouched.
    frame.Assign(dialog.Frame());
    return true;
}

} // namespace bw::designer
