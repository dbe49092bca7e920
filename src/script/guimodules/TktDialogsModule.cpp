// The dialogs module: the option sets of the common dialogs, MessageDlg, InputBox and InputQuery,
// and TCommonDialog with its kinds. Every question goes through the program's dialogs.
#include "script/TktScript.h"
#include "script/builtins/TktBuiltIns.h"
#include "script/coremodules/TktModuleSupport.h"
#include "script/guimodules/ScriptModulesSupport.h"
#include "script/guimodules/TktCommonDialogs.h"

namespace bw::script {

namespace {

// Builds the dialog part of the script language in its constructor: each option set and
// enumeration the common dialogs use, the three dialog functions, and the dialog classes, all
// added to the script given by the context.
class TktDialogsModule : public TktRTTIModule {
public:
    // The base takes only the script; the host in the context is used below, for the dialog
    // functions alone.
    explicit TktDialogsModule(const TktModuleContext& context) : TktRTTIModule(context.script) {
        TktScript& script = context.script;
        // Each set or enumeration is given its type name and its member names as one
        // comma-separated string.
        script.registerFlagSet(
            "TOpenOptions",
            "ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, "
            "ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, "
            "ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, "
            "ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, "
            "ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing");
        script.registerEnumeration("TFileEditStyle", "fsEdit, fsComboBox");
        script.registerFlagSet(
            "TColorDialogOptions",
            "cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor");
        script.registerFlagSet(
            "TFontDialogOptions",
            "fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist, "
            "fdNoFaceSel, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, "
            "fdNoVectorFonts, fdShowHelp, fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton");
        script.registerEnumeration("TFontDialogDevice", "fdScreen, fdPrinter, fdBoth");
        script.registerEnumeration("TPrintRange", "prAllPages, prSelection, prPageNums");
        script.registerFlagSet("TPrintDialogOptions", "poPrintToFile, poPageNums, poSelection, "
                                                      "poWarning, poHelp, poDisablePrintToFile");
        // TMsgDlgType and TMsgDlgButtons are the types of the second and third parameters of
        // MessageDlg below, so they are registered before it.
        script.registerEnumeration("TMsgDlgType",
                                   "mtWarning, mtError, mtInformation, mtConfirmation, mtCustom");
        script.registerFlagSet("TMsgDlgButtons", "mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, "
                                                 "mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp");
        // The three script declarations are handed over with the host, so their calls are answered
        // by the host's dialogs; "ctOther" is passed as given.
        registerDialogFunctions(
            script, context.host,
            {"function MessageDlg(Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; "
             "HelpCtx: Longint): Integer",
             "function InputBox(ACaption, APrompt, ADefault: string): string",
             "function InputQuery(ACaption, APrompt: string; var Value: string): Boolean"},
            QStringLiteral("ctOther"));

        // Execute is declared only here, on the base class; its body casts self to
        // TktCommonDialog, so it may only be called on a dialog of that class or one of its kinds.
        registerPublishedClass(script, TktCommonDialog::staticClassInfo())
            ->declareMethod("function Execute: Boolean", [](Persistent* self, TktCallArguments&) {
                // Whatever execute() answers goes back to the script as its Boolean result.
                return ScriptValue(static_cast<TktCommonDialog*>(self)->execute());
            });
        // The six kinds are registered with no methods of their own.
        for (const ClassInfo* info :
             {&TktOpenDialog::staticClassInfo(), &TktSaveDialog::staticClassInfo(),
              &TktColorDialog::staticClassInfo(), &TktFontDialog::staticClassInfo(),
              &TktPrintDialog::staticClassInfo(), &TktPrinterSetupDialog::staticClassInfo()})
            registerPublishedClass(script, *info);
    }
};

} // namespace

// Each call makes a new module, and so registers everything again on the context's script.
std::unique_ptr<TktRTTIModule> makeDialogsModule(const TktModuleContext& context) {
    return std::make_unique<TktDialogsModule>(context);
}

} // namespace bw::script
