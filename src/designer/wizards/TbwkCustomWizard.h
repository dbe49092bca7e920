#pragma once

#include <QString>

namespace bw::report {
class TbwkReport;
class TbwkReportPage;
} // namespace bw::report

namespace bw::designer {

class DesignerContext;

// Whether a generated report is a banded report or a dot-matrix report.
enum class TbwkReportKind { Standard, DotMatrix };

// A wizard of the new-items dialog: it knows the designer window and its report and builds a
// new report into it.
class TbwkCustomWizard {
public:
    explicit TbwkCustomWizard(DesignerContext& designer);
    virtual ~TbwkCustomWizard() = default;
    TbwkCustomWizard(const TbwkCustomWizard&) = delete;
    TbwkCustomWizard& operator=(const TbwkCustomWizard&) = delete;

    virtual QString ItemCaption() const = 0;
    // True when the report was changed.
    virtual bool Execute() = 0;

protected:
    DesignerContext& designer_;
    report::TbwkReport& report_;
};

// Clears the report and its file name and gives it the data page "Data" and the page "Page1"
// (a dot-matrix page for a dot-matrix report) set to the designer's defaults; returns the page.
// The designer must be locked.
report::TbwkReportPage& MakeEmptyReport(DesignerContext& designer, TbwkReportKind kind);

// An empty standard or dot-matrix report.
class TbwkStdEmptyWizard : public TbwkCustomWizard {
public:
    using TbwkCustomWizard::TbwkCustomWizard;
    QString ItemCaption() const override;
    bool Execute() override;
};

class TbwkDMPEmptyWizard : public TbwkCustomWizard {
public:
    using TbwkCustomWizard::TbwkCustomWizard;
    QString ItemCaption() const override;
    bool Execute() override;
};

} // namespace bw::designer
