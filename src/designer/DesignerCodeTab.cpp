// The designer window's code tab: the code editor, code completion, compile errors and the
// script debugger with its watch window and evaluation dialog.
#include "designer/DesignerCaptions.h"
#include "designer/TbwkDesignerForm.h"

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
    code_ = new TbwkSyntaxMemo(stack_);
    code_->SetGutter(true);
    stack_->addWidget(code_);
    code_->OnChange = [this] {
        if (loadingScript_)
            return;
        // The code editor keeps its own undo: the report is marked modified directly.
        modified_ = true;
        updateCommands();
    };
    code_->OnCaretMove = [this] {
        if (!currentPage_)
            showCaretPosition();
    };
    code_->OnCodeCompletion = [this](const QString& expression, QList<TbwkCompletionEntry>& list) {
        list = ScriptCompletions(report_, expression);
    };
}

void TbwkDesignerForm::showCaretPosition() {
    if (!panels_[1])
        return; // the status bar is made after the code editor
    panels_[1]->setText(
        QStringLiteral("%1; %2").arg(code_->CaretPos().line).arg(code_->CaretPos().column));
    panels_[2]->clear();
}

void TbwkDesignerForm::loadScriptIntoEditor() {
    QScopedValueRollback loading(loadingScript_, true);
    code_->SetLanguage(report_.ScriptLanguage);
    code_->LoadTextLines(report_.ScriptText);
}

void TbwkDesignerForm::applyCodeSettings() {
    QFont font(settings_.ScriptFontName);
    font.setPointSize(std::max(1, settings_.ScriptFontSize));
    code_->setFont(font);
    if (watches_ && watches_->Expressions() != settings_.WatchList) {
        QList<TbwkWatch> watches;
        for (const QString& expression : settings_.WatchList)
            watches.append({expression, true});
        watches_->SetWatches(watches);
    }
}

void TbwkDesignerForm::showCompileError() {
    const bw::script::TktScript& script = report_.Script();
    const auto place = bw::script::TktScript::parsePlace(script.compileError().place());
    SetCurrentPage(nullptr);
    code_->SetPos(std::max(1, place.column), std::max(1, place.line));
    code_->ShowMessage(script.compileError().text());
    code_->setFocus();
}

void TbwkDesignerForm::createDebugger() {
    watches_ = new TbwkWatchWindow(this);
    auto* dock = new QDockWidget(watches_->windowTitle(), this);
    dock->setObjectName(QStringLiteral("ToolWindowWatches"));
    // A tool window that is shown or hidden, never closed.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    dock->setWidget(watches_);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->hide();

    debugger_ = std::make_unique<TbwkScriptDebugger>(*code_, report_);
    debugger_->StartRun = [this] { Preview(); };
    debugger_->OnStopped = [this] { showDebugStop(); };
    debugger_->OnStateChanged = [this] {
        followDebugState(debugger_->State());
        updateDebugCommands();
    };
    lowerTimer_ = new QTimer(this);
    lowerTimer_->setSingleShot(true);
    lowerTimer_->setInterval(200);
    connect(lowerTimer_, &QTimer::timeout, this, [this] {
        // Below the preview again: a window without modality is blocked by it.
        if (!overPreview_ || debugger_->State() != TbwkDebugState::Running ||
            windowModality() == Qt::NonModal)
            return;
        reshowWithModality(Qt::NonModal);
        if (QWidget* preview = QApplication::activeModalWidget(); preview && preview != this) {
            preview->raise();
            preview->activateWindow();
        }
    });
    watches_->Evaluate = [this](const QString& e) { return debugger_->Evaluate(e); };
    watches_->AskExpression = [this](const QString& initial) {
        TbwkEvaluateForm dialog(TbwkEvaluateMode::Watch, {}, this);
        dialog.SetExpression(initial);
        return dialog.exec() == QDialog::Accepted ? dialog.Expression() : QString();
    };
    watches_->OnListChanged = [this] { settings_.WatchList = watches_->Expressions(); };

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
    add("ScriptRun", Qt::Key_F9, [this] { debugger_->Run(); });
    add("ScriptStepInto", Qt::Key_F7, onCode([this] { debugger_->StepInto(); }));
    add("ScriptStepOver", Qt::Key_F8, onCode([this] { debugger_->StepOver(); }));
    add("ScriptRunToCursor", Qt::Key_F4, onCode([this] { debugger_->RunToCursor(); }));
    add("ScriptPause", QKeySequence(), [this] { debugger_->Pause(); });
    add("ScriptStop", QKeySequence(Qt::CTRL | Qt::Key_F2), [this] { debugger_->Stop(); });
    add("ScriptBreakpoint", Qt::Key_F5,
        onCode([this] { code_->ToggleBreakpoint(code_->CaretPos().line); }));
    add("ScriptEvaluate", QKeySequence(Qt::CTRL | Qt::Key_F7),
        onCode([this] { evaluateSelection(); }));
    QAction* watchCommand = dock->toggleViewAction();
    watchCommand->setObjectName(QStringLiteral("ViewWatches"));
    commands_.insert(QStringLiteral("ViewWatches"), watchCommand);
    menu->addAction(watchCommand);
    updateDebugCommands();
}

