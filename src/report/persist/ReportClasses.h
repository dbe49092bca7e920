#pragma once

#include "core/PropertyRegistry.h"

#include <QList>
#include <QStringView>

// The classes the template serializer may create from element names. Each report class
// registers itself when its part of the library is initialised (see RegisterReportClass);
// classes that are known but must not come from templates (data sources) stay out.
namespace bw::report {

// Registers a class for templates (and in the process-wide ClassRegistry). Registering the same
// class again is harmless.
void RegisterReportClass(const ClassInfo& info);
// By element name, ignoring letter case; none for an unregistered class.
const ClassInfo* FindReportClass(QStringView name);
QList<const ClassInfo*> ReportClasses();

} // namespace bw::report
