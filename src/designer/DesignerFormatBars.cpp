// The designer window's text and frame toolbars: they apply a font, alignment, frame or colour
// to every selected object that has it, and show the values of a single selection.
#include "designer/TbwkDesignerFormPrivate.h"

#include "core/IniFile.h"
#include "designer/DesignerCaptions.h"
#include "designer/TbwkSelectors.h"
#include "designer/workspace/TDesignerWorkspace.h"
#include "platform/Fonts.h"
#include "report/model/TbwkFrame.h"
#include "report/model/TbwkPage.h"
#include "report/model/TbwkReport.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

namespace bw::designer {

using namespace bw::report;

namespace {

// The preset point sizes offered in the size box; any other size can still be typed.
const QStringList kFontSizes = {"5",  "6",  "7",  "8",  "9",  "10", "11", "12", "14", "16",
                                "18", "20", "22", "24", "26", "28", "36", "48", "72"};

} // namespace

// Applies a change to each selected object except the current page and objects marked
// rfDontModify. The callback returns whether it changed the object, and only then is the workspace
// repainted and the form marked modified.
void TbwkDesignerForm::forEachSelected(const std::function<bool(TbwkComponent&)>& change) {
    bool changed = false;
    for (TbwkComponent* c : d_->workspace->Selection()) {
        if (c == currentPage_ || (c->Restrictions() & rfDontModify))
            continue;
        // The call comes before the ||, so every object is still changed after the first one has
        // returned true.
        changed = change(*c) || changed;
    }
    if (changed) {
        d_->workspace->update();
        SetModified(true);
    }
}

// Only objects whose class has a Font property are touched. Each font is copied, changed and set
// back, so a size change keeps that object's own name, style and colour.
void TbwkDesignerForm::changeFont(const std::function<void(TbwkFont&)>& change) {
    forEachSelected([&](TbwkComponent& c) {
        if (!c.classInfo()->FindProperty(QStringLiteral("Font")))
            return false;
        TbwkFont font;
        font.Assign(*c.Font());
        change(font);
        c.SetFont(font);
        return true;
    });
}

void TbwkDesignerForm::createFormatBars() {
    QToolBar* text = addToolBar(DesignerCaption("ToolbarText"));
    text->setObjectName(QStringLiteral("Text"));
    d_->fontName = new QComboBox(text);
    d_->fontName->setEditable(true);
    d_->fontName->setMinimumContentsLength(14);
    fillFontBox();
    text->addWidget(d_->fontName);
    // While the list is open, the highlighted font's name shows in that font beside it.
    d_->fontPreview = new QLabel(this, Qt::ToolTip);
    d_->fontPreview->setFrameStyle(QFrame::Box | QFrame::Plain);
    d_->fontPreview->setMargin(4);
    connect(d_->fontName, &QComboBox::highlighted, this,
            [this](int index) { showFontPreview(d_->fontName->itemText(index)); });
    d_->fontName->view()->installEventFilter(this);
    d_->fontSize = new QComboBox(text);
    d_->fontSize->setEditable(true);
    d_->fontSize->addItems(kFontSizes);
    text->addWidget(d_->fontSize);
    // Choosing a name first records it among the recent fonts, then sets it on the selection.
    connect(d_->fontName, &QComboBox::textActivated, this, [this](const QString& name) {
        command([this, name] {
            chooseFont(name);
            changeFont([&](TbwkFont& font) { font.SetName(name); });
        });
    });
    connect(d_->fontSize, &QComboBox::textActivated, this, [this](const QString& sizeText) {
        command([this, sizeText] {
            bool ok = false;
            const int points = sizeText.trimmed().toInt(&ok);
            // Text that is not a whole number, or is outside 1 to 1638, is ignored: "0" and "12pt"
            // change nothing.
            if (!ok || points <= 0 || points > 1638)
                return;
            changeFont([&](TbwkFont& font) { font.SetSize(points); });
        });
    });
    // Each style button is checkable and sets or clears its own flag bit. Unchecking Italic on a
    // Bold|Italic font leaves Bold.
    const auto styleButton = [this, text](const char* name, const QString& caption, int flag) {
        QAction* action = addCommand(QString::fromLatin1(name), caption, {}, {});
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, flag](bool on) {
            command([this, flag, on] {
                changeFont([&](TbwkFont& font) {
                    font.SetStyle(on ? font.Style() | flag : font.Style() & ~flag);
                });
            });
        });
        text->addAction(action);
    };
    styleButton("TextBold", QStringLiteral("B"), TbwkFont::fsBold);
    styleButton("TextItalic", QStringLiteral("I"), TbwkFont::fsItalic);
    styleButton("TextUnderline", QStringLiteral("U"), TbwkFont::fsUnderline);
    text->addSeparator();
    // Alignment only applies to memo views; other selected objects are skipped and do not count as
    // changed.
    const auto hAlign = [this, text](const char* name, const QString& caption, TbwkHAlign align) {
        QAction* action = addCommand(QString::fromLatin1(name), caption, {}, [this, align] {
            forEachSelected([&](TbwkComponent& c) {
                auto* memo = dynamic_cast<TbwkCustomMemoView*>(&c);
                if (!memo)
                    return false;
                memo->HAlign = align;
                return true;
            });
        });
        text->addAction(action);
    };
    hAlign("TextAlignLeft", QStringLiteral("⇤"), haLeft);
    hAlign("TextAlignCenter", QStringLiteral("↔"), haCenter);
    hAlign("TextAlignRight", QStringLiteral("⇥"), haRight);
    hAlign("TextAlignBlock", QStringLiteral("≡"), haBlock);
    const auto vAlign = [this, text](const char* name, const QString& caption, TbwkVAlign align) {
        QAction* action = addCommand(QString::fromLatin1(name), caption, {}, [this, align] {
            forEachSelected([&](TbwkComponent& c) {
                auto* memo = dynamic_cast<TbwkCustomMemoView*>(&c);
                if (!memo)
                    return false;
                memo->VAlign = align;
                return true;
            });
        });
        text->addAction(action);
    };
    vAlign("TextAlignTop", QStringLiteral("⤒"), vaTop);
    vAlign("TextAlignMiddle", QStringLiteral("↕"), vaCenter);
    vAlign("TextAlignBottom", QStringLiteral("⤓"), vaBottom);
    QAction* fontColor = addCommand(QStringLiteral("TextFontColor"), QStringLiteral("A"), {}, {});
    text->addAction(fontColor);
    // The colour selector pops up under this action's toolbar button, and its choice becomes the
    // font colour of each object with a font.
    connect(fontColor, &QAction::triggered, this, [this, text, fontColor] {
        openColorSelector(*text->widgetForAction(fontColor), [this](uint32_t color) {
            changeFont([&](TbwkFont& font) { font.SetColor(int32_t(color)); });
        });
    });

    QToolBar* frame = addToolBar(DesignerCaption("ToolbarFrame"));
    frame->setObjectName(QStringLiteral("Frame"));
    // With setAll the side mask replaces the frame type; otherwise the side is toggled with XOR. A
    // frame of ftTop|ftLeft becomes ftLeft after FrameTop, and FrameNone clears it to 0.
    const auto frameSide = [this, frame](const char* name, const QString& caption, int sides,
                                         bool setAll) {
        QAction* action = addCommand(QString::fromLatin1(name), caption, {}, [this, sides, setAll] {
            forEachSelected([&](TbwkComponent& c) {
                auto* view = dynamic_cast<TbwkView*>(&c);
                if (!view)
                    return false;
                if (setAll)
                    view->Frame().Typ = sides;
                else
                    view->Frame().Typ ^= sides;
                return true;
            });
        });
        frame->addAction(action);
    };
    frameSide("FrameTop", QStringLiteral("▔"), ftTop, false);
    frameSide("FrameBottom", QStringLiteral("▁"), ftBottom, false);
    frameSide("FrameLeft", QStringLiteral("▏"), ftLeft, false);
    frameSide("FrameRight", QStringLiteral("▕"), ftRight, false);
    frameSide("FrameAll", QStringLiteral("□"), ftLeft | ftRight | ftTop | ftBottom, true);
    frameSide("FrameNone", QStringLiteral("⬚"), 0, true);
    // Each view's shadow flips on its own, so in a mixed selection the shaded ones lose it and the
    // others gain it.
    QAction* shadow = addCommand(QStringLiteral("FrameShadow"), QStringLiteral("▣"), {}, [this] {
        forEachSelected([&](TbwkComponent& c) {
            auto* view = dynamic_cast<TbwkView*>(&c);
            if (!view)
                return false;
            view->Frame().DropShadow = !view->Frame().DropShadow;
            return true;
        });
    });
    frame->addAction(shadow);
    // One builder for the fill and frame colour buttons; apply decides which colour of a view the
    // choice sets.
    const auto colorButton = [this, frame](const char* name, const QString& caption,
                                           std::function<void(TbwkView&, uint32_t)> apply) {
        QAction* action = addCommand(QString::fromLatin1(name), caption, {}, {});
        frame->addAction(action);
        connect(action, &QAction::triggered, this, [this, frame, action, apply] {
            openColorSelector(*frame->widgetForAction(action), [this, apply](uint32_t color) {
                forEachSelected([&](TbwkComponent& c) {
                    auto* view = dynamic_cast<TbwkView*>(&c);
                    if (!view)
                        return false;
                    apply(*view, color);
                    return true;
                });
            });
        });
    };
    colorButton("FrameFillColor", QStringLiteral("▦"),
                [](TbwkView& v, uint32_t color) { v.Color = int(color); });
    colorButton("FrameColor", QStringLiteral("▩"),
                [](TbwkView& v, uint32_t color) { v.Frame().SetColor(int(color)); });
    QAction* style = addCommand(QStringLiteral("FrameStyle"), QStringLiteral("┅"), {}, {});
    frame->addAction(style);
    connect(style, &QAction::triggered, this, [this, frame, style] {
        // A fresh line selector is made on each click, and its choice is applied as the frame
        // style of every selected view.
        auto* selector = new TbwkLineSelector(0);
        selector->OnSelected = [this](TbwkCustomSelector& s) {
            const int picked = static_cast<TbwkLineSelector&>(s).Style();
            forEachSelected([&](TbwkComponent& c) {
                auto* view = dynamic_cast<TbwkView*>(&c);
                if (!view)
                    return false;
                view->Frame().SetStyle(TbwkFrameStyle(picked));
                return true;
            });
        };
        selector->Popup(*frame->widgetForAction(style));
    });
    d_->frameWidth = new QComboBox(frame);
    d_->frameWidth->setEditable(true);
    d_->frameWidth->addItems({"0.1", "0.5", "1", "1.5", "2", "3", "4", "5", "6"});
    frame->addWidget(d_->frameWidth);
    connect(d_->frameWidth, &QComboBox::textActivated, this, [this](const QString& widthText) {
        command([this, widthText] {
            bool ok = false;
            const double width = widthText.trimmed().toDouble(&ok);
            // Widths up to 1000 are accepted only when greater than zero; the negated comparison
            // also rejects NaN.
            if (!ok || !(width > 0) || width > 1000)
                return;
            forEachSelected([&](TbwkComponent& c) {
                auto* view = dynamic_cast<TbwkView*>(&c);
                if (!view)
                    return false;
                view->Frame().SetWidth(width);
                return true;
            });
        });
    });
}

