/*
 * Runs the report through StartRun while the script's onRunLine hook reports each line it
 * executes. Lines of the main unit are checked against the mode, a pause request and the editor's
 * breakpoints. On a stop the line is marked in the memo and a nested event loop runs until
 * resume(), Stop() or the destructor quits it, and control then returns into the script. start()
 * blocks for the whole run, and the commands given while stopped reach it from inside that nested
 * loop. The fields state_, mode_ and waiting_ carry the run between these calls.
 */
#include "designer/code/TbwkScriptDebugger.h"

#include "designer/code/TbwkSyntaxMemo.h"

#include "core/Error.h"
#include "core/ScriptValue.h"
#include "core/TextCodec.h"
#include "report/model/TbwkReport.h"
#include "script/TktScript.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopedValueRollback>

namespace bw::designer {

namespace {

// How often a run that does not stop lets window messages through.
constexpr int kMessageIntervalMs = 50;

} // namespace

// Booleans are checked before null. A conversion that throws shows the exception's message in
// place of the value.
QString DebugValueText(const ScriptValue& value) {
    if (value.kind() == ValueKind::Boolean)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.isNull())
        return QStringLiteral("Null");
    try {
        if (value.isString())
            return u'\'' + value.toWideString() + u'\'';
        return value.toWideString();
    } catch (const Exception& e) {
        return e.message();
    }
}

TbwkScriptDebugger::TbwkScriptDebugger(TbwkSyntaxMemo& memo, report::TbwkReport& report)
    : memo_(memo), report_(report) {}

// The hook captures this, so it is removed before the debugger goes away. Quitting a waiting loop
// lets a nested stopOn() return.
TbwkScriptDebugger::~TbwkScriptDebugger() {
    detach();
    if (waiting_)
        waiting_->quit();
}

script::TktScript& TbwkScriptDebugger::script() const {
    return report_.Script();
}

void TbwkScriptDebugger::setState(TbwkDebugState state) {
    state_ = state;
    if (OnStateChanged)
        OnStateChanged();
}

// The hook stays until detach() or until Stop() replaces it.
void TbwkScriptDebugger::attach() {
    script().onRunLine = [this](script::TktScript& sender, const QString& unit,
                                const QByteArray& place) { onLine(sender, unit, place); };
}

void TbwkScriptDebugger::detach() {
    script().onRunLine = nullptr;
}

// When Idle this starts a run and blocks until it ends; otherwise resume() acts only if the run is
// Paused.
void TbwkScriptDebugger::Run() {
    if (state_ == TbwkDebugState::Idle)
        start(TbwkDebugMode::Run);
    else
        resume(TbwkDebugMode::Run);
}

void TbwkScriptDebugger::StepInto() {
    if (state_ == TbwkDebugState::Idle)
        start(TbwkDebugMode::StepInto);
    else
        resume(TbwkDebugMode::StepInto);
}

void TbwkScriptDebugger::StepOver() {
    if (state_ == TbwkDebugState::Idle)
        start(TbwkDebugMode::StepOver);
    else
        resume(TbwkDebugMode::StepOver);
}

void TbwkScriptDebugger::RunToCursor() {
    // The condition "F4" marks the breakpoint as temporary: stopOn() removes it when it is hit,
    // and start() removes any left when the run ends.
    memo_.AddBreakpoint(memo_.CaretPos().line, QStringLiteral("F4"));
    Run();
}

void TbwkScriptDebugger::Pause() {
    if (state_ == TbwkDebugState::Running) {
        pauseRequested_ = true;
        // A plain Run without breakpoints runs detached, so the hook is attached here for the next
        // line to reach shouldStop(), where pauseRequested_ forces a stop.
        attach();
    }
}

void TbwkScriptDebugger::Stop() {
    if (state_ == TbwkDebugState::Idle)
        return;
    // Until the run has unwound, every line it still reports stops the whole program again: a
    // procedure's activation clears its stop when it returns, and the one that called it would
    // run on. start() takes this hook away when the run ends.
    script().onRunLine = [this](script::TktScript&, const QString&, const QByteArray&) {
        script().stopProgram();
    };
    script().stopProgram();
    report_.SetTerminated(true);
    stoppedLine_ = 0;
    // The state stays Running rather than Idle because start() is still on the stack below the
    // script. Quitting the loop lets stopOn() return into the script, which then unwinds.
    setState(TbwkDebugState::Running); // the run unwinds; start() ends it
    if (waiting_)
        waiting_->quit();
}

