// The designer window's code tab: the code editor, code completion, compile errors and the
// script debugger with its watch window and evaluation dialog.
#include "designer/DesignerCaptions.h"
#include "designer/TbwkDesignerFormPrivate.h"

#include "core/TextCodec.h"
#include "designer/code/TbwkCodeCompletion.h"
#include "designer/code/TbwkScriptDebugger.h"
#include "designer/code/TbwkSyntaxMemo.h"
#include "designer/code/TbwkWatchWindow.h"
#include "report/model/TbwkReport.h"
#include "script/TktScript.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>

namespace bw::designer {

void TbwkDesignerForm::createCodeEditor() {
    d_->code = new TbwkSyntaxMemo(d_->stack);
    d_->code->SetGutter(true);
    d_->stack->addWidget(d_->code);
    d_->code->OnChange = [this] {
        if (loadingScript_)
            return;
        // The code editor keeps its own undo: the report is marked modified directly.
        modified_ = true;
        updateCommands();
    };
    d_->code->OnCaretMove = [this] {
        if (!currentPage_)
            showCaretPosition();
    };
    d_->code->OnCodeCompletion = [this](const QString& expression,
                                        QList<TbwkCompletionEntry>& list) {
        list = ScriptCompletions(report_, expression);
    };
}

void TbwkDesignerForm::showCaretPosition() {
    if (!d_->panels[1])
        return; // the status bar is made after the code editor
    d_->panels[1]->setText(
        QStringLiteral("%1; %2").arg(d_->code->CaretPos().line).arg(d_->code->CaretPos().column));
    d_->panels[2]->clear();
}

void TbwkDesignerForm::loadScriptIntoEditor() {
    QScopedValueRollback loading(loadingScript_, true);
    d_->code->SetLanguage(report_.ScriptLanguage);
    d_->code->LoadTextLines(report_.ScriptText);
}

void TbwkDesignerForm::applyCodeSettings() {
    QFont font(settings_.ScriptFontName);
    font.setPointSize(std::max(1, settings_.ScriptFontSize));
    d_->code->setFont(font);
    if (d_->watches && d_->watches->Expressions() != settings_.WatchList) {
        QList<TbwkWatch> watches;
        for (const QString& expression : settings_.WatchList)
            watches.append({expression, true});
        d_->watches->SetWatches(watches);
    }
}

void TbwkDesignerForm::showCompileError() {
    const bw::script::TktScript& script = report_.Script();
    const auto place = bw::script::TktScript::parsePlace(script.compileError().place());
    SetCurrentPage(nullptr);
    d_->code->SetPos(std::max(1, place.column), std::max(1, place.line));
    d_->code->ShowMessage(script.compileError().text());
    d_->code->setFocus();
}

void TbwkDesignerForm::createDebugger() {
    d_->watches = new TbwkWatchWindow(this);
    auto* dock = new QDockWidget(d_->watches->windowTitle(), this);
    dock->setObjectName(QStringLiteral("ToolWindowWatches"));
    // A tool window that is shown or hidden, never closed.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    dock->setWidget(d_->watches);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->hide();

    d_->debugger = std::make_unique<TbwkScriptDebugger>(*d_->code, report_);
    d_->debugger->StartRun = [this] { Preview(); };
    d_->debugger->OnStopped = [this] { showDebugStop(); };
    d_->debugger->OnStateChanged = [this] {
        followDebugState(d_->debugger->State());
        updateDebugCommands();
    };
    d_->lowerTimer = new QTimer(this);
    d_->lowerTimer->setSingleShot(true);
    d_->lowerTimer->setInterval(200);
    connect(d_->lowerTimer, &QTimer::timeout, this, [this] {
        // Below the preview again: a window without modality is blocked by it.
        if (!d_->overPreview || d_->debugger->State() != TbwkDebugState::Running ||
            windowModality() == Qt::NonModal)
            return;
        reshowWithModality(Qt::NonModal);
        if (QWidget* preview = QApplication::activeModalWidget(); preview && preview != this) {
            preview->raise();
            preview->activateWindow();
        }
    });
    d_->watches->Evaluate = [this](const QString& e) { return d_->debugger->Evaluate(e); };
    d_->watches->AskExpression = [this](const QString& initial) {
        TbwkEvaluateForm dialog(TbwkEvaluateMode::Watch, {}, this);
        dialog.SetExpression(initial);
        return dialog.exec() == QDialog::Accepted ? dialog.Expression() : QString();
    };
    d_->watches->OnListChanged = [this] { settings_.WatchList = d_->watches->Expressions(); };

    // Step, evaluate, breakpoint and run to cursor act only on the code tab.
    const auto onCode = [this](const std::function<void()>& run) {
        return [this, run] {
            if (!currentPage_)
                run();
        };
    };
    QMenu* menu = menuBar()->addMenu(DesignerCaption(QStringLiteral("MenuRun")));
    const auto add = [&](const char* name, const QKeySequence& key,
                         const std::function<void()>& run) {
        const QString command = QString::fromLatin1(name);
        QAction* action = addCommand(command, DesignerCaption(command), key, run);
        menu->addAction(action);
        addAction(action);
    };
    add("ScriptRun", Qt::Key_F9, [this] { d_->debugger->Run(); });
    add("ScriptStepInto", Qt::Key_F7, onCode([this] { d_->debugger->StepInto(); }));
    add("ScriptStepOver", Qt::Key_F8, onCode([this] { d_->debugger->StepOver(); }));
    add("ScriptRunToCursor", Qt::Key_F4, onCode([this] { d_->debugger->RunToCursor(); }));
    add("ScriptPause", QKeySequence(), [this] { d_->debugger->Pause(); });
    add("ScriptStop", QKeySequence(Qt::CTRL | Qt::Key_F2), [this] { d_->debugger->Stop(); });
    add("ScriptBreakpoint", Qt::Key_F5,
        onCode([this] { d_->code->ToggleBreakpoint(d_->code->CaretPos().line); }));
    add("ScriptEvaluate", QKeySequence(Qt::CTRL | Qt::Key_F7),
        onCode([this] { evaluateSelection(); }));
    QAction* watchCommand = dock->toggleViewAction();
    watchCommand->setObjectName(QStringLiteral("ViewWatches"));
    d_->commands.insert(QStringLiteral("ViewWatches"), watchCommand);
    menu->addAction(watchCommand);
    updateDebugCommands();
}

TbwkEvaluateForm* TbwkDesignerForm::EvaluateDialog() const {
    return d_->evaluate.data();
}

void TbwkDesignerForm::evaluateSelection() {
    if (!d_->evaluate) {
        d_->evaluate = new TbwkEvaluateForm(
            TbwkEvaluateMode::Evaluate,
            [this](const QString& e) { return d_->debugger->Evaluate(e); }, this);
        d_->evaluate->setAttribute(Qt::WA_DeleteOnClose);
    }
    d_->evaluate->SetExpression(codec::decode936(d_->code->SelectedText()));
    d_->evaluate->show();
    d_->evaluate->raise();
}

void TbwkDesignerForm::showDebugStop() {
    // The window comes to the front above the modal preview, on the code tab.
    d_->lowerTimer->stop();
    setEnabled(true);
    SetCurrentPage(nullptr);
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        // A modal window shown later (the preview) takes the input from every other window:
        // shown again as a modal window, this one is the topmost while the run is stopped.
        if (!d_->overPreview)
            d_->ownModality = windowModality();
        reshowWithModality(Qt::ApplicationModal);
    }
    d_->overPreview = true;
    show();
    raise();
    activateWindow();
    d_->code->setFocus();
    d_->watches->Refresh();
}

