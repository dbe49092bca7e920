#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace bw::report {
class TbwkReport;
}

namespace bw::designer {

class TbwkDataTreeForm;

// The expression editor: a text box above the data tree; a double click on a tree item, or an
// item dropped on the box, inserts the item's text at the caret.
class TbwkExprEditorForm : public QDialog {
    Q_OBJECT

public:
    TbwkExprEditorForm(const QString& expression, report::TbwkReport& report,
                       QWidget* parent = nullptr);
    QString Expression() const;

    QPlainTextEdit* ExprMemo;
    TbwkDataTreeForm* DataTree;
    QPushButton *OkB, *CancelB;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// Runs the expression editor on an expression; true with the result when it closed with OK.
bool EditExpression(QWidget* parent, report::TbwkReport& report, QString& expression);

} // namespace bw::designer
