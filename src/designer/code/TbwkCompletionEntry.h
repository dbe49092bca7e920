#pragma once

#include <QString>

namespace bw::designer {

// An entry of the code-completion list: its text ("Left: Extended", "Add(N: Integer): Integer")
// and what it is.
enum class TbwkMemberKind { Var = 0, Property = 1, Procedure = 2, Function = 3 };
struct TbwkCompletionEntry {
    QString text;
    TbwkMemberKind kind = TbwkMemberKind::Var;
    friend bool operator==(const TbwkCompletionEntry&, const TbwkCompletionEntry&) = default;
};

} // namespace bw::designer
