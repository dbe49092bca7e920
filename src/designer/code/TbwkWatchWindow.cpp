/*
 * Provides the expression evaluation dialog and the watch window. The watch window treats watches_
 * as the source of truth and rebuilds the list widget from it in Refresh. Every edit made through
 * the window goes through changed(), which refreshes the list and then calls OnListChanged;
 * SetWatches refreshes without that call. The filling_ flag makes the window ignore the
 * check-state signals that Refresh itself causes while rebuilding. Expressions come from the
 * AskExpression callback and values from Evaluate; without those callbacks the buttons do nothing
 * and values read "not accessible".
 */
#include "designer/code/TbwkWatchWindow.h"

#include "report/persist/Resources.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

namespace bw::designer {

namespace {

// Looks up a string resource by its key, which is given as Latin-1 text.
QString res(const char* name) {
    return report::Resources().Get(QString::fromLatin1(name));
}

} // namespace

// ---- evaluation dialog

TbwkEvaluateForm::TbwkEvaluateForm(TbwkEvaluateMode mode,
                                   std::function<QString(const QString&)> evaluate, QWidget* parent)
    : QDialog(parent), mode_(mode), evaluate_(std::move(evaluate)) {
    setWindowTitle(res("5500"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(res("5501"), this));
    ExpressionE = new QLineEdit(this);
    layout->addWidget(ExpressionE);
    auto* resultLabel = new QLabel(res("5502"), this);
    layout->addWidget(resultLabel);
    ResultM = new QPlainTextEdit(this);
    ResultM->setReadOnly(true);
    layout->addWidget(ResultM);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Watch mode shows only OK and Cancel and hides the result, so the dialog is shorter. Evaluate
    // mode has no buttons: Enter evaluates (see keyPressEvent), and other keys get QDialog's own
    // handling.
    const bool watch = mode == TbwkEvaluateMode::Watch;
    Buttons->setVisible(watch);
    resultLabel->setVisible(!watch);
    ResultM->setVisible(!watch);
    resize(360, watch ? 100 : 220);
}

QString TbwkEvaluateForm::Expression() const {
    return ExpressionE->text();
}

void TbwkEvaluateForm::SetExpression(const QString& text) {
    ExpressionE->setText(text);
    ExpressionE->selectAll();
}

void TbwkEvaluateForm::EvaluateNow() {
    // Without an evaluate function the result is empty. Selecting the expression afterwards means
    // the next typing replaces it.
    ResultM->setPlainText(evaluate_ ? evaluate_(Expression()) : QString());
    ExpressionE->selectAll();
}

void TbwkEvaluateForm::keyPressEvent(QKeyEvent* event) {
    // In Evaluate mode, Enter is taken here and never reaches QDialog's default handling. In Watch
    // mode it falls through to QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        mode_ == TbwkEvaluateMode::Evaluate) {
        EvaluateNow();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- watch window

TbwkWatchWindow::TbwkWatchWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(res("5900"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    // Captures the local button row by reference, which is fine only because it is called while
    // the constructor runs; run is copied into the connection.
    auto addButton = [&](const char* hint, const QString& text, const std::function<void()>& run) {
        auto* button = new QToolButton(this);
        button->setText(text);
        button->setToolTip(res(hint));
        buttons->addWidget(button);
        connect(button, &QToolButton::clicked, this, run);
    };
    // Asks with an empty starting text. An empty answer counts as cancelled and adds nothing.
    addButton("5901", QStringLiteral("+"), [this] {
        const QString text = AskExpression ? AskExpression(QString()) : QString();
        if (!text.isEmpty())
            AddWatch(text);
    });
    // currentRow() is -1 when no row is selected; DeleteWatch and EditWatch ignore any index out
    // of range.
    addButton("5902", QStringLiteral("-"), [this] { DeleteWatch(list_->currentRow()); });
    addButton("5903", QStringLiteral("..."), [this] { EditWatch(list_->currentRow()); });
    buttons->addStretch();
    layout->addLayout(buttons);
    list_ = new QListWidget(this);
    layout->addWidget(list_);
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { EditWatch(list_->row(item)); });
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Refresh sets check states while it fills the list; without this guard each one would
        // come back through SetEnabled as a user toggle.
        if (filling_)
            return;
        SetEnabled(list_->row(item), item->checkState() == Qt::Checked);
    });
}

void TbwkWatchWindow::SetWatches(const QList<TbwkWatch>& watches) {
    // Replaces the list without calling OnListChanged, so loading watches from settings does not
    // report a change back.
    watches_ = watches;
    Refresh();
}

QStringList TbwkWatchWindow::Expressions() const {
    QStringList result;
    for (const TbwkWatch& w : watches_)
        result.append(w.expression);
    return result;
}

void TbwkWatchWindow::AddWatch(const QString& expression) {
    // A new watch starts enabled and goes to the end of the list.
    watches_.append({expression, true});
    changed();
}

void TbwkWatchWindow::EditWatch(int index) {
    if (index < 0 || index >= watches_.size() || !AskExpression)
        return;
    const QString text = AskExpression(watches_[index].expression);
    // An empty answer is taken as cancel, so a watch can never be edited to an empty expression.
    if (text.isEmpty())
        return;
    watches_[index].expression = text;
    changed();
}

void TbwkWatchWindow::DeleteWatch(int index) {
    if (index < 0 || index >= watches_.size())
        return;
    watches_.removeAt(index);
    changed();
}

void TbwkWatchWindow::SetEnabled(int index, bool enabled) {
    // An unchanged state returns early, so no refresh or change notice follows. Out-of-range
    // indexes are ignored.
    if (index < 0 || index >= watches_.size() || watches_[index].enabled == enabled)
        return;
    watches_[index].enabled = enabled;
    changed();
}

void TbwkWatchWindow::changed() {
    Refresh();
    if (OnListChanged)
        OnListChanged();
}

QString TbwkWatchWindow::EntryText(int index) const {
    // Reads the list widget, so the text is as of the last Refresh.
    return list_->item(index)->text();
}

void TbwkWatchWindow::Refresh() {
    // The rollback restores filling_ when Refresh returns.
    QScopedValueRollback filling(filling_, true);
    // Row selection is kept across the rebuild only while it is still in range. For example, if
    // row 2 of 3 was current and one watch is deleted, the list has 2 rows and no row is selected.
    const int current = list_->currentRow();
    list_->clear();
    for (const TbwkWatch& w : watches_) {
        // A disabled watch is never evaluated. An enabled one shows "not accessible" only when
        // Evaluate is unset.
        const QString value = !w.enabled ? QStringLiteral("disabled")
                              : Evaluate ? Evaluate(w.expression)
                                         : QStringLiteral("not accessible");
        auto* item = new QListWidgetItem(w.expression + QStringLiteral(": ") + value, list_);
        // Without the user-checkable flag the check box would not be shown or toggled.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(w.enabled ? Qt::Checked : Qt::Unchecked);
    }
    if (current >= 0 && current < list_->count())
        list_->setCurrentRow(current);
}

} // namespace bw::designer
