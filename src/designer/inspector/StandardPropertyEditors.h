#pragma once

namespace bw::designer {

class TbwkDesignerRegistry;

// Registers the designer's property editors by type, class and name, the event editor, and
// the properties the inspector does not show.
void RegisterStandardPropertyEditors(TbwkDesignerRegistry& registry);

} // namespace bw::designer