void TbwkScriptDebugger::start(TbwkDebugMode mode) {
    if (!StartRun)
        return;
    mode_ = mode;
    firstStop_ = true;
    pauseRequested_ = false;
    stoppedScope_ = nullptr;
    // With nothing to stop on, a plain Run leaves the hook off.
    if (mode != TbwkDebugMode::Run || memo_.BreakpointCount() > 0)
        attach();
    else
        detach();
    // Counts from the run's start until the first message pump, 50 ms later.
    sinceMessages_.start();
    setState(TbwkDebugState::Running);
    // However the run ends, nothing of the debugger stays attached to the script.
    try {
        StartRun();
    } catch (...) {
        detach();
        memo_.RemoveTemporaryBreakpoints();
        memo_.SetActiveLine(-1);
        stoppedLine_ = 0;
        setState(TbwkDebugState::Idle);
        throw;
    }
    detach();
    memo_.RemoveTemporaryBreakpoints();
    memo_.SetActiveLine(-1);
    stoppedLine_ = 0;
    setState(TbwkDebugState::Idle);
}

void TbwkScriptDebugger::resume(TbwkDebugMode mode) {
    if (state_ != TbwkDebugState::Paused)
        return;
    mode_ = mode;
    // With no breakpoints a plain Run has nothing to stop on, so the hook is dropped.
    if (mode == TbwkDebugMode::Run && memo_.BreakpointCount() == 0)
        detach();
    memo_.SetActiveLine(-1);
    stoppedLine_ = 0;
    setState(TbwkDebugState::Running);
    if (waiting_)
        waiting_->quit();
}

bool TbwkScriptDebugger::shouldStop(script::TktScript& sender, int line) const {
    // A pause request or StepInto stops on every line. StepOver stops when no scope is recorded,
    // on the same script instance, or once that instance is no longer active; otherwise only a
    // breakpoint stops.
    if (pauseRequested_ || mode_ == TbwkDebugMode::StepInto)
        return true;
    if (mode_ == TbwkDebugMode::StepOver) {
        // The same procedure again, or a caller once the procedure returned.
        if (!stoppedScope_ || &sender == stoppedScope_ || !stoppedScope_->runState().active)
            return true;
    }
    return memo_.HasBreakpoint(line);
}

void TbwkScriptDebugger::onLine(script::TktScript& sender, const QString& unitName,
                                const QByteArray& place) {
    // Lines reported while not Running are passed over, so no stop nests inside a paused one.
    if (!unitName.isEmpty() || state_ != TbwkDebugState::Running)
        return; // lines of included units are not in the editor
    int line = 0;
    try {
        // A place that does not parse, or a line below 1, never stops the run.
        line = script::TktScript::parsePlace(place).line;
    } catch (const Exception&) {
        return;
    }
    if (line >= 1 && shouldStop(sender, line)) {
        stopOn(sender, line);
        return;
    }
    // Window messages are let through at most every 50 ms of running, checked on each reported
    // line.
    if (sinceMessages_.elapsed() >= kMessageIntervalMs) {
        sinceMessages_.start();
        QCoreApplication::processEvents();
    }
}

void TbwkScriptDebugger::stopOn(script::TktScript& sender, int line) {
    pauseRequested_ = false;
    // Removes the temporary run-to-cursor breakpoint on its first hit.
    if (memo_.BreakpointCondition(line) == QLatin1String("F4"))
        memo_.RemoveBreakpoint(line);
    // Once per run, each editor line is marked with whether the script has code on it; the gutter
    // shows these marks.
    if (firstStop_) {
        firstStop_ = false;
        for (int l = 1; l <= memo_.Lines().size(); ++l)
            memo_.SetRunLine(l, script().isCodeLine(QString(), l));
    }
    stoppedLine_ = line;
    stoppedScope_ = &sender;
    memo_.SetActiveLine(line);
    memo_.SetPos(1, line);
    setState(TbwkDebugState::Paused);
    if (OnStopped)
        OnStopped();
    // OnStopped may already have called Run, a step or Stop. Entering the loop then would wait
    // forever, because their quit() found no loop.
    if (state_ != TbwkDebugState::Paused)
        return; // the handler went on already
    QEventLoop loop;
    // waiting_ points at this loop only while it runs, and is restored when stopOn() returns.
    QScopedValueRollback waiting(waiting_, &loop);
    loop.exec();
    // Restarted so that the time spent stopped does not trigger a message pump at once.
    sinceMessages_.start();
}

QString TbwkScriptDebugger::Evaluate(const QString& expression) {
    if (state_ == TbwkDebugState::Idle)
        return QStringLiteral("not accessible");
    try {
        // The expression is encoded to code page 936 for the script. When evaluateFailed is set,
        // the value holds the error text, which is shown without quotes or formatting.
        const ScriptValue value = script().evaluateText(codec::encode936(expression));
        if (script().runState().evaluateFailed)
            return value.toWideString();
        return DebugValueText(value);
    } catch (const Exception& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace bw::designer
