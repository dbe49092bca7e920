/*
 * Builds the text object's editor: a tab with a plain-text box and a toolbar, then the display
 * format page and the highlight page, each filled from the object when the dialog opens. The
 * toolbar buttons run the expression, aggregate and format dialogs and insert their results at the
 * caret. The word-wrap button switches wrapping and saves the choice to the report's settings file
 * on every toggle. Nothing reaches the object until WriteTo, which EditMemoText calls only after
 * OK, so Cancel leaves the object as it was.
 */
#include "designer/dialogs/TbwkMemoEditorForm.h"

#include "core/IniFile.h"
#include "designer/DesignerCaptions.h"
#include "designer/DesignerContext.h"
#include "designer/dialogs/TbwkExprEditorForm.h"
#include "designer/dialogs/TbwkFormatEditorForm.h"
#include "designer/dialogs/TbwkHighlightEditorForm.h"
#include "designer/dialogs/TbwkSysMemoEditorForm.h"
#include "platform/Fonts.h"
#include "platform/SystemColors.h"
#include "preview/DialogParts.h"
#include "report/model/TbwkReport.h"
#include "report/views/TbwkMemoView.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace bw::designer {

using preview::ResourceText;
using namespace bw::report;

namespace {

// Settings section under which the WordWrap key is read and written.
const QString kSection = QStringLiteral("Form4.TbwkMemoEditorForm");

} // namespace

TbwkMemoEditorForm::TbwkMemoEditorForm(DesignerContext& designer, const TbwkCustomMemoView& memo)
    : QDialog(designer.Window()), designer_(designer), memo_(memo) {
    LoadDesignerResources();
    setWindowTitle(memo.Name());
    auto* layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    layout->addWidget(Pages);

    auto* textPage = new QWidget(Pages);
    auto* textLayout = new QVBoxLayout(textPage);
    auto* tools = new QHBoxLayout;
    // A null member pointer gives a button with no click handler; the word-wrap button uses this
    // because it reacts to toggled instead.
    const auto tool = [this, tools](const QString& text, void (TbwkMemoEditorForm::*run)()) {
        auto* b = new QToolButton(this);
        b->setText(text);
        if (run)
            connect(b, &QToolButton::clicked, this, run);
        tools->addWidget(b);
        return b;
    };
    ExpressionB = tool(QStringLiteral("[ ]"), &TbwkMemoEditorForm::InsertExpression);
    AggregateB = tool(QStringLiteral("Σ"), &TbwkMemoEditorForm::InsertAggregate);
    FormatB = tool(QStringLiteral("#"), &TbwkMemoEditorForm::InsertFormat);
    WordWrapB = tool(QStringLiteral("↵"), nullptr);
    WordWrapB->setCheckable(true);
    tools->addStretch();
    textLayout->addLayout(tools);
    MemoE = new QPlainTextEdit(textPage);
    // The object's lines are joined with newlines, and Lines splits the box on newlines again, so
    // lines "a" and "b" show as two lines and come back as the same two.
    MemoE->setPlainText(memo.Memo.join(u'\n'));
    // The object's own font (in black) or the designer's memo-editor font.
    const TbwkDesignerSettings& settings = designer.Settings();
    QFont font =
        settings.UseObjectFont
            ? platform::fontFromHeight(memo.Font()->Name(), memo.Font()->Height())
            : QFont(platform::substituteFamily(settings.MemoFontName), settings.MemoFontSize);
    MemoE->setFont(font);
    // Wrapping at the widget's width turns the horizontal scroll bar off, since no line can run
    // past the edge; without wrapping the bar appears as needed.
    const auto wrap = [this](bool on) {
        MemoE->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        MemoE->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    };
    connect(WordWrapB, &QToolButton::toggled, this, wrap);
    // The wrapping choice is kept with the designer's settings.
    try {
        if (std::unique_ptr<IniFile> ini = designer.Report().GetIniFile())
            WordWrapB->setChecked(ini->readBool(kSection, QStringLiteral("WordWrap"), false));
    } catch (const std::exception&) {
        // An unreadable settings store leaves wrapping off.
    }
    // setChecked emits toggled only when the state changes, so an unchecked button (nothing
    // stored, or false) would never set the starting mode without this call.
    wrap(WordWrapB->isChecked());
    // Connected only after the stored value is applied, so reading the setting at start does not
    // write it straight back.
    connect(WordWrapB, &QToolButton::toggled, this, [this](bool on) {
        try {
            if (std::unique_ptr<IniFile> store = designer_.Report().GetIniFile()) {
                store->writeBool(kSection, QStringLiteral("WordWrap"), on);
                store->save();
            }
        } catch (const std::exception&) {
            // A settings store that cannot be written keeps the choice for this run only.
        }
    });
    textLayout->addWidget(MemoE);
    Pages->addTab(textPage, memo.Name());

    FormatPage = new TbwkFormatPage(Pages);
    FormatPage->Show(memo.DisplayFormat());
    Pages->addTab(FormatPage, ResourceText("4500"));
    HighlightPage = new TbwkHighlightPage(Pages);
    HighlightPage->Show(memo.Highlight());
    // The highlight page's condition button opens the same expression editor as the toolbar,
    // against this report.
    HighlightPage->EditExpression = [this](QString& text) {
        return EditExpression(this, designer_.Report(), text);
    };
    Pages->addTab(HighlightPage, ResourceText("3003"));

    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
    // Ctrl+Return closes with OK from inside the text box, where Return adds a line.
    auto* confirm = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(confirm, &QShortcut::activated, this, &QDialog::accept);
    resize(520, 380);
}

