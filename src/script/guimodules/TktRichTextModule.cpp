// The rich-text module: TRxRichEdit, a rich-text edit control.
#include "script/TktScript.h"
#include "script/coremodules/TktModuleSupport.h"
#include "script/guimodules/ScriptModulesSupport.h"
#include "script/guimodules/TktRichEdit.h"

namespace bw::script {

namespace {

class TktRichTextModule : public TktRTTIModule {
public:
    explicit TktRichTextModule(TktScript& script) : TktRTTIModule(script) {
        // Registers TRxRichEdit with a DocumentText property that has only a getter. It returns
        // the document's unformatted text, so lines holding "<b>x</b>" shown as rich text give
        // "x".
        registerPublishedClass(script, TktRichEdit::staticClassInfo())
            ->declareProperty("DocumentText", "String", [](Persistent* self) {
                return modules::textResult(static_cast<TktRichEdit*>(self)->documentText());
            });
    }
};

} // namespace

std::unique_ptr<TktRTTIModule> makeRichTextModule(TktScript& script) {
    return std::make_unique<TktRichTextModule>(script);
}

} // namespace bw::script
