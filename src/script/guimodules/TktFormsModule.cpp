// The forms-and-controls module: modal results, cursors, border styles, virtual keys and text
// alignments; the control enumerations; the object Application; TControl ... TApplication with
// their events.
#include "script/TktScript.h"
#include "script/coremodules/TktModuleSupport.h"
#include "script/guimodules/ScriptModulesSupport.h"
#include "script/guimodules/TktControls.h"

#include <QApplication>
#include <QWidget>

namespace bw::script {

using namespace modules;

namespace {

// The unchecked static_cast requires self to be a TktControl or a descendant. The callbacks that
// use it are declared only on control classes.
TktControl& control(Persistent* self) {
    return *static_cast<TktControl*>(self);
}

// Procedures still return a value, the integer 0.
ScriptValue none() {
    return ScriptValue(int32_t(0));
}

// Every pair becomes an Integer constant. Several values match literals in TktForm: mrCancel is 2,
// which setModalResult(2) uses, and TCloseAction gives caNone 0 and caHide 1, which closeRequested
// tests. Enumerations and flag sets take comma-separated names, and each name's ordinal is its
// position.
void registerConstants(TktScript& script) {
    const std::pair<const char*, int> constants[] = {
        {"mrNone", 0},        {"mrOk", 1},          {"mrCancel", 2},       {"mrAbort", 3},
        {"mrRetry", 4},       {"mrIgnore", 5},      {"mrYes", 6},          {"mrNo", 7},
        {"mrAll", 8},         {"mrNoToAll", 9},     {"mrYesToAll", 10},    {"crDefault", 0},
        {"crNone", -1},       {"crArrow", -2},      {"crCross", -3},       {"crIBeam", -4},
        {"crSize", -22},      {"crSizeNESW", -6},   {"crSizeNS", -7},      {"crSizeNWSE", -8},
        {"crSizeWE", -9},     {"crUpArrow", -10},   {"crHourGlass", -11},  {"crDrag", -12},
        {"crNoDrop", -13},    {"crHSplit", -14},    {"crVSplit", -15},     {"crMultiDrag", -16},
        {"crSQLWait", -17},   {"crNo", -18},        {"crAppStart", -19},   {"crHelp", -20},
        {"crHandPoint", -21}, {"crSizeAll", -22},   {"bsNone", 0},         {"bsSingle", 1},
        {"bsSizeable", 2},    {"bsDialog", 3},      {"bsToolWindow", 4},   {"bsSizeToolWin", 5},
        {"VK_RBUTTON", 2},    {"VK_CANCEL", 3},     {"VK_MBUTTON", 4},     {"VK_BACK", 8},
        {"VK_TAB", 9},        {"VK_RETURN", 13},    {"VK_SHIFT", 16},      {"VK_CONTROL", 17},
        {"VK_MENU", 18},      {"VK_PAUSE", 19},     {"VK_CAPITAL", 20},    {"VK_ESCAPE", 27},
        {"VK_SPACE", 32},     {"VK_PRIOR", 33},     {"VK_NEXT", 34},       {"VK_END", 35},
        {"VK_HOME", 36},      {"VK_LEFT", 37},      {"VK_UP", 38},         {"VK_RIGHT", 39},
        {"VK_DOWN", 40},      {"VK_INSERT", 45},    {"VK_DELETE", 46},     {"VK_HELP", 47},
        {"VK_LWIN", 91},      {"VK_RWIN", 92},      {"VK_APPS", 93},       {"VK_NUMPAD0", 96},
        {"VK_NUMPAD1", 97},   {"VK_NUMPAD2", 98},   {"VK_NUMPAD3", 99},    {"VK_NUMPAD4", 100},
        {"VK_NUMPAD5", 101},  {"VK_NUMPAD6", 102},  {"VK_NUMPAD7", 103},   {"VK_NUMPAD8", 104},
        {"VK_NUMPAD9", 105},  {"VK_MULTIPLY", 106}, {"VK_ADD", 107},       {"VK_SEPARATOR", 108},
        {"VK_SUBTRACT", 109}, {"VK_DECIMAL", 110},  {"VK_DIVIDE", 111},    {"VK_F1", 112},
        {"VK_F2", 113},       {"VK_F3", 114},       {"VK_F4", 115},        {"VK_F5", 116},
        {"VK_F6", 117},       {"VK_F7", 118},       {"VK_F8", 119},        {"VK_F9", 120},
        {"VK_F10", 121},      {"VK_F11", 122},      {"VK_F12", 123},       {"VK_NUMLOCK", 144},
        {"VK_SCROLL", 145},   {"taLeftJustify", 0}, {"taRightJustify", 1}, {"taCenter", 2},
    };
    for (const auto& [name, value] : constants)
        script.registerConstant(name, "Integer", ScriptValue(int32_t(value)));
    script.registerFlagSet("TShiftState", "ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, "
                                          "ssDouble");
    script.registerEnumeration("TAlign", "alNone, alTop, alBottom, alLeft, alRight, alClient");
    script.registerEnumeration("TMouseButton", "mbLeft, mbRight, mbMiddle");
    script.registerFlagSet("TAnchors", "akLeft, akTop, akRight, akBottom");
    script.registerEnumeration("TBevelCut", "bvNone, bvLowered, bvRaised, bvSpace");
    script.registerEnumeration("TTextLayout", "tlTop, tlCenter, tlBottom");
    script.registerEnumeration("TEditCharCase", "ecNormal, ecUpperCase, ecLowerCase");
    script.registerEnumeration("TScrollStyle", "ssNone, ssHorizontal, ssVertical, ssBoth");
    script.registerEnumeration("TComboBoxStyle", "csDropDown, csSimple, csDropDownList, "
                                                 "csOwnerDrawFixed, csOwnerDrawVariable");
    script.registerEnumeration("TCheckBoxState", "cbUnchecked, cbChecked, cbGrayed");
    script.registerEnumeration("TListBoxStyle",
                               "lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable");
    script.registerEnumeration("TWindowState", "wsNormal, wsMinimized, wsMaximized");
    script.registerEnumeration("TFormStyle", "fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop");
    script.registerFlagSet("TBorderIcons", "biSystemMenu, biMinimize, biMaximize, biHelp");
    script.registerEnumeration("TPosition", "poDesigned, poDefault, poDefaultPosOnly, "
                                            "poDefaultSizeOnly, poScreenCenter, poDesktopCenter");
    script.registerEnumeration("TCloseAction", "caNone, caHide, caFree, caMinimize");
}

// Declares a script event whose setter stores into a TktControl member, so events of every class
// share the slots of TktControl. Assigning nil clears the handler.
template <class Adapter, class Handler>
void event(TktClassVariable* c, const char* name, Handler TktControl::*slot) {
    c->declareEvent<Adapter>(name, [slot](Persistent* self, const std::shared_ptr<Adapter>& a) {
        Handler& handler = control(self).*slot;
        if (!a) {
            handler = nullptr;
            return;
        }
        // Only a weak_ptr is kept, so the control never keeps the script adapter alive. Once the
        // adapter is gone, firing the handler does nothing.
        std::weak_ptr<Adapter> weak = a;
        // Named pack elements are lvalues, so reference parameters such as canClose and action in
        // TktForm::closeRequested can be written back by the adapter's invoke.
        handler = [weak](auto&&... args) {
            if (const auto adapter = weak.lock())
                adapter->invoke(args...);
        };
    });
}

// Registers TControl and TWinControl with their script methods, properties and events.
void registerControl(TktScript& script) {
    TktClassVariable* c = registerPublishedClass(script, TktControl::staticClassInfo());
    c->declareMethod("procedure Hide", [](Persistent* self, TktCallArguments&) {
        control(self).setVisible(false);
        return none();
    });
    c->declareMethod("procedure Show", [](Persistent* self, TktCallArguments&) {
        control(self).setVisible(true);
        return none();
    });
    // The arguments are read by position: 0 left, 1 top, 2 width, 3 height.
    c->declareMethod("procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer)",
                     [](Persistent* self, TktCallArguments& call) {
                         control(self).setBounds(arg(call, 0).toInt(), arg(call, 1).toInt(),
                                                 arg(call, 2).toInt(), arg(call, 3).toInt());
                         return none();
                     });
    // The setter wraps the value in a one-argument call, so it can reuse objectArgOrNil's type
    // check for TWinControl or nil.
    c->declareProperty(
        "Parent", "TWinControl",
        [](Persistent* self) { return handleValue(control(self).parentControl()); },
        [](Persistent* self, const ScriptValue& v) {
            control(self).setParentControl(
                objectArgOrNil<TktWinControl>(TktCallArguments{"PARENT", {v}}, 0, "Parent"));
        });
    event<TktCanResizeEvent>(c, "OnCanResize", &TktControl::onCanResize);
    event<TktNotifyEvent>(c, "OnClick", &TktControl::onClick);
    event<TktNotifyEvent>(c, "OnDblClick", &TktControl::onDblClick);
    event<TktMouseEvent>(c, "OnMouseDown", &TktControl::onMouseDown);
    event<TktMouseMoveEvent>(c, "OnMouseMove", &TktControl::onMouseMove);
    event<TktMouseEvent>(c, "OnMouseUp", &TktControl::onMouseUp);
    event<TktNotifyEvent>(c, "OnResize", &TktControl::onResize);

    // Focus and key events are declared only on TWinControl, although their handlers live in
    // TktControl slots.
    TktClassVariable* w = registerPublishedClass(script, TktWinControl::staticClassInfo());
    w->declareMethod("procedure SetFocus", [](Persistent* self, TktCallArguments&) {
        static_cast<TktWinControl*>(self)->setFocus();
        return none();
    });
    event<TktNotifyEvent>(w, "OnEnter", &TktControl::onEnter);
    event<TktNotifyEvent>(w, "OnExit", &TktControl::onExit);
    event<TktKeyEvent>(w, "OnKeyDown", &TktControl::onKeyDown);
    event<TktKeyPressEvent>(w, "OnKeyPress", &TktControl::onKeyPress);
    event<TktKeyEvent>(w, "OnKeyUp", &TktControl::onKeyUp);
}

// TCustomControl and TGraphicControl are registered by name with their ancestors, without class
// info of their own.
void registerControls(TktScript& script) {
    registerHostClass(script, "TCustomControl", "TWinControl");
    registerHostClass(script, "TGraphicControl", "TControl");
    registerPublishedClass(script, TktGroupBox::staticClassInfo());
    registerPublishedClass(script, TktLabel::staticClassInfo());
    TktClassVariable* edit = registerPublishedClass(script, TktEdit::staticClassInfo());
    event<TktNotifyEvent>(edit, "OnChange", &TktControl::onChange);
    TktClassVariable* memo = registerPublishedClass(script, TktMemo::staticClassInfo());
    event<TktNotifyEvent>(memo, "OnChange", &TktControl::onChange);

    // The combo box's members sit on TCustomComboBox, its class's registered ancestor.
    registerPublishedClass(script, TktComboBox::staticClassInfo());
    // findClassItem runs after TComboBox is registered, so it fetches the ancestor entry where the
    // members are declared.
    TktClassVariable* combo = findClassItem(script, "TCustomComboBox");
    // Members on TCustomComboBox can be reached through any of its script descendants, so the real
    // type is checked and anything other than a TktComboBox throws.
    const auto comboOf = [](Persistent* self) -> TktComboBox& {
        auto* box = dynamic_cast<TktComboBox*>(self);
        if (!box)
            throw TktRuntimeError(QStringLiteral("Not a combo box"));
        return *box;
    };
    combo->declareProperty(
        "DroppedDown", "Boolean",
        [comboOf](Persistent* self) { return ScriptValue(comboOf(self).droppedDown()); },
        [comboOf](Persistent* self, const ScriptValue& v) {
            comboOf(self).setDroppedDown(v.toBool());
        });
    combo->declareProperty(
        "ItemIndex", "Integer",
        [comboOf](Persistent* self) { return ScriptValue(int32_t(comboOf(self).itemIndex())); },
        [comboOf](Persistent* self, const ScriptValue& v) {
            comboOf(self).setItemIndex(v.toInt());
        });
    event<TktNotifyEvent>(combo, "OnChange", &TktControl::onChange);
    event<TktNotifyEvent>(combo, "OnDropDown", &TktControl::onDropDown);
    event<TktNotifyEvent>(combo, "OnCloseUp", &TktControl::onCloseUp);

    registerPublishedClass(script, TktButton::staticClassInfo());
    registerPublishedClass(script, TktCheckBox::staticClassInfo());
    registerPublishedClass(script, TktRadioButton::staticClassInfo());

    registerPublishedClass(script, TktListBox::staticClassInfo());
    // The list box follows the same pattern: the class is registered first, then its members go on
    // TCustomListBox.
    TktClassVariable* list = findClassItem(script, "TCustomListBox");
    const auto listOf = [](Persistent* self) -> TktListBox& {
        auto* box = dynamic_cast<TktListBox*>(self);
        if (!box)
            throw TktRuntimeError(QStringLiteral("Not a list box"));
        return *box;
    };
    list->declareProperty(
        "ItemIndex", "Integer",
        [listOf](Persistent* self) { return ScriptValue(int32_t(listOf(self).itemIndex())); },
        [listOf](Persistent* self, const ScriptValue& v) { listOf(self).setItemIndex(v.toInt()); });
    // With a getter and no setter, SelCount is read-only.
    list->declareProperty("SelCount", "Integer", [listOf](Persistent* self) {
        return ScriptValue(int32_t(listOf(self).selCount()));
    });
    // One callback serves both read and write. A call name ending in ".SET" is a write, with the
    // index in argument 0 and the Boolean in argument 1. Anything else is a read that returns the
    // Boolean for the index.
    list->declareIndexedProperty("Selected", "Integer", "Boolean",
                                 [listOf](Persistent* self, TktCallArguments& call) {
                                     const int i = arg(call, 0).toInt();
                                     if (call.upperName.endsWith(".SET")) {
                                         listOf(self).setSelected(i, arg(call, 1).toBool());
                                         return none();
                                     }
                                     return ScriptValue(listOf(self).selected(i));
                                 });

    // TControlScrollBar is registered as a bare host class under TPersistent.
    registerHostClass(script, "TControlScrollBar", "TPersistent");
    registerPublishedClass(script, TktScrollBox::staticClassInfo());
}

// These Close, Hide and Show go to TktForm, so Hide during ShowModal cancels the run (mrCancel)
// instead of just hiding the window.
void registerForm(TktScript& script) {
    registerPublishedClass(script, TktForm::staticClassInfo());
    TktClassVariable* f = findClassItem(script, "TCustomForm");
    const auto formOf = [](Persistent* self) -> TktForm& {
        auto* form = dynamic_cast<TktForm*>(self);
        if (!form)
            throw TktRuntimeError(QStringLiteral("Not a form"));
        return *form;
    };
    f->declareMethod("procedure Close", [formOf](Persistent* self, TktCallArguments&) {
        formOf(self).close();
        return none();
    });
    f->declareMethod("procedure Hide", [formOf](Persistent* self, TktCallArguments&) {
        formOf(self).hide();
        return none();
    });
    f->declareMethod("procedure Show", [formOf](Persistent* self, TktCallArguments&) {
        formOf(self).show();
        return none();
    });
    // A handler failure during the run is rethrown out of this call once the window is down.
    f->declareMethod("function ShowModal: Integer", [formOf](Persistent* self, TktCallArguments&) {
        return ScriptValue(int32_t(formOf(self).showModal()));
    });
    // Returns a handle to the form's own canvas, which the form releases in its destructor.
    f->declareProperty("Canvas", "TCanvas",
                       [formOf](Persistent* self) { return handleValue(&formOf(self).canvas()); });
    // Writing a nonzero value during ShowModal ends the run with that value.
    f->declareProperty(
        "ModalResult", "Integer",
        [formOf](Persistent* self) { return ScriptValue(int32_t(formOf(self).modalResult())); },
        [formOf](Persistent* self, const ScriptValue& v) {
            formOf(self).setModalResult(v.toInt());
        });
    event<TktNotifyEvent>(f, "OnActivate", &TktControl::onActivate);
    event<TktCloseEvent>(f, "OnClose", &TktControl::onClose);
    event<TktCloseQueryEvent>(f, "OnCloseQuery", &TktControl::onCloseQuery);
    event<TktNotifyEvent>(f, "OnCreate", &TktControl::onCreate);
    event<TktNotifyEvent>(f, "OnDestroy", &TktControl::onDestroy);
    event<TktNotifyEvent>(f, "OnDeactivate", &TktControl::onDeactivate);
    event<TktNotifyEvent>(f, "OnHide", &TktControl::onHide);
    event<TktNotifyEvent>(f, "OnPaint", &TktControl::onPaint);
    event<TktNotifyEvent>(f, "OnShow", &TktControl::onShow);
    registerPublishedClass(script, TktDataModule::staticClassInfo());
}

// The constructor registers the constants, then the control classes, the forms and TDataModule,
// and finally the Application object with its methods.
class TktFormsModule : public TktRTTIModule {
public:
    explicit TktFormsModule(TktScript& script) : TktRTTIModule(script) {
        registerConstants(script);
        registerControl(script);
        registerControls(script);
        registerForm(script);
        TktClassVariable* app = registerPublishedClass(script, TktApplication::staticClassInfo());
        // Minimize and Restore act on the active window only, and do nothing when there is none.
        app->declareMethod("procedure Minimize", [](Persistent*, TktCallArguments&) {
            if (QWidget* w = QApplication::activeWindow())
                w->showMinimized();
            return none();
        });
        app->declareMethod("procedure ProcessMessages", [](Persistent*, TktCallArguments&) {
            // Pending events are handled inside this call, so script event handlers can run before
            // it returns.
            QCoreApplication::processEvents();
            return none();
        });
        app->declareMethod("procedure Restore", [](Persistent*, TktCallArguments&) {
            if (QWidget* w = QApplication::activeWindow())
                w->showNormal();
            return none();
        });
        app->declareProperty("ExeName", "String", [](Persistent*) {
            return textResult(QCoreApplication::applicationFilePath());
        });
        // Application refers to the member application_, so it is valid only as long as this
        // module exists.
        registerObject(script, "Application", &application_);
    }

private:
    TktApplication application_;
};

} // namespace

// Each call builds a new module, which registers everything into the given script.
std::unique_ptr<TktRTTIModule> makeFormsModule(TktScript& script) {
    return std::make_unique<TktFormsModule>(script);
}

} // namespace bw::script
