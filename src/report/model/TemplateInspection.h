#pragma once

#include "report/model/TbwkComponent.h"

#include <QByteArray>
#include <QStringList>
#include <memory>

// Loading a template without a host program, for the command-line tool and tests: the tree is
// read into an object of the root element's class (or into a report, as a host provides one),
// and everything that went wrong is collected instead of thrown.
namespace bw::report {

// A report root loads silently (its errors are returned, not shown) and, when the template is
// protected, asks the registered password dialog (see ReportServices.h).
struct TbwkLoadedTemplate {
    // None when no registered class can hold the template (its root class is unknown and there
    // is no report class); Errors then says why.
    std::unique_ptr<TbwkComponent> Root;
    QStringList Errors;
};

// fileName is where the bytes come from, when they come from a file: a report looks its
// ancestor templates up beside it.
TbwkLoadedTemplate LoadTemplate(const QByteArray& bytes, const QString& fileName = QString());

// One line per object in document order: class and name (the root its class only), indented
// two blanks per level.
QStringList TemplateTreeLines(const TbwkComponent& root);

class TbwkReport;
// The report's settings, one "name = value" line each: every property of the four option
// groups ("EngineOptions.ConvertNulls = True"), then the data-source entries
// ("DataSet = name"), the variables ("Category = name", "Variable name = value") and the styles
// ("Style name = attributes as a template writes them").
QStringList ReportSettingLines(const TbwkReport& report);

} // namespace bw::report
