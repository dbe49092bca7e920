#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <random>

namespace bw::script {

class TktScript;

// Dialogs the built-in functions open. The script library shows no windows itself: the program
// supplies these (a windowed program through its UI services, a command-line tool by printing).
class TktDialogHost {
public:
    virtual ~TktDialogHost() = default;
    // ShowMessage: a modal message with an OK button.
    virtual void showMessage(const QString& text) = 0;
    // InputQuery / InputBox: asks for a text; false when the user cancels (value unchanged).
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // MessageDlg: dlgType is a TMsgDlgType ordinal, buttons a TMsgDlgButtons bit set; returns
    // the modal result of the button chosen (mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7, ...).
    virtual int messageDlg(const QString& text, int dlgType, int buttons) = 0;
};

// Without a window: ShowMessage and MessageDlg print their text and a line feed to standard
// output (UTF-8); questions take their first button; input is cancelled.
class TktConsoleDialogs : public TktDialogHost {
public:
    void showMessage(const QString& text) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    int messageDlg(const QString& text, int dlgType, int buttons) override;
};

// What the built-in functions take from outside the script: the clock (Date, Time, Now,
// Randomize and two-digit years), the dialogs, and the random generator.
struct TktBuiltInHost {
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    std::shared_ptr<TktDialogHost> dialogs = std::make_shared<TktConsoleDialogs>();
    std::mt19937_64 random{5489u};
};

// The declarations the dialog functions are registered with.
struct TktDialogDeclarations {
    QByteArray messageDlg, inputBox, inputQuery;
};
// Registers MessageDlg, InputBox and InputQuery (in that order) with these declarations; they
// ask through the host's dialogs.
void registerDialogFunctions(TktScript& script, const std::shared_ptr<TktBuiltInHost>& host,
                             const TktDialogDeclarations& declarations, const QString& category);

// Marks the items addBuiltInFunctions registers when the script has no registrar (see
// TktScript::registrar), so that removeOwnedItems(tktBuiltInRegistrar) takes the library away
// again.
extern const char* const tktBuiltInRegistrar;

// Registers the type names, constants and global functions every script sees, in their
// categories (ctConv, ctFormat, ctDate, ctString, ctMath, ctOther). The host is shared by the
// registered functions and lives as long as they do. The items carry the script's registrar
// (a standard-module loader opens a TktScript::RegistrarScope of its own), or
// tktBuiltInRegistrar when there is none.
void addBuiltInFunctions(TktScript& script,
                         std::shared_ptr<TktBuiltInHost> host = std::make_shared<TktBuiltInHost>());

} // namespace bw::script
