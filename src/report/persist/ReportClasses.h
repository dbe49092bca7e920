#pragma once

#include "core/PropertyRegistry.h"

#include <QList>
#include <QStringView>

// The classes the template serializer may create from element names. The library's own classes
// are listed in RegisterLibraryReportClasses (report/LibraryReportClasses.cpp), which runs on the
// first lookup, so no static initialiser has to survive the linker; optional parts (dot-matrix,
// rich text) and host programs add theirs with RegisterReportClass at start-up. Classes that are
// known but must not come from templates (data sources) stay out.
namespace bw::report {

// Registers a class for templates (and in the process-wide ClassRegistry). Registering the same
// class again is harmless.
void RegisterReportClass(const ClassInfo& info);
// By element name, ignoring letter case; none for an unregistered class.
const ClassInfo* FindReportClass(QStringView name);
QList<const ClassInfo*> ReportClasses();
// A template class, one of their ancestors (abstract ones too) or the class of one of their
// parts (fonts, frames, options), by exact name; none when the library has no such class.
const ClassInfo* FindReportClassFamily(QStringView name);

// Registers the report library's own template classes; defined in
// report/LibraryReportClasses.cpp, above the library's folders.
void RegisterLibraryReportClasses();

} // namespace bw::report
