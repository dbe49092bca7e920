/*
 * Edits a list of text lines as one plain text box, one list entry per line. The constructor joins
 * the lines with line breaks, and EditStrings reads them back through Lines. It writes to the
 * caller's list only when OK was pressed and the content changed.
 */
#include "designer/dialogs/TbwkStringsEditorForm.h"

#include "designer/DesignerCaptions.h"
#include "designer/DesignerContext.h"
#include "preview/DialogParts.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw::designer {

TbwkStringsEditorForm::TbwkStringsEditorForm(const QStringList& lines, QWidget* parent)
    : QDialog(parent) {
    LoadDesignerResources();
    setWindowTitle(preview::ResourceText("4800"));
    auto* layout = new QVBoxLayout(this);
    MemoE = new QPlainTextEdit(this);
    // Wrapping is off, so each long entry stays on one visible row.
    MemoE->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoE->setPlainText(lines.join(u'\n'));
    MemoE->installEventFilter(this);
    layout->addWidget(MemoE);
    layout->addWidget(preview::AddOkCancelButtons(*this, OkB, CancelB));
    resize(400, 300);
}

QStringList TbwkStringsEditorForm::Lines() const {
    const QString text = MemoE->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    // Only one trailing empty line is dropped: "a\nb\n" gives {a, b}, but "a\n\n" gives {a, ""}.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool TbwkStringsEditorForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MemoE && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Return or Ctrl+Enter closes the dialog with OK and is consumed; plain Enter still
        // inserts a line break.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ControlModifier)) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool EditStrings(DesignerContext& designer, QStringList& lines) {
    TbwkStringsEditorForm dialog(lines, designer.Window());
    // An OK that leaves the lines as they were counts like Cancel: lines stays untouched and the
    // result is false.
    if (dialog.exec() != QDialog::Accepted || dialog.Lines() == lines)
        return false;
    lines = dialog.Lines();
    return true;
}

} // namespace bw::designer