// Hidden when there is no name or the list is closed, so a late highlight cannot leave it showing.
// The family goes through the platform substitution and shows at 24 pixels.
void TbwkDesignerForm::showFontPreview(const QString& family) {
    if (family.isEmpty() || !d_->fontName->view()->isVisible()) {
        d_->fontPreview->hide();
        return;
    }
    QFont font(bw::platform::substituteFamily(family));
    font.setPixelSize(24);
    d_->fontPreview->setFont(font);
    d_->fontPreview->setText(family);
    d_->fontPreview->adjustSize();
    // Right of the open list, or left of it when the screen has no room there; level with the
    // list's top edge, which is above the box when the list opens upward.
    const QWidget* list = d_->fontName->view()->window();
    const QRect listRect = list->geometry();
    const QRect screen = list->screen() ? list->screen()->availableGeometry() : QRect();
    QPoint at(listRect.right() + 2, listRect.top());
    // A list whose right edge is at 800, with a 300-pixel preview and the screen ending at 1000,
    // would put the preview at 802 and overflow it; it then goes 302 pixels left of the list.
    if (screen.isValid() && at.x() + d_->fontPreview->width() > screen.right())
        at.setX(listRect.left() - d_->fontPreview->width() - 2);
    d_->fontPreview->move(at);
    d_->fontPreview->show();
}

