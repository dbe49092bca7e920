#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QDialogButtonBox;

namespace bw::designer {

// What the evaluation dialog is opened for: evaluating at once (Enter shows the result), or
// entering a watch expression (OK and Cancel, no result).
enum class TbwkEvaluateMode { Evaluate, Watch };

// The evaluation dialog: an expression and, in Evaluate mode, its value in the current state
// of the run. Enter evaluates and then selects the whole expression; Esc closes.
class TbwkEvaluateForm : public QDialog {
    Q_OBJECT

public:
    TbwkEvaluateForm(TbwkEvaluateMode mode, std::function<QString(const QString&)> evaluate,
                     QWidget* parent = nullptr);

    QLineEdit* ExpressionE = nullptr;
    QPlainTextEdit* ResultM = nullptr;
    QDialogButtonBox* Buttons = nullptr;

    QString Expression() const;
    void SetExpression(const QString& text);
    // Evaluates the expression and shows the result.
    void EvaluateNow();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TbwkEvaluateMode mode_;
    std::function<QString(const QString&)> evaluate_;
};

// A watch expression and whether it is computed.
struct TbwkWatch {
    QString expression;
    bool enabled = true;
    friend bool operator==(const TbwkWatch&, const TbwkWatch&) = default;
};

// The watch window: an ordered list of expressions, each shown with its value (or ": disabled")
// and a check box for its enabled state, with buttons to add, delete and edit entries. Values
// come from Evaluate, which says "not accessible" while no run is going on.
class TbwkWatchWindow : public QWidget {
    Q_OBJECT

public:
    explicit TbwkWatchWindow(QWidget* parent = nullptr);

    std::function<QString(const QString&)> Evaluate;
    // Asks for an expression (the evaluation dialog in watch mode); empty when cancelled. Tests
    // answer it themselves.
    std::function<QString(const QString& initial)> AskExpression;
    // When the list changed (the designer keeps it in its settings).
    std::function<void()> OnListChanged;

    const QList<TbwkWatch>& Watches() const { return watches_; }
    void SetWatches(const QList<TbwkWatch>& watches);
    QStringList Expressions() const;
    void AddWatch(const QString& expression);
    void EditWatch(int index);
    void DeleteWatch(int index);
    void SetEnabled(int index, bool enabled);
    // Recomputes the values shown.
    void Refresh();
    // The text an entry shows.
    QString EntryText(int index) const;
    QListWidget& List() const { return *list_; }

private:
    void changed();

    QList<TbwkWatch> watches_;
    QListWidget* list_ = nullptr;
    bool filling_ = false;
};

} // namespace bw::designer
