#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace bw::platform {

enum class MessageIcon { None, Information, Warning, Error, Question };

// The two file dialogs.
enum class FileDialogKind { Open, Save };

// Buttons of a message box, as a set; the answer is one of them.
enum MessageButton : unsigned {
    NoButton = 0,
    Ok = 1 << 0,
    Cancel = 1 << 1,
    Yes = 1 << 2,
    No = 1 << 3,
    Abort = 1 << 4,
    Retry = 1 << 5,
    Ignore = 1 << 6,
    All = 1 << 7, // yes to this and every following question of the kind
};
using MessageButtons = unsigned;

// The window-system services the system asks for: message boxes and the error box. The program
// registers the Qt implementation at start; tests register a recording one that answers
// dialogs and keeps the messages shown. Command-line tools register one that prints.
class UiServices {
public:
    virtual ~UiServices() = default;

    // Shows a message box and returns the button chosen (Cancel or No when it is closed).
    virtual MessageButton messageBox(const QString& text, const QString& caption, MessageIcon icon,
                                     MessageButtons buttons) = 0;
    // The platform's error box for an exception's message.
    virtual void showError(const QString& text) = 0;
    // Asks for one line of text, starting from value; false when the user cancels (value is
    // then unchanged). Without a window nobody can answer: cancelled.
    virtual bool inputText(const QString& caption, const QString& prompt, QString& value) {
        (void)caption, (void)prompt, (void)value;
        return false;
    }

    // Asks for a file name (filter as "Text (*.ext)|*.ext"), starting from fileName; false when
    // the user cancels. The process's current folder never changes. Without a window: cancelled.
    virtual bool askFileName(FileDialogKind kind, const QString& caption, const QString& filter,
                             QString& fileName) {
        (void)kind, (void)caption, (void)filter, (void)fileName;
        return false;
    }

    // Asks for a folder, starting from folder; false when the user cancels. Without a window:
    // cancelled.
    virtual bool askFolder(const QString& caption, QString& folder) {
        (void)caption, (void)folder;
        return false;
    }

    // Asks for a colour, starting from color; false when the user cancels (color is then
    // unchanged). Without a window: cancelled.
    virtual bool askColor(const QString& caption, QColor& color) {
        (void)caption, (void)color;
        return false;
    }
    // Asks for a font (family, size, bold, italic, underline, strike-out), starting from font;
    // false when the user cancels. Without a window: cancelled.
    virtual bool askFont(const QString& caption, QFont& font) {
        (void)caption, (void)font;
        return false;
    }
    // Asks which printer to use, starting from printerName (empty: the default printer); false
    // when the user cancels. Without a window: cancelled.
    virtual bool askPrinter(const QString& caption, QString& printerName) {
        (void)caption, (void)printerName;
        return false;
    }

    // Opens a report's hyperlink by the rule of JudgeLink: a refused, missing or invalid link
    // shows an error and opens nothing. True when the platform took the link.
    bool openLink(const QString& address);

    // The system clipboard's text (empty when it holds none or cannot be read), and putting text
    // on it. Without a GUI application nothing is there and nothing is put.
    virtual QString clipboardText();
    virtual void setClipboardText(const QString& text);

    // Shorthand for an information box with a single OK button.
    void showInfo(const QString& text, const QString& caption = {}) {
        messageBox(text, caption, MessageIcon::Information, Ok);
    }

protected:
    // Hands an address that passed the rule to the platform; false when it could not open it.
    virtual bool launch(const QUrl& url) {
        (void)url;
        return false;
    }
};

// The process-wide services; a default that prints to standard error is in place until one is
// registered.
UiServices& ui();
// Registers services and returns the previous ones so a test can restore them.
std::unique_ptr<UiServices> setUi(std::unique_ptr<UiServices> services);

// The answer given without asking: the first button offered (Ok when none is).
MessageButton firstButtonOf(MessageButtons buttons);

// Prints messages and errors, answering every question with its first button. For tools that run
// without a window.
class ConsoleUiServices : public UiServices {
public:
    MessageButton messageBox(const QString& text, const QString& caption, MessageIcon icon,
                             MessageButtons buttons) override;
    void showError(const QString& text) override;
};

} // namespace bw::platform
