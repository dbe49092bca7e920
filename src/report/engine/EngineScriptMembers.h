#pragma once

namespace bw::script {
class TktScript;
}

namespace bw::report {

// What scripts reach of the engine and the outline: Engine.NewPage, NewColumn, ShowBand,
// StopReport, FreeSpace, AddAnchor and GetAnchorPage; Outline.AddItem, LevelRoot and LevelUp.
void RegisterEngineScriptMembers(bw::script::TktScript& script);

} // namespace bw::report
