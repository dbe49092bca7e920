/*
 * Prepares the process for commands that open windows. When the application object is not a
 * QApplication, it prints displayMissing and returns false without installing anything. Otherwise
 * it installs, in this order, the font substitutions, the Qt user-interface services, the script
 * dialogs, the report engine and the designer windows, then returns true.
 */
#include "WindowedCommand.h"

#include "CommandLine.h"

#include "designer/TbwkDesignerForm.h"
#include "platform/Fonts.h"
#include "platform/QtUiServices.h"
#include "platform/UiServices.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/UiScriptDialogs.h"

#include <QApplication>
#include <memory>

namespace bw::cli {

bool startWindowedCommand(const QString& displayMissing) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        printError(displayMissing);
        return false;
    }
    bw::platform::installFontSubstitutions();
    bw::platform::setUi(std::make_unique<bw::platform::QtUiServices>());
    bw::report::TbwkCalcContext::SetScriptDialogs(std::make_shared<bw::report::UiScriptDialogs>());
    bw::report::RegisterReportEngine();
    // With the designer, the preview's edit button edits a prepared page.
    bw::designer::RegisterDesignerWindows();
    return true;
}

} // namespace bw::cli
