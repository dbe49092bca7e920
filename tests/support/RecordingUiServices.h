#pragma once

#include "platform/UiServices.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <vector>

namespace bw::platform {

// Records what was shown and answers from a queue of prepared answers (the default answer is
// the first button offered): the services tests register.
class RecordingUiServices : public UiServices {
public:
    struct Shown {
        QString text;
        QString caption;
        MessageIcon icon;
        MessageButtons buttons;
    };

    MessageButton messageBox(const QString& text, const QString& caption, MessageIcon icon,
                             MessageButtons buttons) override;
    void showError(const QString& text) override;

    // Text input records its prompt like a message (icon Question, no buttons) and takes the
    // next queued text; none queued cancels.
    bool inputText(const QString& caption, const QString& prompt, QString& value) override;

    // File dialogs record their caption like a message (icon Question) and take the next queued
    // text; none queued cancels.
    bool askFileName(FileDialogKind kind, const QString& caption, const QString& filter,
                     QString& fileName) override;

    // The colour, font and printer questions record their caption like a message (icon
    // Question) and take the next queued text: a colour name ("#ff0000"), a font as
    // "Family,points[,bold][,italic]", a printer name; none queued cancels.
    bool askColor(const QString& caption, QColor& color) override;
    bool askFont(const QString& caption, QFont& font) override;
    bool askPrinter(const QString& caption, QString& printerName) override;
    // The folder question records its caption like a message and takes the next queued text.
    bool askFolder(const QString& caption, QString& folder) override;

    void queueAnswer(MessageButton answer) { answers_.push_back(answer); }
    void queueText(const QString& text) { texts_.push_back(text); }
    const std::vector<Shown>& shown() const { return shown_; }
    // The texts shown, in order.
    QStringList texts() const;
    void clear() { shown_.clear(); }
    // The links handed to the platform, in order.
    const QList<QUrl>& opened() const { return opened_; }

protected:
    bool launch(const QUrl& url) override;

private:
    // Records the question and takes the next queued text; false when none is queued.
    bool takeText(const QString& caption, QString& text);

    QList<QUrl> opened_;
    std::vector<Shown> shown_;
    std::vector<MessageButton> answers_;
    std::vector<QString> texts_;
};

} // namespace bw::platform
