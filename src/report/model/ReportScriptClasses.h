#pragma once

#include <QByteArray>

namespace bw {
class ClassInfo;
class Persistent;
} // namespace bw

namespace bw::script {
class TktScript;
class TktClassVariable;
} // namespace bw::script

// How report objects appear in scripts: each class with its published properties (and the few
// methods the report adds), registered parents first so that members of ancestors are found.
namespace bw::report {

// Registers the class and every ancestor not registered yet; returns the class's registration.
bw::script::TktClassVariable* RegisterReportScriptClass(bw::script::TktScript& script,
                                                        const bw::ClassInfo& info);

// Registers the object's class chain and the object as a variable of that class named name.
void RegisterReportScriptObject(bw::script::TktScript& script, const QByteArray& name,
                                bw::Persistent* object);

// Registers TbwkReport with its members beyond the published properties: Calc (evaluating as a
// call from a running script) and Terminated (writing it stops the running script); then what
// the other parts of the library added with AddReportScriptMembers.
void RegisterReportScriptMembers(bw::script::TktScript& script);

// Parts of the library above the model (views and the rest) add the script members of their
// classes here (methods such as a text object's CalcWidth); registered at start-up.
using ReportScriptMembers = void (*)(bw::script::TktScript& script);
void AddReportScriptMembers(ReportScriptMembers members);

} // namespace bw::report
