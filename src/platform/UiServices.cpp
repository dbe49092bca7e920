/*
 * Holds the process-wide UiServices object and supplies the shared parts of the interface: link
 * opening by JudgeLink's verdict, clipboard access only inside a GUI application, and a console
 * implementation that prints messages and answers each question with the first button offered.
 */
#include "platform/UiServices.h"

#include "platform/SafeLinks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>

namespace bw::platform {
namespace {

std::unique_ptr<UiServices>& current() {
    // A function-local static, so the console default is made on first use. setUi swaps the object
    // this pointer owns.
    static std::unique_ptr<UiServices> services = std::make_unique<ConsoleUiServices>();
    return services;
}

} // namespace

MessageButton firstButtonOf(MessageButtons buttons) {
    // Bits are scanned from Ok up to Ignore, so All is never chosen: Yes|No answers Yes, and All
    // alone answers Ok.
    for (unsigned bit = 1; bit <= Ignore; bit <<= 1) {
        if (buttons & bit)
            return static_cast<MessageButton>(bit);
    }
    return Ok;
}

bool UiServices::openLink(const QString& address) {
    const LinkDecision decision = JudgeLink(address);
    switch (decision.verdict) {
    case LinkVerdict::Open:
        if (launch(decision.url))
            return true;
        showError(QStringLiteral("Cannot open \"%1\"").arg(address));
        return false;
    case LinkVerdict::Refused:
        showError(QStringLiteral("\"%1\" is not opened: it would start a program").arg(address));
        return false;
    case LinkVerdict::Missing:
        showError(QStringLiteral("The file \"%1\" does not exist").arg(address));
        return false;
    case LinkVerdict::Invalid:
        // An invalid verdict leaves the switch and reaches the shared message below.
        break;
    }
    showError(QStringLiteral("\"%1\" is not a valid link").arg(address));
    return false;
}

QString UiServices::clipboardText() {
    // Only a QGuiApplication has a clipboard, so a console or core application returns empty text
    // before clipboard() is called.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    return QGuiApplication::clipboard()->text();
}

void UiServices::setClipboardText(const QString& text) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(text);
}

UiServices& ui() {
    return *current();
}

std::unique_ptr<UiServices> setUi(std::unique_ptr<UiServices> services) {
    std::unique_ptr<UiServices> previous = std::move(current());
    // A null argument installs a fresh console default, so ui() always has an object to
    // dereference.
    current() = services ? std::move(services) : std::make_unique<ConsoleUiServices>();
    return previous;
}

MessageButton ConsoleUiServices::messageBox(const QString& text, const QString&, MessageIcon icon,
                                            MessageButtons buttons) {
    // Errors and warnings go to standard error and everything else to standard output; the caption
    // is never printed.
    FILE* out = (icon == MessageIcon::Error || icon == MessageIcon::Warning) ? stderr : stdout;
    std::fputs(text.toUtf8().constData(), out);
    std::fputc('\n', out);
    std::fflush(out);
    return firstButtonOf(buttons);
}

void ConsoleUiServices::showError(const QString& text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace bw::platform
