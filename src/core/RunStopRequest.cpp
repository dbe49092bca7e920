#include "core/RunStopRequest.h"

#include "core/CoarseClock.h"
#include "core/Numbers.h"

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>

namespace bw {
namespace {

// Written by the signal handler, read by the run: a lock-free atomic is safe in both.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onStopSignal(int signal) {
    g_signal.store(signal, std::memory_order_relaxed);
    // The next one of the same kind ends the process: a run stuck outside any stop check can
    // still be ended from the keyboard.
    std::signal(signal, SIG_DFL);
}

} // namespace

RunStopRequest::RunStopRequest(double timeoutSeconds) {
    Q_ASSERT(timeoutSeconds >= 0);
    if (timeoutSeconds > 0) {
        const double limitMs = std::min(std::ceil(timeoutSeconds * 1000), 1e15);
        deadlineMs_ = coarseClockMs() + std::max<qint64>(1, qint64(limitMs));
        limitText_ = numbers::formatFloat(timeoutSeconds);
    }
    g_signal.store(0, std::memory_order_relaxed);
    previousInterrupt_ = std::signal(SIGINT, onStopSignal);
    previousTerminate_ = std::signal(SIGTERM, onStopSignal);
}

RunStopRequest::~RunStopRequest() {
    std::signal(SIGINT, previousInterrupt_ == SIG_ERR ? SIG_DFL : previousInterrupt_);
    std::signal(SIGTERM, previousTerminate_ == SIG_ERR ? SIG_DFL : previousTerminate_);
}

bool RunStopRequest::requested() {
    if (g_signal.load(std::memory_order_relaxed) != 0 || timedOut_)
        return true;
    timedOut_ = deadlineMs_ > 0 && coarseClockMs() >= deadlineMs_;
    return timedOut_;
}

QString RunStopRequest::message() const {
    if (timedOut_)
        return QStringLiteral("Stopped after %1 seconds: nothing was written.").arg(limitText_);
    return QStringLiteral("Stopped: nothing was written.");
}

std::optional<double> RunStopRequest::parseSeconds(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || !(seconds > 0))
        return std::nullopt;
    return seconds;
}

} // namespace bw
