/*
 * Passes each runner step to the report's calculation context. A failed script preparation becomes
 * a bw::Exception carrying the context's script error. RunEngine always throws, since no engine
 * runs here.
 */
#include "report/model/TbwkScriptRunner.h"

#include "core/Error.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkReport.h"

namespace bw::report {

void TbwkScriptRunner::PrepareScript(TbwkReport& report) {
    if (!report.PrepareScript())
        throw bw::Exception(report.CalcContext().ScriptError());
}

void TbwkScriptRunner::RunMainBlock(TbwkReport& report) {
    report.CalcContext().RunMainBlock();
}

bool TbwkScriptRunner::RunEngine(TbwkReport&) {
    throw bw::Exception(QStringLiteral("No report engine is part of the program"));
}

void TbwkScriptRunner::StopScript(TbwkReport& report) {
    report.CalcContext().StopScript();
}

void TbwkScriptRunner::ResetScript(TbwkReport& report) {
    report.CalcContext().ResetScript();
}

} // namespace bw::report
