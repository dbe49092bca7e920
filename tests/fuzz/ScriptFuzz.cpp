// Scripts: any bytes compiled and run in one of the four dialects (the first byte chooses) must
// neither crash nor hang. A statement budget and a time limit end each run through the
// engine's own stop, which every statement and every pass of a loop reaches.
#include "FuzzSupport.h"

#include "core/Error.h"
#include "script/TktScript.h"
#include "script/builtins/TktBuiltIns.h"

#include <QElapsedTimer>
#include <new>

using namespace bw::script;

namespace {

// Dialogs that answer at once and show nothing.
class SilentDialogs : public TktDialogHost {
public:
    void showMessage(const QString&) override {}
    bool inputQuery(const QString&, const QString&, QString&) override { return false; }
    int messageDlg(const QString&, int, int) override { return 1; }
};

const char* const kDialects[] = {"ZuruzaRozuzo", "V++Evevir", "ZavedUvozid", "JScript"};
constexpr int kStatementBudget = 20000;
constexpr qint64 kMillisecondsBudget = 2000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    TktScript script;
    script.syntaxType = QString::fromLatin1(kDialects[data[0] % 4]);
    script.text = bw::fuzz::bytesOf(data + 1, size - 1);
    auto host = std::make_shared<TktBuiltInHost>();
    host->dialogs = std::make_shared<SilentDialogs>();
    addBuiltInFunctions(script, host);
    int statements = 0;
    QElapsedTimer clock;
    clock.start();
    script.onRunLine = [&](TktScript& running, const QString&, const QByteArray&) {
        if (++statements > kStatementBudget || clock.elapsed() > kMillisecondsBudget)
            running.stopProgram();
    };
    try {
        // A unit that cannot be read fails the compile with FileError.
        if (script.compileProgram())
            script.runProgram();
    } catch (const bw::Exception&) {
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
