#pragma once

#include "core/Component.h"
#include "core/PropertyRegistry.h"
#include "report/model/TbwkFont.h"
#include "report/model/TbwkPage.h"

#include <QFlags>
#include <functional>
#include <memory>

namespace bw::report {
class TbwkComponent;
class TbwkReport;
} // namespace bw::report

namespace bw::designer {

class TbwkDesignerForm;

// What the host forbids in the designer: a command whose restriction is present is disabled or
// does nothing.
enum class TbwkDesignerRestriction : int {
    drDontInsertObject = 1 << 0,
    drDontDeletePage = 1 << 1,
    drDontCreatePage = 1 << 2,
    drDontChangePageOptions = 1 << 3,
    drDontCreateReport = 1 << 4,
    drDontLoadReport = 1 << 5,
    drDontSaveReport = 1 << 6,
    drDontPreviewReport = 1 << 7,
    drDontEditVariables = 1 << 8,
    drDontChangeReportOptions = 1 << 9,
    drDontEditReportData = 1 << 10,
    drDontShowRecentFiles = 1 << 11,
    drDontEditReportScript = 1 << 12,
    drDontEditInternalDatasets = 1 << 13,
};
Q_DECLARE_FLAGS(TbwkDesignerRestrictions, TbwkDesignerRestriction)

// The component a host places to give the designer its defaults, restrictions and events. One
// designer component is current at a time: the last one created (while it lives). Without one
// the designer uses a default component: every restriction off.
class TbwkDesigner : public bw::Component {
    BW_DECLARE_CLASS

public:
    explicit TbwkDesigner(bw::Component* owner = nullptr);
    ~TbwkDesigner() override;

    bool CloseQuery = true;
    QString DefaultScriptLanguage = QStringLiteral("ZuruzaRozuzo");
    report::TbwkFont& DefaultFont() { return defaultFont_; }
    const report::TbwkFont& DefaultFont() const { return defaultFont_; }
    double DefaultLeftMargin = 10, DefaultRightMargin = 10, DefaultTopMargin = 10,
           DefaultBottomMargin = 10;
    int DefaultPaperSize = 9;
    report::TbwkPrinterOrientation DefaultOrientation = report::poPortrait;
    QString OpenDir, SaveDir;
    QString TemplatesExt = QStringLiteral("bwt");
    QString TemplateDir;
    bool Standalone = false;
    TbwkDesignerRestrictions Restrictions;
    bool RTLLanguage = false;
    bool MemoParentFont = false;

    // The host loads or saves instead of the file dialogs: true when it did.
    std::function<bool(TbwkDesignerForm&)> OnLoadReport;
    std::function<bool(TbwkDesignerForm&, const QString& fileName)> OnLoadRecentReport;
    std::function<bool(TbwkDesignerForm&, bool saveAs)> OnSaveReport;
    std::function<void(TbwkDesignerForm&)> OnShow;
    std::function<void(TbwkDesignerForm&, report::TbwkComponent*)> OnInsertObject;
    std::function<void(TbwkDesignerForm&)> OnShowStartupScreen;
    std::function<void(QStringList&)> OnGetTemplateList;

    // Gives a new report page the designer's paper, orientation and margins.
    void ApplyPageDefaults(report::TbwkReportPage& page) const;

private:
    report::TbwkFont defaultFont_;
};

// The current designer component: the last one created that still lives, else a default one.
TbwkDesigner& CurrentDesigner();

} // namespace bw::designer

Q_DECLARE_OPERATORS_FOR_FLAGS(bw::designer::TbwkDesignerRestrictions)
