#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace bw::report {
class TbwkCustomMemoView;
class TbwkHighlight;
} // namespace bw::report

namespace bw::designer {

class DesignerContext;

// The highlight page: the condition (with the expression editor behind its button), bold,
// italic and underline, the font colour, and a transparent or coloured background. The memo
// editor shows it as a page of its own; the highlight dialog holds it alone.
class TbwkHighlightPage : public QWidget {
    Q_OBJECT

public:
    explicit TbwkHighlightPage(QWidget* parent = nullptr);

    void Show(const report::TbwkHighlight& highlight);
    // Stores the condition, the object's font with the chosen styles and colour as the
    // highlight's font, and the background (clTransparent when transparent).
    void WriteTo(report::TbwkHighlight& highlight, const report::TbwkCustomMemoView& memo) const;

    QLineEdit* ConditionE;
    QToolButton *ConditionB, *FontColorB, *BackColorB;
    QCheckBox *BoldCB, *ItalicCB, *UnderlineCB;
    QRadioButton *TransparentRB, *OtherRB;
    uint32_t FontColor = 0, BackColor = 0xFFFFFF;

    // Opens the expression editor on the condition (none: the button does nothing).
    std::function<bool(QString&)> EditExpression;

private:
    void showColors();
};

class TbwkHighlightEditorForm : public QDialog {
    Q_OBJECT

public:
    explicit TbwkHighlightEditorForm(const report::TbwkHighlight& highlight,
                                     QWidget* parent = nullptr);
    TbwkHighlightPage* Page;
    QPushButton *OkB, *CancelB;
};

// Edits a text object's highlight; true when it closed with OK.
bool EditHighlight(DesignerContext& designer, report::TbwkCustomMemoView& memo);

} // namespace bw::designer