void TbwkDesignerForm::fillFontBox() {
    // Signals are blocked so that clearing and refilling the box reach none of the connected
    // handlers. The typed text is put back afterwards.
    const QSignalBlocker block(d_->fontName);
    const QString current = d_->fontName->currentText();
    d_->fontName->clear();
    // The recent fonts first, a line, then every font.
    for (const TbwkRecentFonts::Entry& entry : recentFonts_.Fonts)
        d_->fontName->addItem(entry.name);
    // The separator only goes in when there are recent fonts, so an empty list starts straight
    // with the installed families.
    if (!recentFonts_.Fonts.isEmpty())
        d_->fontName->insertSeparator(d_->fontName->count());
    d_->fontName->addItems(QFontDatabase::families());
    d_->fontName->setEditText(current);
}

void TbwkDesignerForm::chooseFont(const QString& name) {
    if (name.isEmpty())
        return;
    // The second argument depends on whether the font scales smoothly.
    recentFonts_.Choose(name, QFontDatabase::isSmoothlyScalable(name) ? 1 : 2);
    try {
        if (std::unique_ptr<bw::IniFile> ini = report_.GetIniFile()) {
            recentFonts_.Save(*ini);
            ini->save();
        }
    } catch (const std::exception&) {
        // A store that cannot be written keeps the list for this window only.
    }
    // The rebuilt box brings back the old edit text, so the chosen name is set again after it.
    fillFontBox();
    d_->fontName->setEditText(name);
}

