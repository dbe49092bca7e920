/*
 * Registers the script members that views need beyond their published properties: barcode
 * enumeration constants, a stretcheable view's CalcHeight, a memo view's CalcWidth, Text,
 * AnsiText, Lines and Value, and a picture view's LoadFromFile. Each group first checks for a
 * member or name it would add and skips itself when that is already there, so registering twice on
 * one script adds nothing twice. Memo text moves between script byte strings and the memo's wide
 * text through the code page of the font's character set.
 */
#include "report/views/ViewScriptMembers.h"

#include "core/TextCodec.h"
#include "report/model/ReportScriptClasses.h"
#include "report/model/ReportScriptObjects.h"
#include "report/persist/CodePages.h"
#include "report/views/TbwkBarCodeView.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"
#include "script/TktScript.h"
#include "script/bridge/TktClassBridge.h"

namespace bw::report {

using bw::script::TktCallArguments;

namespace {

TbwkCustomMemoView& memoOf(Persistent* self) {
    // Unchecked: these members are registered only on the memo class, so self is taken to be a
    // memo.
    return *static_cast<TbwkCustomMemoView*>(self);
}

// The character set the memo's byte text is in: its font's.
int memoCharset(TbwkCustomMemoView& memo) {
    // With no font the result is 1, the same value the Text setter treats as needing no
    // conversion.
    return memo.Font() ? memo.Font()->Charset() : 1;
}

void registerMemoMembers(bw::script::TktScript& script) {
    bw::script::TktClassVariable* memo =
        RegisterReportScriptClass(script, TbwkCustomMemoView::staticClassInfo());
    // CalcWidth serves as the marker for the whole memo group: if it exists, every member below
    // was already declared.
    if (memo->findMember("CalcWidth"))
        return;
    memo->declareMethod("function CalcWidth: Extended", [](Persistent* self, TktCallArguments&) {
        return ScriptValue(memoOf(self).CalcWidth());
    });
    // Text: a byte text is in the code page of the font's character set unless that is the
    // default set; wide text is taken as it is.
    bw::script::TktPropertyHelper* text = memo->declareProperty(
        "Text", "String", [](Persistent* self) { return ScriptValue(memoOf(self).ObjectText()); },
        [](Persistent* self, const ScriptValue& v) {
            TbwkCustomMemoView& m = memoOf(self);
            const int charset = memoCharset(m);
            // Only a byte string is converted through the code page; any other kind, and any byte
            // string under charset 1, goes through toWideString.
            if (v.kind() == ValueKind::String && charset != 1)
                m.SetObjectText(CharsetToUnicode(charset, v.toByteString()));
            else
                m.SetObjectText(v.toWideString());
        });
    // The setter branches on the value's own kind, so conversion of the value is switched off for
    // this property.
    text->convertsValue = false;
    memo->declareProperty(
        "AnsiText", "String",
        [](Persistent* self) {
            TbwkCustomMemoView& m = memoOf(self);
            return ScriptValue(UnicodeToCharset(memoCharset(m), m.ObjectText()));
        },
        [](Persistent* self, const ScriptValue& v) {
            TbwkCustomMemoView& m = memoOf(self);
            // Unlike Text, AnsiText always reads the value as bytes in the font's character set,
            // even when that set is 1.
            m.SetObjectText(CharsetToUnicode(memoCharset(m), v.toByteString()));
        });
    // The getter needs the script to look up or create the Lines object.
    bw::script::TktScript* s = &script;
    memo->declareProperty(
        "Lines", "TWideStrings",
        [s](Persistent* self) {
            Persistent* lines = ScriptObjectFor(*s, self, ScriptObjectKind::Lines, [self] {
                // The wrapper reaches the memo's Memo list through the accessor, so changes a
                // script makes to Lines act on the memo itself.
                return std::make_unique<TbwkScriptWideStrings>(
                    &memoOf(self), [](TbwkComponent& c) -> QStringList& {
                        return static_cast<TbwkCustomMemoView&>(c).Memo;
                    });
            });
            return ScriptValue::objectHandle(lines->Handle());
        },
        [](Persistent* self, const ScriptValue& v) {
            auto* from =
                dynamic_cast<TbwkScriptWideStrings*>(bw::script::objectOfValue(v, "Lines"));
            // Assigning any other value, including one that is not an object, raises a script
            // runtime error.
            if (!from)
                throw bw::script::TktRuntimeError(
                    QStringLiteral("Lines: only TWideStrings can be assigned"));
            // The memo takes the other object's lines; it does not keep a link to that object.
            memoOf(self).Memo = from->lines();
        });
    // Read-only: no setter is given.
    memo->declareProperty("Value", "Variant", [](Persistent* self) { return memoOf(self).Value; });
}

} // namespace

namespace {

// The barcode's enumeration values as script constants (BarCode1.BarType := bcQR), named as
// the class publishes them.
void registerBarCodeTypes(bw::script::TktScript& script) {
    RegisterReportScriptClass(script, TbwkBarCodeView::staticClassInfo());
    // The enumeration type name serves as the marker that the constants exist; the class is
    // registered either way.
    if (script.findOwnName("TbwkBarCodeType"))
        return;
    const ClassInfo& info = TbwkBarCodeView::staticClassInfo();
    for (const char* property : {"BarType", "QRLevel"}) {
        const PropertyInfo* p = info.FindProperty(QString::fromLatin1(property));
        Q_ASSERT(p && p->Kind == PropertyKind::Enumeration);
        // The type name and the element names, joined with ", ", become a script enumeration, so
        // scripts use exactly the names the class publishes.
        script.registerEnumeration(p->TypeName.toLatin1(), p->ElementNames.join(", ").toLatin1());
    }
}

} // namespace

void RegisterViewScriptMembers(bw::script::TktScript& script) {
    registerBarCodeTypes(script);
    bw::script::TktClassVariable* stretcheable =
        RegisterReportScriptClass(script, TbwkStretcheable::staticClassInfo());
    // Declared once per script; the method returns whatever the view's CalcHeight computes.
    if (!stretcheable->findMember("CalcHeight"))
        stretcheable->declareMethod(
            "function CalcHeight: Extended", [](Persistent* self, TktCallArguments&) {
                return ScriptValue(static_cast<TbwkStretcheable*>(self)->CalcHeight());
            });
    registerMemoMembers(script);
    bw::script::TktClassVariable* picture =
        RegisterReportScriptClass(script, TbwkPictureView::staticClassInfo());
    // The first call argument is the file name; the method returns an empty value.
    if (!picture->findMember("LoadFromFile"))
        picture->declareMethod("procedure LoadFromFile(filename: String)",
                               [](Persistent* self, TktCallArguments& call) {
                                   static_cast<TbwkPictureView*>(self)->LoadFromFile(
                                       call.values.at(0).toWideString());
                                   return ScriptValue();
                               });
}

} // namespace bw::report
