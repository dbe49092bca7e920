#pragma once

#include <QString>

#include <optional>

namespace bw {

// What ends a command-line run early: Ctrl-C or a termination request (SIGINT, SIGTERM), or a
// time limit. While an object lives, those signals only raise a flag, and the run asks
// requested() where it can stop cleanly (every script statement, every report record and page)
// and unwinds through its own stop, so no half-written output is left behind. A second signal
// of the same kind ends the process as usual, for a run that no longer asks. The previous signal
// handlers come back when the object goes. One object at a time per process.
class RunStopRequest {
public:
    // timeoutSeconds 0: no time limit.
    explicit RunStopRequest(double timeoutSeconds = 0);
    ~RunStopRequest();
    RunStopRequest(const RunStopRequest&) = delete;
    RunStopRequest& operator=(const RunStopRequest&) = delete;

    // Whether a signal arrived or the time is up. Cheap enough to ask before every statement:
    // the time is read from the coarse monotonic clock (a few milliseconds' resolution).
    bool requested();
    bool timedOut() const { return timedOut_; }
    // Why the run stopped, for the command's error line.
    QString message() const;

    // A --timeout value: seconds above 0, fractions allowed; nothing for any other text.
    static std::optional<double> parseSeconds(const QString& text);

private:
    qint64 deadlineMs_ = 0; // on the coarse monotonic clock; 0 without a limit
    QString limitText_;
    bool timedOut_ = false;
    void (*previousInterrupt_)(int) = nullptr;
    void (*previousTerminate_)(int) = nullptr;
};

} // namespace bw
