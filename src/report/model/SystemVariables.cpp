/*
 * Turns each system variable name into a reader that takes its value from the engine state. A
 * lookup scans the one static table without regard to letter case, and the name list is built once
 * from the same table, so both keep its order.
 */
#include "report/model/SystemVariables.h"

#include "core/VariantConversion.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkVariables.h"

namespace bw::report {

namespace {

// Each entry pairs a name with a captureless lambda, which converts to the plain function pointer
// the struct holds; "Page#" adds one to PageCursor, so a cursor of 0 reads as page 1.
const TbwkSystemVariable kTable[] = {
    {u"Date", [](const TbwkEngineState& e) { return ScriptValue::date(e.StartDate); }},
    {u"Time", [](const TbwkEngineState& e) { return ScriptValue::date(e.StartTime); }},
    {u"Page", [](const TbwkEngineState& e) { return ScriptValue(int32_t(e.LogicalPageNo)); }},
    {u"Page#", [](const TbwkEngineState& e) { return ScriptValue(int32_t(e.PageCursor + 1)); }},
    {u"TotalPages",
     [](const TbwkEngineState& e) { return ScriptValue(int32_t(e.LogicalTotalPages)); }},
    {u"TotalPages#", [](const TbwkEngineState& e) { return ScriptValue(int32_t(e.TotalPages)); }},
    {u"Line", [](const TbwkEngineState& e) { return ScriptValue(int32_t(e.DataLine)); }},
    {u"Line#", [](const TbwkEngineState& e) { return ScriptValue(int32_t(e.DataLineThrough)); }},
    // The copy's name, which printing keeps in a global variable.
    {u"CopyName#",
     [](const TbwkEngineState&) {
         // The engine state goes unused here: the value comes from the global variable list and is
         // converted from a variant to a script value.
         return scriptValueFromVariant(GlobalVariables().Variable(QStringLiteral("CopyName0")));
     }},
};

} // namespace

// The first entry in table order whose name matches wins, so "PAGE" finds "Page"; the pointer
// refers into the static table and stays valid for the whole run.
const TbwkSystemVariable* FindSystemVariable(QStringView name) {
    for (const TbwkSystemVariable& variable : kTable)
        if (variable.name.compare(name, Qt::CaseInsensitive) == 0)
            return &variable;
    return nullptr;
}

const QStringList& SystemVariableNames() {
    // The list is filled on the first call only; every later call returns that same list.
    static const QStringList names = [] {
        QStringList list;
        for (const TbwkSystemVariable& variable : kTable)
            list << variable.name.toString();
        return list;
    }();
    return names;
}

} // namespace bw::report
