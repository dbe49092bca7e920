#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>

class QEventLoop;

namespace bw {
class ScriptValue;
}
namespace bw::report {
class TbwkReport;
}
namespace bw::script {
class TktScript;
}

namespace bw::designer {

class TbwkSyntaxMemo;

// Where the debugger stands: no run, a run going on, or a run stopped on a line.
enum class TbwkDebugState { Idle, Running, Paused };

// How a run goes on: to the next breakpoint, to the next line, or to the next line of the same
// procedure (or of a caller, once it returned).
enum class TbwkDebugMode { Run, StepInto, StepOver };

// The script debugger of the designer: it runs the report (through StartRun, the designer's
// preview) with the script's line hook attached, stops on breakpoints or while stepping, marks
// the line in the code editor and waits, processing window messages, until it is told to go on
// or to stop. Stopping ends the script and terminates the report run; the designer restores the
// template afterwards as after any preview.
class TbwkScriptDebugger {
public:
    TbwkScriptDebugger(TbwkSyntaxMemo& memo, report::TbwkReport& report);
    ~TbwkScriptDebugger();
    TbwkScriptDebugger(const TbwkScriptDebugger&) = delete;
    TbwkScriptDebugger& operator=(const TbwkScriptDebugger&) = delete;

    // The designer's run of the report (a preview); returns when the run ended.
    std::function<void()> StartRun;
    // At every stop, before waiting: the designer shows the code tab, comes to the front and
    // refreshes the watches. A command given here takes effect without waiting.
    std::function<void()> OnStopped;
    // When the state changes (the designer enables its commands).
    std::function<void()> OnStateChanged;

    TbwkDebugState State() const { return state_; }
    // The line stopped on (1-based), 0 when not stopped.
    int StoppedLine() const { return stoppedLine_; }

    // F9: starts a run (the hook attached only when there are breakpoints) or resumes one.
    void Run();
    // F7 and F8: start a run stopping at its first line, or go on to the next line.
    void StepInto();
    void StepOver();
    // F4: a temporary breakpoint ("F4") on the caret's line, then Run.
    void RunToCursor();
    // Stops at the next line that runs.
    void Pause();
    // Ctrl+F2: detaches the hook, stops the script and terminates the report run.
    void Stop();

    // An expression's value in the current state of the run as the evaluation dialog and the
    // watches show it; "not accessible" while no run is going on.
    QString Evaluate(const QString& expression);

private:
    void start(TbwkDebugMode mode);
    void resume(TbwkDebugMode mode);
    void attach();
    void detach();
    void onLine(script::TktScript& sender, const QString& unitName, const QByteArray& place);
    bool shouldStop(script::TktScript& sender, int line) const;
    void stopOn(script::TktScript& sender, int line);
    void setState(TbwkDebugState state);
    script::TktScript& script() const;

    TbwkSyntaxMemo& memo_;
    report::TbwkReport& report_;
    TbwkDebugState state_ = TbwkDebugState::Idle;
    TbwkDebugMode mode_ = TbwkDebugMode::Run;
    bool firstStop_ = true;
    bool pauseRequested_ = false;
    int stoppedLine_ = 0;
    script::TktScript* stoppedScope_ = nullptr;
    QEventLoop* waiting_ = nullptr;
    // While a run goes on without stopping, window messages are let through now and then, so
    // that Pause and Stop reach a long-running script.
    QElapsedTimer sinceMessages_;
};

// A value as the debugger shows it: a Boolean as "True" or "False", a text between single
// quotes, a null value as "Null", anything else as its text.
QString DebugValueText(const ScriptValue& value);

} // namespace bw::designer
