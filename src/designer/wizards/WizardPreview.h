#pragma once

#include "designer/wizards/StdReportLayout.h"

#include <QImage>
#include <QSize>

namespace bw::designer {

// The wizard's preview: the top of a sample report with three sample fields in the layout,
// styled by the style set (none: unstyled), scaled to the width of `size`.
QImage WizardSampleImage(TbwkWizardLayout layout, const report::TbwkStyles* styles, QSize size);

} // namespace bw::designer
