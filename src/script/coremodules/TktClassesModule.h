#pragma once

#include "script/coremodules/TktRTTIModule.h"

#include <memory>

namespace bw::script {

// The classes-and-streams module: the stream modes and seek origins, TDuplicates and
// TPrinterOrientation, and the classes TObject, TPersistent, TCollectionItem, TCollection,
// TList, TStrings, TStringList, TStream, TFileStream, TMemoryStream, TComponent, TktXMLItem and
// TktXMLDocument.
std::unique_ptr<TktRTTIModule> makeClassesModule(TktScript& script);

} // namespace bw::script
