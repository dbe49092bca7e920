#pragma once

#include "designer/code/TbwkSyntaxMemo.h"

#include <QList>
#include <QString>

namespace bw::report {
class TbwkReport;
}

namespace bw::designer {

// The designer's code completion: the members of what an expression such as "Memo1.Font"
// names. Without parts every object of the report is listed as "name : class". The first part
// is "Report", "Engine", "Outline" or a report object's name; each further part is a member
// of the type before it, among the classes registered with the script engine. An unknown
// object, member or type gives an empty list.
QList<TbwkCompletionEntry> ScriptCompletions(report::TbwkReport& report, const QString& expression);

} // namespace bw::designer
