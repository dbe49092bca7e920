/*
 * Forwards script dialog calls to the program's UI services, translating the script's bit-coded
 * buttons and dialog types into the UI's buttons and icons, and the chosen button back into a
 * modal result.
 */
#include "report/model/UiScriptDialogs.h"

#include "platform/UiServices.h"

namespace bw::report {

namespace {

using namespace bw::platform;

// Message-dialog buttons in bit order, with the modal result each one gives.
struct DialogButton {
    MessageButton button;
    int modalResult;
};
constexpr DialogButton dialogButtons[] = {
    {Yes, 6}, {No, 7}, {Ok, 1}, {Cancel, 2}, {Abort, 3}, {Retry, 4}, {Ignore, 5},
};

MessageIcon iconOf(int dlgType) {
    switch (dlgType) {
    case 0:
        return MessageIcon::Warning;
    case 1:
        return MessageIcon::Error;
    case 2:
        return MessageIcon::Information;
    case 3:
        return MessageIcon::Question;
    // Type 4 and any unknown type show no icon.
    default:
        return MessageIcon::None;
    }
}

} // namespace

void UiScriptDialogs::showMessage(const QString& text) {
    ui().messageBox(text, QString(), MessageIcon::None, Ok);
}

bool UiScriptDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value) {
    return ui().inputText(caption, prompt, value);
}

int UiScriptDialogs::messageDlg(const QString& text, int dlgType, int buttons) {
    MessageButtons offered = NoButton;
    // Bit i of buttons offers dialogButtons[i]: buttons = 3 offers Yes and No, and choosing No
    // returns 7; with no bit set, OK alone is offered.
    for (size_t bit = 0; bit < std::size(dialogButtons); ++bit)
        if (buttons & (1 << bit))
            offered |= dialogButtons[bit].button;
    if (offered == NoButton)
        offered = Ok;
    const MessageButton chosen = ui().messageBox(text, QString(), iconOf(dlgType), offered);
    // The chosen button is mapped back through the same table.
    for (const DialogButton& b : dialogButtons)
        if (b.button == chosen)
            return b.modalResult;
    return 2; // closed without a button: mrCancel
}

} // namespace bw::report
