/*
 * Test helpers that compile and run one script with the standard modules added and collect the
 * dialog texts it shows. ModuleRun sets the dialect and source, and gives a CollectingDialogs to
 * the built-in host. Its run() turns a compile failure, a runtime exception or a normal end into
 * one string, and runWithModules wraps all of this in a single call.
 */
#pragma once

#include "core/Error.h"
#include "script/TktScript.h"
#include "script/builtins/TktBuiltIns.h"
#include "script/coremodules/TktRTTIModule.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace bw::script::test {

// ShowMessage collects its texts; questions are cancelled, MessageDlg answers mrOk.
class CollectingDialogs : public TktDialogHost {
public:
    void showMessage(const QString& text) override { shown.append(text); }
    // Leaves the text unchanged and returns false, the cancel answer.
    bool inputQuery(const QString&, const QString&, QString&) override { return false; }
    int messageDlg(const QString& text, int, int) override {
        shown.append(text);
        return 1;
    }
    QStringList shown;
};

// A script with every registered standard module, as programs make them.
struct ModuleRun {
    std::unique_ptr<TktScript> script = std::make_unique<TktScript>();
    // Shared with the host made in the constructor, so shown stays readable here after the
    // script's calls.
    std::shared_ptr<CollectingDialogs> dialogs = std::make_shared<CollectingDialogs>();

    ModuleRun(const QString& dialect, const QByteArray& source) {
        script->syntaxType = dialect;
        script->text = source;
        auto host = std::make_shared<TktBuiltInHost>();
        host->dialogs = dialogs;
        addStandardModules(*script, host);
    }

    // Compiles and runs: the messages shown, joined by blanks; "compile: ..." or "error: ..."
    // when it fails.
    QString run() {
        if (!script->compileProgram())
            return QStringLiteral("compile: ") + script->compileError().toString();
        try {
            script->runProgram();
        } catch (const Exception& e) {
            // Texts shown before the exception come first. With nothing shown, the result begins
            // with a blank, as in " error: ...".
            return dialogs->shown.join(u' ') + QStringLiteral(" error: ") + e.message();
        }
        return dialogs->shown.join(u' ');
    }
};

inline QString runWithModules(const QString& dialect, const QByteArray& source) {
    return ModuleRun(dialect, source).run();
}

struct ModuleCase {
    QString dialect;
    QByteArray source;
    QString output;
};

inline const QString pascalDialect = QStringLiteral("ZuruzaRozuzo");
inline const QString jsDialect = QStringLiteral("JScript");
inline const QString cppDialect = QStringLiteral("V++Evevir");
inline const QString basicDialect = QStringLiteral("ZavedUvozid");

} // namespace bw::script::test
