#pragma once

#include "designer/inspector/PropertyEditors.h"

namespace bw::designer {

// A script event of an object: the name of the procedure that handles it. The list offers the
// script's procedures whose parameters fit the event; Edit jumps to the handler, writing an
// empty one first when the event has none.
class TbwkEventEditor : public TbwkStringEditor {
public:
    using TbwkStringEditor::TbwkStringEditor;
    bool Edit() override;
    TbwkPropertyAttributes Attributes() const override;
    void ValueList() override;
};

// Shows the handler named by an object's event on the code tab, or writes an empty one named
// after the object and the event (for example "Memo1OnBeforePrint") and sets the event to it.
// Throws bw::Exception ("dsCantFindProc") when no handler can be written; the event stays
// empty. True when the report changed.
bool OpenEventHandler(DesignerContext& designer, Persistent& object, const PropertyInfo& event);

} // namespace bw::designer
