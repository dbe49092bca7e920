#include "platform/EntryPoint.h"

#include "core/Error.h"
#include "platform/UiServices.h"

#include <new>

namespace bw::platform {

QString FailureText(const std::exception_ptr& failure) {
    if (!failure)
        return QString();
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return OutOfMemoryText();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void ShowFailure(const std::exception_ptr& failure) {
    ui().showError(FailureText(failure));
}

bool Guarded(const std::function<void()>& work, const FailureHandler& onFailure) {
    if (!work)
        return true;
    std::exception_ptr failure;
    try {
        work();
        return true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Reporting runs outside the handler: showing a message runs a nested event loop.
    try {
        if (onFailure)
            onFailure(failure);
        else
            ShowFailure(failure);
    } catch (...) {
        // A failure while reporting a failure has nowhere left to go but the log.
        qWarning("%s", qUtf8Printable(FailureText(failure)));
    }
    return false;
}

} // namespace bw::platform
