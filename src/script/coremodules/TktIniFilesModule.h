#pragma once

#include "script/coremodules/TktRTTIModule.h"

#include <memory>

namespace bw::script {

// The INI-file module: TCustomIniFile, TMemIniFile and TIniFile over the project's INI files.
std::unique_ptr<TktRTTIModule> makeIniFilesModule(TktScript& script);

} // namespace bw::script
