/*
 * Property editors whose values are changed in modal dialogs rather than by typing: frames,
 * pictures, string lists, memo text and display formats. Each Edit returns false when the value is
 * not of the expected type or the dialog is cancelled. It returns true once the changes have been
 * applied. The frame and display-format editors fill a scratch copy from the first inspected
 * object and write it to the objects only after OK, so cancelling leaves every object as it was.
 * RegisterDialogPropertyEditors binds these classes to type names, and for the memo family also to
 * particular property names.
 */
#include "designer/inspector/DialogPropertyEditors.h"

#include "core/PropertyRegistry.h"
#include "designer/DesignerContext.h"
#include "designer/DesignerRegistry.h"
#include "designer/dialogs/TbwkFormatEditorForm.h"
#include "designer/dialogs/TbwkFrameEditorForm.h"
#include "designer/dialogs/TbwkMemoEditorForm.h"
#include "designer/dialogs/TbwkPictureEditorForm.h"
#include "designer/dialogs/TbwkStringsEditorForm.h"
#include "report/model/TbwkComponent.h"
#include "report/model/TbwkFrame.h"
#include "report/model/TbwkPicture.h"
#include "report/persist/ReportClasses.h"
#include "report/persist/Resources.h"
#include "report/views/TbwkMemoView.h"
#include "report/views/TbwkPictureView.h"

namespace bw::designer {

using namespace bw::report;

namespace {

// An object that is not a report component always counts as modifiable; a component is excluded
// only when its Restrictions carry the rfDontModify bit.
bool modifiable(Persistent* object) {
    auto* component = dynamic_cast<TbwkComponent*>(object);
    return !component || !(component->Restrictions() & rfDontModify);
}

} // namespace

bool TbwkFrameEditor::Edit() {
    auto* first = dynamic_cast<TbwkFrame*>(ObjectValue());
    if (!first)
        return false;
    // The dialog works on a detached copy, so cancelling leaves the first object's frame
    // untouched.
    TbwkFrame frame;
    frame.Assign(*first);
    if (!EditFrame(Designer(), frame))
        return false;
    // Each object's own property value is read, so every inspected object whose value is a
    // TbwkFrame gets an Assign of the edited copy; objects holding anything else are passed over.
    for (int i = 0; i < ObjectCount(); ++i)
        if (auto* target = dynamic_cast<TbwkFrame*>(Property(i).Read(Object(i)).object()))
            target->Assign(frame);
    return true;
}

TbwkPropertyAttributes TbwkFrameEditor::Attributes() const {
    return TbwkPropertyAttribute::Dialog | TbwkPropertyAttribute::MultiSelect |
           TbwkPropertyAttribute::ReadOnly;
}

bool TbwkPictureEditor::Edit() {
    auto* picture = dynamic_cast<TbwkPicture*>(ObjectValue());
    // The first object's picture is handed to the dialog directly rather than copied, and only
    // that object's picture is edited.
    if (!picture || !EditPicture(Designer(), *picture))
        return false;
    // The designer remembers the picture only when the first object is a picture view.
    if (auto* view = dynamic_cast<TbwkPictureView*>(Object()))
        Designer().RememberPicture(*view);
    return true;
}

TbwkPropertyAttributes TbwkPictureEditor::Attributes() const {
    return TbwkPropertyAttribute::Dialog | TbwkPropertyAttribute::ReadOnly;
}

QString TbwkPictureEditor::ValueText() const {
    auto* picture = dynamic_cast<TbwkPicture*>(ObjectValue());
    return Resources().Get(picture && !picture->IsEmpty() ? QStringLiteral("prPict")
                                                          : QStringLiteral("prNotAssigned"));
}

bool TbwkStringsEditor::Edit() {
    // The lines are copied out, edited, and written back only on OK; a cancel writes nothing.
    QStringList lines = LinesValue();
    if (!EditStrings(Designer(), lines))
        return false;
    SetLinesValue(lines);
    return true;
}

TbwkPropertyAttributes TbwkStringsEditor::Attributes() const {
    return TbwkPropertyAttribute::Dialog | TbwkPropertyAttribute::ReadOnly;
}

QString TbwkStringsEditor::ValueText() const {
    return u'(' + Property().TypeName + u')';
}

bool TbwkMemoTextEditor::Edit() {
    // Only the first inspected object is edited; the result is the dialog's, or false when that
    // object is not a memo view.
    auto* memo = dynamic_cast<TbwkCustomMemoView*>(Object());
    return memo && EditMemoText(Designer(), *memo);
}

bool TbwkDisplayFormatEditor::Edit() {
    auto* first = dynamic_cast<TbwkCustomMemoView*>(Object());
    if (!first)
        return false;
    // The same copy-then-apply order as the frame editor, seeded from the first memo's display
    // format.
    TbwkFormat format;
    format.Assign(first->DisplayFormat());
    if (!EditDisplayFormat(Designer(), format))
        return false;
    // Objects that are not memo views, or whose restrictions forbid modification, keep their
    // format; the method still returns true when every object was skipped.
    for (int i = 0; i < ObjectCount(); ++i)
        if (auto* memo = dynamic_cast<TbwkCustomMemoView*>(Object(i)); memo && modifiable(memo))
            memo->DisplayFormat().Assign(format);
    return true;
}

TbwkPropertyAttributes TbwkDisplayFormatEditor::Attributes() const {
    return TbwkPropertyAttribute::Dialog | TbwkPropertyAttribute::MultiSelect |
           TbwkPropertyAttribute::ReadOnly;
}

void RegisterDialogPropertyEditors(TbwkDesignerRegistry& r) {
    // A null class makes the registration apply to that type name on any class.
    r.RegisterPropertyEditor(QStringLiteral("TbwkFrame"), nullptr,
                             EditorFactory<TbwkFrameEditor>());
    r.RegisterPropertyEditor(QStringLiteral("TPicture"), nullptr,
                             EditorFactory<TbwkPictureEditor>());
    r.RegisterPropertyEditor(QStringLiteral("TBitmap"), nullptr,
                             EditorFactory<TbwkPictureEditor>());
    r.RegisterPropertyEditor(QStringLiteral("TStrings"), nullptr,
                             EditorFactory<TbwkStringsEditor>());
    r.RegisterPropertyEditor(QStringLiteral("TWideStrings"), nullptr,
                             EditorFactory<TbwkStringsEditor>());
    // The memo editors are registered only when the family is found; they give TWideStrings a
    // second, narrower registration by class and the Memo property name, and TbwkFormat one by the
    // DisplayFormat name.
    if (const ClassInfo* memo = FindReportClassFamily(u"TbwkCustomMemoView")) {
        r.RegisterPropertyEditor(QStringLiteral("TWideStrings"), memo,
                                 EditorFactory<TbwkMemoTextEditor>(), QStringLiteral("Memo"));
        r.RegisterPropertyEditor(QStringLiteral("TbwkFormat"), memo,
                                 EditorFactory<TbwkDisplayFormatEditor>(),
                                 QStringLiteral("DisplayFormat"));
    }
}

} // namespace bw::designer