TbwkEvaluateForm* TbwkDesignerForm::EvaluateDialog() const {
    return evaluate_.data();
}

void TbwkDesignerForm::evaluateSelection() {
    if (!evaluate_) {
        evaluate_ = new TbwkEvaluateForm(
            TbwkEvaluateMode::Evaluate, [this](const QString& e) { return debugger_->Evaluate(e); },
            this);
        evaluate_->setAttribute(Qt::WA_DeleteOnClose);
    }
    evaluate_->SetExpression(codec::decode936(code_->SelectedText()));
    evaluate_->show();
    evaluate_->raise();
}

void TbwkDesignerForm::showDebugStop() {
    // The window comes to the front above the modal preview, on the code tab.
    lowerTimer_->stop();
    setEnabled(true);
    SetCurrentPage(nullptr);
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        // A modal window shown later (the preview) takes the input from every other window:
        // shown again as a modal window, this one is the topmost while the run is stopped.
        if (!overPreview_)
            ownModality_ = windowModality();
        reshowWithModality(Qt::ApplicationModal);
    }
    overPreview_ = true;
    show();
    raise();
    activateWindow();
    code_->setFocus();
    watches_->Refresh();
}

void TbwkDesignerForm::reshowWithModality(Qt::WindowModality modality) {
    // A window's modality takes effect when it is shown.
    hide();
    setWindowModality(modality);
    show();
}

void TbwkDesignerForm::followDebugState(TbwkDebugState state) {
    if (!overPreview_)
        return;
    switch (state) {
    case TbwkDebugState::Paused:
        lowerTimer_->stop();
        break;
    case TbwkDebugState::Running:
        // The preview takes the input again once the run goes on without stopping (steps stop
        // again at once, so the window is not shown anew for each of them).
        lowerTimer_->start();
        break;
    case TbwkDebugState::Idle:
        lowerTimer_->stop();
        overPreview_ = false;
        if (windowModality() != ownModality_)
            reshowWithModality(ownModality_);
        break;
    }
}

void TbwkDesignerForm::updateDebugCommands() {
    const TbwkDebugState state = debugger_->State();
    // While a run goes on, nothing may replace or change the report under it: only the
    // debugger's commands and those that read stay enabled.
    static const QStringList kept = {"ScriptRun",         "ScriptStepInto", "ScriptStepOver",
                                     "ScriptRunToCursor", "ScriptPause",    "ScriptStop",
                                     "ScriptBreakpoint",  "ScriptEvaluate", "ViewWatches",
                                     "EditCopy",          "EditFind",       "EditFindNext"};
    if (state != TbwkDebugState::Idle) {
        for (auto it = commands_.cbegin(); it != commands_.cend(); ++it)
            if (!kept.contains(it.key()) && it.value()->isEnabled()) {
                it.value()->setEnabled(false);
                if (!disabledForRun_.contains(it.value()))
                    disabledForRun_.append(it.value());
            }
    } else if (!disabledForRun_.isEmpty()) {
        for (QAction* action : std::exchange(disabledForRun_, {}))
            action->setEnabled(true);
        updateCommands();
    }
    tabs_->setEnabled(state == TbwkDebugState::Idle);
    Command("ScriptPause")->setEnabled(state == TbwkDebugState::Running);
    Command("ScriptStop")->setEnabled(state != TbwkDebugState::Idle);
    watches_->Refresh();
}

} // namespace bw::designer
