#pragma once

#include "core/PropertyRegistry.h"

namespace bw::report {

// What a report class is, as class flags (ClassInfo::Flags), so code that only has a class name
// or a ClassInfo (the serializer deciding where an element may stand, AlignChildren choosing the
// views) can tell without creating an object. Subclasses inherit their parent's flags.
enum ReportClassFlag : ClassFlags {
    kClassReport = 1 << 0,        // a report document: only ever the root of a tree
    kClassPage = 1 << 1,          // a page: only directly under a report
    kClassView = 1 << 2,          // a view: takes part in AlignChildren
    kClassBand = 1 << 3,          // a band: GetDiff always writes its top
    kClassTextObject = 1 << 4,    // a text object: its text travels as the Text attribute
    kClassDialogPage = 1 << 5,    // objects on it use their own coordinates as absolute ones
    kClassDataPage = 1 << 6,      // the data page: at most one per report, its first child
    kClassDotMatrixPage = 1 << 7, // a dot-matrix page: its bands snap to character cells
    kClassDialogControl = 1 << 8, // a dialog control: its name stem drops "Control"
};

} // namespace bw::report
