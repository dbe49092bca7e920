#pragma once

namespace bw::script {
class TktScript;
}

namespace bw::report {

// The methods views add for scripts beyond their published properties: a text object's
// CalcWidth and CalcHeight, a picture view's LoadFromFile.
void RegisterViewScriptMembers(bw::script::TktScript& script);

} // namespace bw::report
