#pragma once

#include "script/coremodules/TktRTTIModule.h"

#include <memory>

// The module factories of this library, registered by RegisterGuiScriptModules.
namespace bw::script {

std::unique_ptr<TktRTTIModule> makeGraphicsModule(TktScript& script);
std::unique_ptr<TktRTTIModule> makeFormsModule(TktScript& script);
std::unique_ptr<TktRTTIModule> makeDialogsModule(const TktModuleContext& context);
std::unique_ptr<TktRTTIModule> makeRichTextModule(TktScript& script);

} // namespace bw::script
