/*
 * Registers the factories that make the GUI script modules in the standard module slots. Graphics
 * and dialogs are always registered; forms, controls and rich text are registered only under a
 * widget application.
 */
#include "script/guimodules/ScriptModules.h"

#include "script/guimodules/ScriptModulesSupport.h"

#include <QApplication>

namespace bw::script {

void RegisterGuiScriptModules() {
    registerStandardModule(TktModuleSlot::Graphics,
                           [](const TktModuleContext& c) { return makeGraphicsModule(c.script); });
    // The dialogs factory takes the whole module context, so it is passed as is; the other
    // factories take only the script and are wrapped.
    registerStandardModule(TktModuleSlot::Dialogs, makeDialogsModule);
    // Controls are widgets (the rich-text edit too): only a widget application can make them.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    registerStandardModule(TktModuleSlot::FormsAndControls,
                           [](const TktModuleContext& c) { return makeFormsModule(c.script); });
    registerStandardModule(TktModuleSlot::RichText,
                           [](const TktModuleContext& c) { return makeRichTextModule(c.script); });
}

} // namespace bw::script
