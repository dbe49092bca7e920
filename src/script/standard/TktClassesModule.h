#pragma once

#include "script/standard/TktRTTIModule.h"

#include <memory>

namespace bw::script {

// The classes-and-streams module: the stream modes and seek origins, TDuplicates and
// TPrinterOrientation, and the classes TObject, TPersistent, TCollectionItem, TCollection,
// TList, TStrings, TStringList, TStream, TFileStream, TMemoryStream and TComponent.
std::unique_ptr<TktRTTIModule> makeClassesModule(TktScript& script);

} // namespace bw::script