// The selector starts at the fill colour of the first selected view, or 0 when none is selected.
// The same start serves the font colour and frame colour buttons.
void TbwkDesignerForm::openColorSelector(QWidget& button,
                                         const std::function<void(uint32_t)>& apply) {
    // The value of the first selected object that has a colour starts the selector.
    uint32_t start = 0;
    for (TbwkComponent* c : d_->workspace->Selection())
        if (auto* view = dynamic_cast<TbwkView*>(c)) {
            start = uint32_t(view->Color);
            break;
        }
    auto* selector = new TbwkColorSelector(start);
    selector->OnSelected = [apply](TbwkCustomSelector& s) {
        apply(static_cast<TbwkColorSelector&>(s).Color());
    };
    selector->Popup(button);
}

void TbwkDesignerForm::showFormatOfSelection() {
    const QList<TbwkComponent*>& selection = d_->workspace->Selection();
    // Only a single non-page selection with a font updates the controls; otherwise they keep their
    // last values.
    if (selection.size() != 1 || selection.first() == currentPage_ ||
        !selection.first()->classInfo()->FindProperty(QStringLiteral("Font")))
        return;
    const TbwkFont& font = *selection.first()->Font();
    d_->fontName->setEditText(font.Name());
    d_->fontSize->setEditText(QString::number(font.Size()));
    Command("TextBold")->setChecked(font.Style() & TbwkFont::fsBold);
    Command("TextItalic")->setChecked(font.Style() & TbwkFont::fsItalic);
    Command("TextUnderline")->setChecked(font.Style() & TbwkFont::fsUnderline);
    // The frame width box follows only views, since other objects have no frame.
    if (auto* view = dynamic_cast<TbwkView*>(selection.first()))
        d_->frameWidth->setEditText(QString::number(view->Frame().Width()));
}

} // namespace bw::designer
