#pragma once

#include "platform/UiServices.h"

namespace bw::platform {

// A file dialog filter as the program writes it ("Text (*.ext)|*.ext|...") as Qt's file dialogs
// take it ("Text (*.ext);;...").
QString QtFileFilter(const QString& filter);

// Message boxes of Qt Widgets, modal to the active window.
class QtUiServices : public UiServices {
public:
    MessageButton messageBox(const QString& text, const QString& caption, MessageIcon icon,
                             MessageButtons buttons) override;
    void showError(const QString& text) override;
    bool inputText(const QString& caption, const QString& prompt, QString& value) override;
    bool askFileName(FileDialogKind kind, const QString& caption, const QString& filter,
                     QString& fileName) override;
    bool askColor(const QString& caption, QColor& color) override;
    bool askFont(const QString& caption, QFont& font) override;
    bool askPrinter(const QString& caption, QString& printerName) override;
    bool askFolder(const QString& caption, QString& folder) override;

protected:
    // Through the desktop's URL handlers, never a shell.
    bool launch(const QUrl& url) override;
};

} // namespace bw::platform
