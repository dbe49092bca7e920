#pragma once

#include "platform/UiServices.h"

namespace bw::platform {

// Message boxes of Qt Widgets, modal to the active window.
class QtUiServices : public UiServices {
public:
    MessageButton messageBox(const QString& text, const QString& caption, MessageIcon icon,
                             MessageButtons buttons) override;
    void showError(const QString& text) override;
    bool inputText(const QString& caption, const QString& prompt, QString& value) override;
};

} // namespace bw::platform
