#pragma once

#include "script/builtins/TktBuiltIns.h"

namespace bw::report {

// The dialogs of the built-in script functions (ShowMessage, InputBox, InputQuery, MessageDlg)
// shown through the program's UI services, so a windowed program shows real dialogs and tests
// answer them.
class UiScriptDialogs : public bw::script::TktDialogHost {
public:
    void showMessage(const QString& text) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    // dlgType: mtWarning, mtError, mtInformation, mtConfirmation, mtCustom (0-4); buttons:
    // mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore as bits 0-6 (the others have no
    // button of their own and are left out). Returns the chosen button's modal result.
    int messageDlg(const QString& text, int dlgType, int buttons) override;
};

} // namespace bw::report
