#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace bw::platform {

// The text a failure shows: an Exception's message, another exception's what() (UTF-8),
// "Out of memory" for a failed allocation, "Unknown error" for anything else.
QString FailureText(const std::exception_ptr& failure);

// Shows a failure as the platform's error message (UiServices::showError).
void ShowFailure(const std::exception_ptr& failure);

using FailureHandler = std::function<void(const std::exception_ptr&)>;

// Runs the work of a Qt entry point (an event handler, a slot, a connected lambda, a timer).
// Qt does not let an exception pass through its event loop, so a failure of any kind stops
// here: it is shown as the platform's error message, or handed to onFailure where a window
// reports errors its own way or a modal loop carries the failure on to its caller. False when
// the work failed.
bool Guarded(const std::function<void()>& work, const FailureHandler& onFailure = {});

} // namespace bw::platform
