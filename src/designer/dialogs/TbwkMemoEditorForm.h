#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace bw::report {
class TbwkCustomMemoView;
}

namespace bw::designer {

class DesignerContext;
class TbwkFormatPage;
class TbwkHighlightPage;

// The text object's editor: its text (with tools that insert an expression, an aggregate or a
// format suffix), its display format and its highlight, on three pages.
class TbwkMemoEditorForm : public QDialog {
    Q_OBJECT

public:
    TbwkMemoEditorForm(DesignerContext& designer, const report::TbwkCustomMemoView& memo);

    // The text box's lines.
    QStringList Lines() const;
    // Writes the text, the display format and the highlight to the object.
    void WriteTo(report::TbwkCustomMemoView& memo) const;

    // The toolbar's commands: each runs its dialog and inserts the result at the caret.
    void InsertExpression();
    void InsertAggregate();
    void InsertFormat();
    // An expression editor result as the object shows expressions: <...> with a single "<"
    // loses its brackets, and the text goes between the object's delimiters.
    static QString DelimitedExpression(const QString& expression, const QString& delimiters);
    // The suffix a display format adds to an expression: " #n" with the separators of the
    // number format made the decimal separator, " #d", " #b", or nothing for text.
    static QString FormatSuffix(int kind, const QString& format, const QString& separator);

    QTabWidget* Pages;
    QPlainTextEdit* MemoE;
    QToolButton *ExpressionB, *AggregateB, *FormatB, *WordWrapB;
    TbwkFormatPage* FormatPage;
    TbwkHighlightPage* HighlightPage;
    QPushButton *OkB, *CancelB;

private:
    DesignerContext& designer_;
    const report::TbwkCustomMemoView& memo_;
};

// Edits a text object in the memo editor; true when it closed with OK.
bool EditMemoText(DesignerContext& designer, report::TbwkCustomMemoView& memo);

} // namespace bw::designer
