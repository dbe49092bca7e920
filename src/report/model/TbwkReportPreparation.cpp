// Preparing a report: checks, a snapshot of the template while scripts and the engine change
// objects, the runner's script and engine, and the errors reported together at the end.
#include "report/model/TbwkReport.h"

#include "core/CoarseClock.h"
#include "core/Error.h"
#include "core/MessageText.h"
#include "report/model/ReportServices.h"
#include "report/persist/Resources.h"
#include "script/TktScript.h"

#include <QBuffer>
#include <QDir>
#include <QScopedValueRollback>
#include <QTemporaryFile>
#include <new>

namespace bw::report {

namespace {

// Where the template is kept during a preparation: a temporary file when the report asks for the
// file cache (removed with the snapshot), else memory (also when no temporary file can be made).
class TemplateSnapshot {
public:
    explicit TemplateSnapshot(const TbwkEngineOptions& options) {
        if (options.UseFileCache) {
            const QString folder = options.TempDir.isEmpty() ? QDir::tempPath() : options.TempDir;
            auto file = std::make_unique<QTemporaryFile>(
                QDir(folder).filePath(QStringLiteral("bwreport_XXXXXX.tmp")));
            if (file->open())
                device_ = std::move(file);
        }
        if (!device_) {
            auto memory = std::make_unique<QBuffer>();
            memory->open(QIODevice::ReadWrite);
            device_ = std::move(memory);
        }
    }
    QIODevice& device() { return *device_; }

private:
    std::unique_ptr<QIODevice> device_;
};

// While a preparation runs, its scripts stay stoppable: now and then a statement lets pending
// window messages run (the preview's Cancel, the progress window, a command line's stop request
// all arrive that way), and once the report is terminated every statement stops the whole
// program again (a procedure's activation clears its stop when it returns, so its caller would
// run on). A host that watches the lines itself (the debugger) keeps its own hook.
class ScriptStopWatch {
public:
    explicit ScriptStopWatch(TbwkReport& report) : report_(report) {
        script::TktScript& script = report.Script();
        if (script.onRunLine)
            return;
        installed_ = true;
        lastLookMs_ = coarseClockMs();
        script.onRunLine = [this](script::TktScript& sender, const QString&, const QByteArray&) {
            onLine(sender);
        };
    }
    ~ScriptStopWatch() {
        if (installed_)
            report_.Script().onRunLine = nullptr;
    }
    ScriptStopWatch(const ScriptStopWatch&) = delete;
    ScriptStopWatch& operator=(const ScriptStopWatch&) = delete;

private:
    static constexpr unsigned kLinesPerClockReading = 256;
    static constexpr qint64 kMessagesEveryMs = 50;

    void onLine(script::TktScript& sender) {
        if (!report_.Terminated() && ++lines_ % kLinesPerClockReading == 0 &&
            !report_.EngineOptions.ThreadSafeMode) {
            const qint64 now = coarseClockMs();
            if (now - lastLookMs_ >= kMessagesEveryMs) {
                lastLookMs_ = now;
                ReportWindows().ProcessEvents();
            }
        }
        if (report_.Terminated())
            sender.stopProgram();
    }

    TbwkReport& report_;
    bool installed_ = false;
    unsigned lines_ = 0;
    qint64 lastLookMs_ = 0;
};

} // namespace

bool TbwkReport::PrepareReport(bool clearLastReport) {
    TbwkReportRunner* runner = ReportRunner();
    if (clearLastReport && runner)
        runner->ClearPreparedPages(*this);
    PrintOptions.Duplex = dmNone;
    errors_.clear();
    terminated_ = false;

    for (int i = 0; i < dataSets_.Count(); ++i)
        if (!dataSets_.Items(i)->DataSet())
            AddError(FillMessage(Resources().Get(QStringLiteral("clDSNotExist")),
                                 dataSets_.Items(i)->DataSetName()));

    bool ok = false;
    if (errors_.isEmpty()) {
        // Scripts and the engine may change objects: the template is kept and restored.
        std::optional<TemplateSnapshot> snapshot;
        if (EngineOptions.DestroyForms) {
            snapshot.emplace(EngineOptions);
            QScopedValueRollback noPassword(ReportOptions.Password, QString());
            SaveToStream(snapshot->device());
        }
        try {
            ok = runPreparation();
        } catch (const bw::Exception& e) {
            AddError(e.message());
        } catch (const std::bad_alloc&) {
            AddError(bw::OutOfMemoryText());
        } catch (const std::exception& e) {
            AddError(QString::fromLocal8Bit(e.what()));
        }
        if (snapshot) {
            const bw::ErrorList kept = errors_;
            const QString password = ReportOptions.Password;
            const QString accepted = ReportOptions.AcceptedPassword;
            snapshot->device().seek(0);
            loadTemplate(snapshot->device(), LoadKind::Reload);
            ReportOptions.Password = password;
            ReportOptions.AcceptedPassword = accepted;
            errors_ = kept;
        }
    }
    if (!errors_.isEmpty()) {
        reportErrors();
        return false;
    }
    return ok;
}

bool TbwkReport::runPreparation() {
    if (OnBeginDoc)
        OnBeginDoc(*this);
    TbwkReportRunner* runner = ReportRunner();
    if (!runner)
        throw bw::Exception(QStringLiteral("No report engine is part of the program"));
    const ScriptStopWatch stopWatch(*this);
    runner->PrepareScript(*this);
    if (OnAfterScriptCompile)
        OnAfterScriptCompile(*this);
    runner->RunMainBlock(*this);
    const bool ok = runner->RunEngine(*this);
    if (ok) {
        if (OnEndDoc)
            OnEndDoc(*this);
    } else if (previewWindow_) {
        previewWindow_->Close();
    }
    return ok;
}

} // namespace bw::report
