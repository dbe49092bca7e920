/*
 * Splits Alias."Field" text at its first ." into alias and field, refusing any other form.
 */
#include "report/model/FieldReference.h"

namespace bw::report {

std::optional<TbwkFieldReference> SplitFieldReference(const QString& text) {
    if (!text.endsWith(u'"'))
        return std::nullopt;
    const qsizetype split = text.indexOf(QLatin1String(".\""));
    if (split < 0 || split + 2 > text.size() - 1)
        return std::nullopt;
    // For A."B": split is 1, the alias is A, and mid(3, 1) gives the field B.
    return TbwkFieldReference{text.left(split), text.mid(split + 2, text.size() - split - 3)};
}

} // namespace bw::report
