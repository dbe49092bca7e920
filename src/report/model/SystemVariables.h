#pragma once

#include "core/ScriptValue.h"

#include <QString>
#include <QStringList>
#include <span>

namespace bw::report {

struct TbwkEngineState;

// The report's system variables: the names expressions and scripts read (ignoring letter case),
// in the order the designer lists them, each with where its value comes from.
struct TbwkSystemVariable {
    QStringView name;
    ScriptValue (*read)(const TbwkEngineState& engine);
};

// The entry of that name (letter case ignored), or none.
const TbwkSystemVariable* FindSystemVariable(QStringView name);
// The names alone, in table order.
const QStringList& SystemVariableNames();

} // namespace bw::report
