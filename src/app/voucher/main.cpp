// The voucher tool: the main window, or a command-line run when a command is given.
#include "app/voucher/TForm1.h"
#include "app/voucher/VoucherAppFolder.h"
#include "app/voucher/VoucherCli.h"
#include "designer/TbwkDesignerForm.h"
#include "platform/Fonts.h"
#include "platform/HeadlessRun.h"
#include "platform/QtTranslations.h"
#include "platform/QtUiServices.h"
#include "platform/UiServices.h"
#include "report/engine/TbwkEngineRunner.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/UiScriptDialogs.h"
#include "report/persist/Resources.h"
#include "script/guimodules/ScriptModules.h"

#include <QApplication>
#include <QGuiApplication>

namespace {

// Decodes argv in the local 8-bit encoding, keeping argv[0]. The list is built before any
// application object exists, to choose the run mode and read --dir.
QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Skips argv[0] and accepts "--dir PATH" or "--dir=PATH"; the first match wins. A trailing "--dir"
// with no value is passed over. Returns an empty string when there is no such option.
QString dirOption(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == u"--dir" && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith(QStringLiteral("--dir=")))
            return arguments[i].mid(6);
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    const QStringList arguments = argumentsOf(argc, argv);
    // The mode is chosen before any application object is built. The command path needs
    // PrepareHeadlessRun() first and then a QGuiApplication rather than a QApplication.
    if (bw::voucher::isCommandLineRun(arguments)) {
        // Commands draw pages (render, print) but show no window.
        bw::platform::PrepareHeadlessRun();
        QGuiApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("voucher"));
        bw::platform::installFontSubstitutions();
        bw::report::Resources().FeedScriptMessages();
        bw::script::RegisterGuiScriptModules();
        // Hands over QCoreApplication::arguments() as Qt reads them after construction, not the
        // locally decoded list.
        return bw::voucher::runCommandLine(QCoreApplication::arguments());
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("voucher"));
    QApplication::setApplicationDisplayName(QStringLiteral("超市提货单打印"));
    bw::platform::InstallQtTranslations();
    bw::platform::installFontSubstitutions();
    // The UI services are installed before anything below can report an error; the
    // ui().showError() calls further down depend on them.
    bw::platform::setUi(std::make_unique<bw::platform::QtUiServices>());
    bw::report::Resources().FeedScriptMessages();
    // Report scripts show ShowMessage, InputBox and MessageDlg as the window's own dialogs.
    bw::report::TbwkCalcContext::SetScriptDialogs(std::make_shared<bw::report::UiScriptDialogs>());
    bw::report::RegisterReportEngine();
    bw::designer::RegisterDesignerWindows();
    bw::script::RegisterGuiScriptModules();

    // An empty string from dirOption() is passed on unchanged. An empty path in the result means
    // no usable folder: folder.error is shown and the exit code is 1.
    const bw::voucher::VoucherAppFolder folder =
        bw::voucher::openVoucherAppFolder(dirOption(arguments));
    if (folder.path.isEmpty()) {
        bw::platform::ui().showError(folder.error +
                                     QStringLiteral("\n找不到可用的程序文件夹，请用 --dir 指定。"));
        return 1;
    }
    // The window works without the template; the preview then names the missing file.
    if (!folder.seedError.isEmpty())
        bw::platform::ui().showError(folder.seedError);
    // The form lives on the stack until app.exec() returns.
    bw::voucher::TForm1 form(folder.path);
    form.show();
    return app.exec();
}
