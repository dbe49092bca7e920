#pragma once

#include "core/Persistent.h"
#include "core/PropertyRegistry.h"
#include "report/pages/ExportFilter.h"

#include <QString>
#include <memory>

namespace bw::script {
class TktScript;
}

namespace bw::report {

// An export as scripts describe it: the file and the pages; Report.Export(Filter) runs the
// export filter it stands for over the report's prepared pages. Scripts create the concrete
// classes: TbwkXLSXExport, TbwkCSVExport, TbwkHTMLExport.
class TbwkScriptExportFilter : public Persistent {
    BW_DECLARE_CLASS

public:
    QString FileName;
    QString PageNumbers;
    bool CurrentPageOnly = false;

    // The filter with these settings; throws bw::Exception for settings it refuses.
    virtual std::unique_ptr<TbwkExportFilter> MakeFilter() const = 0;

protected:
    void applyTo(TbwkExportFilter& filter) const;
};

class TbwkScriptXLSXExport : public TbwkScriptExportFilter {
    BW_DECLARE_CLASS

public:
    bool SheetPerPage = false;
    bool ExportPictures = true;
    std::unique_ptr<TbwkExportFilter> MakeFilter() const override;
};

// Encoding: ceUTF8, ceUTF8BOM or ceGB18030.
class TbwkScriptCSVExport : public TbwkScriptExportFilter {
    BW_DECLARE_CLASS

public:
    QString Separator = QStringLiteral(",");
    int Encoding = 0;
    std::unique_ptr<TbwkExportFilter> MakeFilter() const override;
};

class TbwkScriptHTMLExport : public TbwkScriptExportFilter {
    BW_DECLARE_CLASS

public:
    QString Title;
    std::unique_ptr<TbwkExportFilter> MakeFilter() const override;
};

// The export classes above with their constructors, and the report's PrepareReport and
// Export(Filter).
void RegisterExportScriptMembers(bw::script::TktScript& script);

} // namespace bw::report
