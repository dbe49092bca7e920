#include "platform/UiServices.h"

#include "platform/SafeLinks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>

namespace bw::platform {
namespace {

std::unique_ptr<UiServices>& current() {
    static std::unique_ptr<UiServices> services = std::make_unique<ConsoleUiServices>();
    return services;
}

MessageButton firstButton(MessageButtons buttons) {
    for (unsigned bit = 1; bit <= Ignore; bit <<= 1) {
        if (buttons & bit)
            return static_cast<MessageButton>(bit);
    }
    return Ok;
}

} // namespace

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
        break;
    }
    showError(QStringLiteral("\"%1\" is not a valid link").arg(address));
    return false;
}

QString UiServices::clipboardText() {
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
    current() = services ? std::move(services) : std::make_unique<ConsoleUiServices>();
    return previous;
}

MessageButton ConsoleUiServices::messageBox(const QString& text, const QString&, MessageIcon icon,
                                            MessageButtons buttons) {
    FILE* out = (icon == MessageIcon::Error || icon == MessageIcon::Warning) ? stderr : stdout;
    std::fputs(text.toUtf8().constData(), out);
    std::fputc('\n', out);
    std::fflush(out);
    return firstButton(buttons);
}

void ConsoleUiServices::showError(const QString& text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

MessageButton RecordingUiServices::messageBox(const QString& text, const QString& caption,
                                              MessageIcon icon, MessageButtons buttons) {
    shown_.push_back({text, caption, icon, buttons});
    if (answers_.empty())
        return firstButton(buttons);
    MessageButton answer = answers_.front();
    answers_.erase(answers_.begin());
    return answer;
}

void RecordingUiServices::showError(const QString& text) {
    shown_.push_back({text, QString(), MessageIcon::Error, Ok});
}

bool RecordingUiServices::inputText(const QString& caption, const QString& prompt, QString& value) {
    shown_.push_back({prompt, caption, MessageIcon::Question, NoButton});
    if (texts_.empty())
        return false;
    value = texts_.front();
    texts_.erase(texts_.begin());
    return true;
}

bool RecordingUiServices::askFileName(FileDialogKind, const QString& caption, const QString&,
                                      QString& fileName) {
    shown_.push_back({caption, caption, MessageIcon::Question, NoButton});
    if (texts_.empty())
        return false;
    fileName = texts_.front();
    texts_.erase(texts_.begin());
    return true;
}

bool RecordingUiServices::takeText(const QString& caption, QString& text) {
    shown_.push_back({caption, caption, MessageIcon::Question, NoButton});
    if (texts_.empty())
        return false;
    text = texts_.front();
    texts_.erase(texts_.begin());
    return true;
}

bool RecordingUiServices::askColor(const QString& caption, QColor& color) {
    QString answer;
    if (!takeText(caption, answer))
        return false;
    color = QColor(answer);
    return true;
}

bool RecordingUiServices::askFont(const QString& caption, QFont& font) {
    QString answer;
    if (!takeText(caption, answer))
        return false;
    const QStringList parts = answer.split(u',');
    font.setFamily(parts.value(0));
    if (parts.size() > 1)
        font.setPointSize(parts[1].toInt());
    font.setBold(parts.contains(QStringLiteral("bold")));
    font.setItalic(parts.contains(QStringLiteral("italic")));
    return true;
}

bool RecordingUiServices::askPrinter(const QString& caption, QString& printerName) {
    return takeText(caption, printerName);
}

bool RecordingUiServices::askFolder(const QString& caption, QString& folder) {
    return takeText(caption, folder);
}

bool RecordingUiServices::launch(const QUrl& url) {
    opened_.append(url);
    return true;
}

QStringList RecordingUiServices::texts() const {
    QStringList result;
    for (const Shown& s : shown_)
        result.append(s.text);
    return result;
}

} // namespace bw::platform
