/*
 * Raises the catchable script error for a list index outside its bounds, quoting the index.
 */
#include "script/coremodules/TktModuleSupport.h"

namespace bw::script::modules {

void listIndexError(qsizetype index) {
    throw TktRuntimeError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace bw::script::modules
