#pragma once

// The report classes module of the standard script modules: the report library's constants,
// enumerations, functions and classes as every script sees them (Report.Calc, Engine.ShowBand,
// MasterData1.Visible, Memo1.Lines[0]).
namespace bw::report {

// Fills the module registry's report-classes slot; idempotent. The report's own scripts call it
// before they add the standard modules, so programs need not.
void RegisterReportScriptModule();

} // namespace bw::report
