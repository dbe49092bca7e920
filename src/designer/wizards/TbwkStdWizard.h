#pragma once

#include "designer/wizards/TbwkCustomWizard.h"

namespace bw::designer {

// The report wizard: a banded report from one data source in five steps (data, fields, groups,
// layout, style); its dot-matrix variant has no style step.
class TbwkStdWizard : public TbwkCustomWizard {
public:
    using TbwkCustomWizard::TbwkCustomWizard;
    QString ItemCaption() const override;
    bool Execute() override;

protected:
    virtual TbwkReportKind Kind() const { return TbwkReportKind::Standard; }
};

class TbwkDotMatrixWizard : public TbwkStdWizard {
public:
    using TbwkStdWizard::TbwkStdWizard;
    QString ItemCaption() const override;

protected:
    TbwkReportKind Kind() const override { return TbwkReportKind::DotMatrix; }
};

} // namespace bw::designer
