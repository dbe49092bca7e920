#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace bw::designer {

class DesignerContext;

// The lines editor: a list of text lines in a multi-line box. Ctrl+Enter in the box closes it
// as OK does, Esc as Cancel.
class TbwkStringsEditorForm : public QDialog {
    Q_OBJECT

public:
    explicit TbwkStringsEditorForm(const QStringList& lines, QWidget* parent = nullptr);
    // The box's text a line each (a final line break adds no empty line).
    QStringList Lines() const;

    QPlainTextEdit* MemoE;
    QPushButton *OkB, *CancelB;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Edits lines in the lines editor; true when it closed with OK and the lines changed.
bool EditStrings(DesignerContext& designer, QStringList& lines);

} // namespace bw::designer
