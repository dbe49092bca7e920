/*
 * Implements the test double for the platform UI services. Every dialog call first appends a Shown
 * record to shown_, then answers from a queue, taking from the front. Message boxes draw from
 * answers_, while text, file, colour, font, printer and folder questions all share the one texts_
 * queue, so a test must queue their answers in the order the dialogs are asked. Launched links are
 * only collected.
 */
#include "support/RecordingUiServices.h"

namespace bw::platform {

MessageButton RecordingUiServices::messageBox(const QString& text, const QString& caption,
                                              MessageIcon icon, MessageButtons buttons) {
    shown_.push_back({text, caption, icon, buttons});
    // An empty answer queue does not cancel a message box: the first of the offered buttons is
    // returned instead.
    if (answers_.empty())
        return firstButtonOf(buttons);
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
    // The caption fills both the text and caption fields, so texts() lists it; the filter argument
    // is ignored.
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
    // Example: "Arial,12,bold" gives family Arial at 12 points, bold and not italic; a lone
    // "Arial" keeps the font's point size.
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
