#pragma once

#include <QStringList>

namespace bw::cli {

// bwreport template draw FILE --png OUT [--page N] [--scale S]: the exit code.
int runTemplateDraw(const QStringList& arguments);

} // namespace bw::cli
