/*
 * Ties event properties to script procedures. The value list offers the procedures whose
 * parameters fit the event type. Edit, unless script editing is restricted, hands over to
 * OpenEventHandler, which jumps to the named handler or writes a new one and selects it.
 */
#include "designer/inspector/TbwkEventEditor.h"

#include "core/Component.h"
#include "core/Error.h"
#include "core/PropertyRegistry.h"
#include "designer/DesignerContext.h"
#include "designer/TbwkDesigner.h"
#include "designer/code/TbwkSyntaxMemo.h"
#include "designer/inspector/ScriptEventHandlers.h"
#include "report/model/TbwkReport.h"
#include "report/persist/Resources.h"

namespace bw::designer {

bool TbwkEventEditor::Edit() {
    if (Designer().Restricted(TbwkDesignerRestriction::drDontEditReportScript))
        return false;
    return OpenEventHandler(Designer(), *Object(), Property());
}

TbwkPropertyAttributes TbwkEventEditor::Attributes() const {
    return TbwkPropertyAttribute::ValueList | TbwkPropertyAttribute::MultiSelect;
}

void TbwkEventEditor::ValueList() {
    const QString& language = Designer().Report().ScriptLanguage;
    MutableValues() =
        CompatibleProcedures(Designer().ScriptLines(), TbwkScriptSyntax::ForLanguage(language),
                             EventParameters(Property().TypeName, language));
}

bool OpenEventHandler(DesignerContext& designer, Persistent& object, const PropertyInfo& event) {
    const QString& language = designer.Report().ScriptLanguage;
    const TbwkScriptSyntax syntax = TbwkScriptSyntax::ForLanguage(language);
    QStringList lines = designer.ScriptLines();
    const QString current = event.Read(&object).text();
    // An event that already names a procedure only moves the view, to two past the header's index
    // or to 1 when the procedure is missing. The report is unchanged.
    if (!current.isEmpty()) {
        const int header = FindProcedure(lines, syntax, current);
        designer.ShowScriptPosition(header < 0 ? 1 : header + 2, 0);
        return false;
    }
    const auto* component = dynamic_cast<const bw::Component*>(&object);
    // An object named Memo1 and the event OnBeforePrint give Memo1OnBeforePrint; an object that is
    // not a component gives just the event name. The event is set first and cleared again before
    // the throw.
    const QString name = (component ? component->Name() : QString()) + event.Name;
    event.Write(&object, PropertyValue(name));
    int header = FindProcedure(lines, syntax, name);
    // A procedure of that name may already exist with no event using it; it is reused and the
    // script is left unchanged.
    if (header < 0) {
        header = WriteHandler(lines, syntax, name, EventParameters(event.TypeName, language));
        if (header < 0) {
            event.Write(&object, PropertyValue(QString()));
            throw bw::Exception(report::Resources().Get(QStringLiteral("dsCantFindProc")));
        }
        designer.SetScriptLines(lines);
    }
    // Both paths get here after the event property was written.
    designer.SetModified(true);
    // The body line is empty: the caret stands indented past its end, where typing begins.
    designer.ShowScriptPosition(header + 2, 0);
    designer.CodeEditor().SetPos(3, header + 3);
    return true;
}

} // namespace bw::designer