QStringList TbwkMemoEditorForm::Lines() const {
    const QString text = MemoE->toPlainText();
    // An empty box gives no lines, where split would return one empty line.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

QString TbwkMemoEditorForm::DelimitedExpression(const QString& expression,
                                                const QString& delimiters) {
    QString text = expression;
    // "<Field>" loses its brackets and becomes "Field"; "<a<b>" holds two "<" and stays whole.
    // With delimiters "[,]" the result is "[Field]"; a delimiter string with no comma opens the
    // text and nothing closes it.
    if (text.startsWith(u'<') && text.endsWith(u'>') && text.count(u'<') == 1)
        text = text.mid(1, text.size() - 2);
    const qsizetype comma = delimiters.indexOf(u',');
    const QString open = comma >= 0 ? delimiters.left(comma) : delimiters;
    const QString close = comma >= 0 ? delimiters.mid(comma + 1) : QString();
    return open + text + close;
}

QString TbwkMemoEditorForm::FormatSuffix(int kind, const QString& format,
                                         const QString& separator) {
    switch (kind) {
    case fkNumeric: {
        QString number = format;
        // Each comma, minus or dot in the number format becomes the separator's first character,
        // or a dot when the separator is empty; format "%2.2f" with separator "," gives "
        // #n%2,2f".
        const QChar decimal = separator.isEmpty() ? u'.' : separator.at(0);
        for (QChar& c : number)
            if (c == u',' || c == u'-' || c == u'.')
                c = decimal;
        return QStringLiteral(" #n") + number;
    }
    case fkDateTime:
        return QStringLiteral(" #d") + format;
    case fkBoolean:
        return QStringLiteral(" #b") + format;
    // Any other kind adds no suffix.
    default:
        return {};
    }
}

void TbwkMemoEditorForm::InsertExpression() {
    QString expression;
    // A cancelled editor or an empty expression inserts nothing.
    if (EditExpression(this, designer_.Report(), expression) && !expression.isEmpty())
        MemoE->insertPlainText(DelimitedExpression(expression, memo_.ExpressionDelimiters));
}

void TbwkMemoEditorForm::InsertAggregate() {
    QString text;
    if (AskAggregate(designer_, text))
        MemoE->insertPlainText(text);
}

void TbwkMemoEditorForm::InsertFormat() {
    // The format dialog starts from a default format, not from the object's display format.
    TbwkFormat format;
    TbwkFormatEditorForm dialog(format, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    dialog.Page->WriteTo(format);
    // The suffix goes inside the expression the caret has just closed.
    QTextCursor cursor = MemoE->textCursor();
    const QString text = MemoE->toPlainText();
    const int at = cursor.position();
    // The suffix is written only when the character just before the caret is "]", and one place
    // back, inside the brackets: "[Price]" with the caret after it becomes "[Price #n%2.2f]".
    // Anywhere else the chosen format is not inserted.
    if (at == 0 || text.at(at - 1) != u']')
        return;
    cursor.setPosition(at - 1);
    cursor.insertText(FormatSuffix(format.Kind, format.FormatStr, format.DecimalSeparator));
}

void TbwkMemoEditorForm::WriteTo(TbwkCustomMemoView& memo) const {
    memo.Memo = Lines();
    FormatPage->WriteTo(memo.DisplayFormat());
    // The highlight page gets the object itself, whose font becomes the base of the highlight's
    // font.
    HighlightPage->WriteTo(memo.Highlight(), memo);
}

bool EditMemoText(DesignerContext& designer, TbwkCustomMemoView& memo) {
    // The dialog only reads the object; it is written only when the dialog returns Accepted.
    TbwkMemoEditorForm dialog(designer, memo);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.WriteTo(memo);
    return true;
}

} // namespace bw::designer
