#pragma once

#include <QString>
#include <optional>

namespace bw::report {

// A direct reference to a data source's field in an expression: Alias."Field".
struct TbwkFieldReference {
    QString alias, field;
};

// Only the exact form is a field reference: the text ends in a double quote and its first ."
// splits it into an alias (any text) and a field name (what lies between that quote and the
// last). Anything else is an expression: none.
std::optional<TbwkFieldReference> SplitFieldReference(const QString& text);

} // namespace bw::report