void TbwkDesignerForm::reshowWithModality(Qt::WindowModality modality) {
    // A window's modality takes effect when it is shown.
    hide();
    setWindowModality(modality);
    show();
}

void TbwkDesignerForm::followDebugState(TbwkDebugState state) {
    if (!d_->overPreview)
        return;
    switch (state) {
    case TbwkDebugState::Paused:
        d_->lowerTimer->stop();
        break;
    case TbwkDebugState::Running:
        // The preview takes the input again once the run goes on without stopping (steps stop
        // again at once, so the window is not shown anew for each of them).
        d_->lowerTimer->start();
        break;
    case TbwkDebugState::Idle:
        d_->lowerTimer->stop();
        d_->overPreview = false;
        if (windowModality() != d_->ownModality)
            reshowWithModality(d_->ownModality);
        break;
    }
}

void TbwkDesignerForm::updateDebugCommands() {
    const TbwkDebugState state = d_->debugger->State();
    // While a run goes on, nothing may replace or change the report under it: only the
    // debugger's commands and those that read stay enabled.
    static const QStringList kept = {"ScriptRun",         "ScriptStepInto", "ScriptStepOver",
                                     "ScriptRunToCursor", "ScriptPause",    "ScriptStop",
                                     "ScriptBreakpoint",  "ScriptEvaluate", "ViewWatches",
                                     "EditCopy",          "EditFind",       "EditFindNext"};
    if (state != TbwkDebugState::Idle) {
        for (auto it = d_->commands.cbegin(); it != d_->commands.cend(); ++it)
            if (!kept.contains(it.key()) && it.value()->isEnabled()) {
                it.value()->setEnabled(false);
                if (!d_->disabledForRun.contains(it.value()))
                    d_->disabledForRun.append(it.value());
            }
    } else if (!d_->disabledForRun.isEmpty()) {
        for (QAction* action : std::exchange(d_->disabledForRun, {}))
            action->setEnabled(true);
        updateCommands();
    }
    d_->tabs->setEnabled(state == TbwkDebugState::Idle);
    Command("ScriptPause")->setEnabled(state == TbwkDebugState::Running);
    Command("ScriptStop")->setEnabled(state != TbwkDebugState::Idle);
    d_->watches->Refresh();
}

// ---- the script as the code tab shows it

QStringList TbwkDesignerForm::ScriptLines() const {
    return d_->code->TextLines();
}

void TbwkDesignerForm::SetScriptLines(const QStringList& lines) {
    if (lines == ScriptLines())
        return;
    {
        QScopedValueRollback loading(loadingScript_, true);
        d_->code->LoadTextLines(lines);
    }
    takeScript();
    SetModified(true);
}

void TbwkDesignerForm::ShowScriptPosition(int line, int column) {
    SetCurrentPage(nullptr);
    const QList<QByteArray>& lines = d_->code->Lines();
    line = std::clamp(line, 0, int(lines.size()) - 1);
    d_->code->SetPos(std::clamp(column, 0, int(lines[line].size())) + 1, line + 1);
    d_->code->setFocus();
}

void TbwkDesignerForm::takeScript() {
    if (loadingScript_)
        return;
    const QStringList lines = ScriptLines();
    if (lines != report_.ScriptText)
        report_.ScriptText = lines;
}

} // namespace bw::designer
