/*
 * Implements the report root: class registration, property accessors, template load and save,
 * error display and folder helpers. A load runs Clear, then loadTemplate. It saves the host-owned
 * options, lets the component tree read the document and adds a data page when none exists. It
 * then restores those options, decodes the password and, for a normal load, asks for the password
 * and shows the collected errors. A save temporarily blanks the preview reference and swaps in the
 * password's stored form. The data-page class lookup can be overridden through the testseam
 * functions.
 */
#include "report/model/TbwkReport.h"

#include "report/model/TbwkReportTestSeam.h"

#include "core/Error.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/PropData.h"
#include "platform/EntryPoint.h"
#include "platform/SettingsLocation.h"
#include "platform/UiServices.h"
#include "report/model/SystemVariables.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkDialogComponent.h"
#include "report/model/TemplatePassword.h"
#include "report/model/TemplatePaths.h"
#include "report/model/XMLSerializer.h"
#include "report/persist/PropDataValues.h"
#include "report/persist/ReportClasses.h"
#include "report/persist/Resources.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QTimer>

namespace bw::report {

namespace {

// Override installed by testseam::SetDataPageClass. g_dataPageClassSet tells an installed null
// apart from no override.
const ClassInfo* g_dataPageClass = nullptr;
bool g_dataPageClassSet = false;
// Empty means GetApplicationFolder falls back to the executable's directory.
QString g_applicationFolder;

const ClassInfo* dataPageClass() {
    // With an override set, even a null class is returned, and ensureDataPage then adds no page.
    // Without one, the class is looked up by name on every call.
    return g_dataPageClassSet ? g_dataPageClass : FindReportClass(u"TbwkDataPage");
}

bool isDataPage(const TbwkComponent* object) {
    const ClassInfo* cls = object->classInfo();
    // Either the class flag or inheritance from the named class counts, so a subclass without the
    // flag is still recognised.
    return cls->HasFlag(kClassDataPage) || cls->InheritsFrom(u"TbwkDataPage");
}

} // namespace

// ---- class -----------------------------------------------------------------------------------

const ClassInfo& TbwkReport::staticClassInfo() {
    using T = TbwkReport;
    // DataSet and Preview are written but not read: the report's source is found by its user
    // name through DataSetName, and a preview control never comes from a template.
    static const ClassInfo info =
        ClassBuilder<T>("TbwkReport", &TbwkComponent::staticClassInfo())
            .creatable<bw::Component>()
            .flags(kClassReport)
            .string("Version", &T::Version, &T::SetVersion)
            .string("ParentReport", &T::ParentReport, &T::SetParentReport)
            .reference<TbwkComponent>("DataSet", &T::DataSet, nullptr, "TbwkDataSet")
            .string("DataSetName", &T::DataSetName, &T::SetDataSetName)
            .boolean("DotMatrixReport", &T::DotMatrixReport, &T::DotMatrixReport)
            .subObject("EngineOptions", &T::EngineOptions, &TbwkEngineOptions::staticClassInfo())
            .string("IniFile", &T::IniFile, &T::IniFile)
            .boolean("OldStyleProgress", &T::OldStyleProgress, &T::OldStyleProgress)
            .defaultValue(0)
            .reference<TbwkCustomPreview>("Preview", &T::Preview, nullptr, "TbwkPreview")
            .subObject("PreviewOptions", &T::PreviewOptions, &TbwkPreviewOptions::staticClassInfo())
            .subObject("PrintOptions", &T::PrintOptions, &TbwkPrintOptions::staticClassInfo())
            .subObject("ReportOptions", &T::ReportOptions, &TbwkReportOptions::staticClassInfo())
            .string("ScriptLanguage", &T::ScriptLanguage, &T::ScriptLanguage)
            .stringList("ScriptText", &T::ScriptText, &T::ScriptText)
            .boolean("ShowProgress", &T::ShowProgress, &T::ShowProgress)
            .defaultValue(1)
            .boolean("StoreInDFM", &T::StoreInDFM, &T::StoreInDFM)
            .defaultValue(1)
            .string("OnRunDialogs", &T::OnRunDialogs, &T::OnRunDialogs, "TbwkRunDialogsEvent")
            .string("OnStartReport", &T::OnStartReport, &T::OnStartReport, "TbwkNotifyEvent")
            .string("OnStopReport", &T::OnStopReport, &T::OnStopReport, "TbwkNotifyEvent")
            .string("OnReportPrint", &T::OnReportPrint, &T::OnReportPrint, "TbwkNotifyEvent")
            .method("OnBeginDoc", "TNotifyEvent")
            .method("OnEndDoc", "TNotifyEvent")
            .method("OnAfterScriptCompile", "TNotifyEvent")
            .method("OnBeforePrint", "TbwkBeforePrintEvent")
            .method("OnAfterPrint", "TbwkAfterPrintEvent")
            .method("OnGetValue", "TbwkGetValueEvent")
            .method("OnManualBuild", "TbwkManualBuildEvent")
            .method("OnClickObject", "TbwkClickObjectEvent")
            .method("OnDblClickObject", "TbwkClickObjectEvent")
            .method("OnMouseOverObject", "TbwkMouseOverObjectEvent")
            .method("OnPreview", "TNotifyEvent")
            .method("OnClosePreview", "TNotifyEvent")
            .method("OnPrintReport", "TNotifyEvent")
            .method("OnAfterPrintReport", "TNotifyEvent")
            .method("OnPrintPage", "TbwkPrintPageEvent")
            .method("OnProgressStart", "TbwkProgressEvent")
            .method("OnProgress", "TbwkProgressEvent")
            .method("OnProgressStop", "TbwkProgressEvent")
            .method("OnLoadTemplate", "TbwkLoadTemplateEvent")
            .build();
    return info;
}

namespace testseam {

// Makes dataPageClass() return cls until ResetDataPageClass restores the lookup by name.
void SetDataPageClass(const ClassInfo* cls) {
    g_dataPageClass = cls;
    g_dataPageClassSet = true;
}

void ResetDataPageClass() {
    g_dataPageClass = nullptr;
    g_dataPageClassSet = false;
}

} // namespace testseam

TbwkReport::TbwkReport(bw::Component* AOwner)
    : TbwkComponent(AOwner), calc_(std::make_unique<TbwkCalcContext>(*this)) {
    // Once started, the single-shot 50 ms timer runs PrepareReport(false), which does not clear
    // the last prepared report.
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    timer_->setInterval(50);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        // Inside the preview's message loop nobody can catch an exception (simReThrow): it is
        // shown as the platform's error instead of ending the program.
        bw::platform::Guarded([this] { PrepareReport(false); });
    });
    // Puts the report into its empty-template state: default script text, reset option groups, no
    // lists.
    Clear();
}

TbwkReport::~TbwkReport() {
    timer_.reset();    // first: no preparation starts while the report is taken apart
    runState_.reset(); // the engine's and the script's state may point into the tree
    calc_.reset();
    // The preview window is closed before SetPreview(nullptr) disconnects the old control through
    // Connect(nullptr).
    if (previewWindow_)
        previewWindow_->Close();
    SetPreview(nullptr);
    // The entries and the tree go while this object is whole: a data source on the data page
    // takes its entry with it.
    dataSets_.Clear();
    // As in Clear, the ancestor marks go before the tree is cleared, so every child object is
    // freed.
    clearAncestorMarks();
    TbwkComponent::Clear();
}

// ---- properties ------------------------------------------------------------------------------

void TbwkReport::SetDataSet(TbwkComponent* source) {
    dataSet_ = source;
    // The name is read from the source itself, so DataSetName reports the source's current user
    // name.
    dataSetName_ = source ? DataSourceUserName(source) : QString();
}

QString TbwkReport::DataSetName() const {
    // A bound source takes precedence; the stored text is used only while dataSet_ is null.
    return dataSet_ ? DataSourceUserName(dataSet_) : dataSetName_;
}

void TbwkReport::SetDataSetName(const QString& name) {
    dataSetName_ = name;
    // An empty name unbinds. A name no source answers to is stored as text only, and dataSet_ is
    // left as it was.
    if (name.isEmpty())
        dataSet_ = nullptr;
    else if (TbwkComponent* source = FindDataSource(name))
        SetDataSet(source); // keeps the source's own spelling of the name
}

void TbwkReport::SetPreview(TbwkCustomPreview* control) {
    // The same control returns early, so it is not disconnected and reconnected. Otherwise the old
    // control is disconnected before the new one is connected to this report.
    if (preview_.get() == control)
        return;
    if (preview_)
        preview_->Connect(nullptr);
    preview_ = control;
    if (control)
        control->Connect(this);
}

void TbwkReport::SetStyles(const TbwkStyles* styles) {
    if (!styles) {
        styles_.Clear();
        return;
    }
    // Copies first and then applies, so what gets applied is the report's own set, not the
    // caller's.
    styles_.Assign(*styles);
    styles_.Apply();
}

void TbwkReport::AddError(const QString& message) {
    errors_.add(message);
}

void TbwkReport::AppendErrors(const QStringList& errors) {
    errors_.append(errors);
}

void TbwkReport::reportErrors() {
    ShowErrors(errors_.report(Resources().Get(QStringLiteral("clErrors"))));
}

void TbwkReport::SetLoadingSerializer(TbwkXMLSerializer* serializer) {
    // Loads nest (an ancestor template loads inside the child's read): keep a stack.
    if (serializer)
        loadingSerializers_.append(serializer);
    else if (!loadingSerializers_.isEmpty())
        loadingSerializers_.removeLast();
}

// The innermost load's serializer, whose encoding and error list the current read uses.
TbwkXMLSerializer* TbwkReport::LoadingSerializer() const {
    return loadingSerializers_.isEmpty() ? nullptr : loadingSerializers_.last();
}

QString TbwkReport::GetDescription() const {
    return Resources().Get(QStringLiteral("obReport"));
}

void TbwkReport::SetTerminated(bool value) {
    terminated_ = value;
    // Only true stops scripts: the calculation context's, and the runner's when one exists. False
    // merely clears the flag.
    if (value) {
        calc_->StopScript();
        if (TbwkReportRunner* runner = ReportRunner())
            runner->StopScript(*this);
    }
}

const QStringList& TbwkReport::SystemVariables() const {
    return SystemVariableNames();
}

// ---- the report's lists in PropData ----------------------------------------------------------

void TbwkReport::DefineProperties(PropDataFiler& filer) {
    // Each list item is the attribute text of one entry, read with the serializer of the load
    // in progress (its encoding and its error list) or, outside a load, with one of its own.
    auto readItems = [this](PropDataReader& r, const std::function<Persistent*()>& add) {
        // Each stored text fills a freshly added item, one item per entry.
        const QList<QByteArray> texts = ReadItemList(r);
        for (const QByteArray& text : texts) {
            Persistent* item = add();
            if (TbwkXMLSerializer* serializer = LoadingSerializer()) {
                serializer->ReadPersistentStr(this, item, text);
            } else {
                TbwkXMLSerializer own;
                own.ReadPersistentStr(this, item, text);
                // The private serializer's errors would vanish with it, so they are copied into
                // the report's list. During a load, the load's serializer keeps them instead.
                AppendErrors(own.Errors());
            }
        }
    };
    auto writeItems = [this](PropDataWriter& w, const QList<Persistent*>& items) {
        // Writing always uses a fresh serializer with this report as Owner, independent of any
        // load in progress.
        TbwkXMLSerializer serializer;
        serializer.Owner = this;
        QList<QByteArray> texts;
        for (Persistent* item : items)
            texts << serializer.ObjToXML(item);
        WriteItemList(w, texts);
    };

    filer.defineProperty(
        "Datasets",
        [this, readItems](PropDataReader& r) {
            // Clearing first makes a template's Datasets replace what the report held rather than
            // add to it.
            dataSets_.Clear();
            readItems(r, [this] { return dataSets_.Add(); });
        },
        [this, writeItems](PropDataWriter& w) {
            QList<Persistent*> items;
            for (int i = 0; i < dataSets_.Count(); ++i)
                items << dataSets_.Items(i);
            writeItems(w, items);
        },
        true);
    filer.defineProperty(
        "Variables",
        [this, readItems](PropDataReader& r) {
            variables_.Clear();
            readItems(r, [this] { return variables_.Add(); });
        },
        [this, writeItems](PropDataWriter& w) {
            QList<Persistent*> items;
            for (int i = 0; i < variables_.Count(); ++i)
                items << variables_.Items(i);
            writeItems(w, items);
        },
        true);
    filer.defineProperty(
        "Style",
        [this](PropDataReader& r) {
            styles_.Clear();
            const QList<QByteArray> texts = ReadItemList(r);
            TbwkXMLSerializer own;
            // The load's serializer is preferred. own reads only outside a load, so appending its
            // errors below adds nothing during one.
            TbwkXMLSerializer* serializer = LoadingSerializer() ? LoadingSerializer() : &own;
            for (const QByteArray& text : texts) {
                TbwkStyleItem* style = styles_.Add();
                style->FromXML(*serializer, text);
                // A style stored without a name gets a generated one.
                if (style->Name().isEmpty())
                    style->CreateUniqueName();
            }
            AppendErrors(own.Errors());
        },
        [this](PropDataWriter& w) {
            TbwkXMLSerializer serializer;
            serializer.Owner = this;
            QList<QByteArray> texts;
            for (int i = 0; i < styles_.Count(); ++i)
                texts << styles_.Items(i)->ToXML(serializer);
            WriteItemList(w, texts);
        },
        true);
}

// ---- clearing, loading, saving ---------------------------------------------------------------

void TbwkReport::Clear() {
    // The ancestor marks go first, so the tree's Clear frees every object (an ancestor object
    // would otherwise stay behind, empty, and collide with the next template's names).
    clearAncestorMarks();
    ancestor_.reset();
    parentReport_.clear();
    TbwkComponent::Clear();
    // Errors are not cleared here; loadTemplate clears them itself for every load except an
    // ancestor's.
    dataSets_.Clear();
    variables_.Clear();
    styles_.Clear();
    EngineOptions.Reset();
    PreviewOptions.Reset();
    PrintOptions.Reset();
    ReportOptions.Reset();
    dataSet_ = nullptr;
    dataSetName_.clear();
    DotMatrixReport = false;
    // These script defaults are the same as the header's initialisers.
    ScriptLanguage = QStringLiteral("ZuruzaRozuzo");
    ScriptText = QStringList{QStringLiteral("begin"), QString(), QStringLiteral("end.")};
    OnRunDialogs.clear();
    OnStartReport.clear();
    OnStopReport.clear();
}

bool TbwkReport::LoadFromFile(const QString& fileName, bool exceptionIfNotFound) {
    Clear();
    // FileName is emptied first and set again only after the file opened, so a failed load leaves
    // it empty.
    FileName.clear();
    const bool exists = QFileInfo(fileName).isFile();
    // The quiet false happens only when exceptionIfNotFound is false; otherwise the open below
    // fails for a missing file and throws FileError.
    if (!exists && !exceptionIfNotFound)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw bw::FileError(QStringLiteral("Cannot open file \"%1\". %2")
                                .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    FileName = fileName;
    LoadFromStream(file);
    return exists;
}

void TbwkReport::LoadFromStream(QIODevice& stream) {
    // A stream load started while an ancestor template is being read stays an ancestor load; any
    // other stream load is normal.
    loadTemplate(stream, loadKind_ == LoadKind::Ancestor ? LoadKind::Ancestor : LoadKind::Normal);
}

void TbwkReport::ReloadFromStream(QIODevice& stream) {
    loadTemplate(stream, LoadKind::Reload);
}

void TbwkReport::loadTemplate(QIODevice& stream, LoadKind kind) {
    // The rollback restores the previous kind on any exit, including an exception, so the outer
    // load's kind returns after a nested ancestor load.
    QScopedValueRollback kindScope(loadKind_, kind);
    // An ancestor load adds to the errors of the child load it runs inside.
    if (kind != LoadKind::Ancestor)
        errors_.clear();
    ReportOptions.Password = ReportOptions.HiddenPassword;

    // What the host set and a template must not change.
    TbwkEngineOptions engine;
    engine.Assign(EngineOptions);
    TbwkPreviewOptions preview;
    preview.Assign(PreviewOptions);
    const QString iniFile = IniFile;
    // The preview control reference survives the tree's load, which clears the report, and is put
    // back afterwards.
    Ref<TbwkCustomPreview> previewControl(preview_.get());
    const bool oldStyleProgress = OldStyleProgress, showProgress = ShowProgress,
               storeInDFM = StoreInDFM;
    const QString acceptedPassword = ReportOptions.AcceptedPassword;
    // The document's start, for the password's raw bytes (seekable streams only).
    QByteArray document;
    // Reads the whole document for template_password::Decode, then seeks back so the tree reads
    // from the same position. A sequential stream leaves the document empty.
    if (!stream.isSequential()) {
        const qint64 at = stream.pos();
        document = stream.readAll();
        stream.seek(at);
    }

    TbwkComponent::LoadFromStream(stream); // clears first; collects its errors through AppendErrors
    // Runs right after the tree's read, so a template without a data page gets one, with its
    // dialog components moved onto it.
    ensureDataPage();

    // Of the engine options, only ConvertNulls and DoublePass come from the template; all others
    // revert to the host's values saved above.
    const bool convertNulls = EngineOptions.ConvertNulls, doublePass = EngineOptions.DoublePass;
    EngineOptions.Assign(engine);
    EngineOptions.ConvertNulls = convertNulls;
    EngineOptions.DoublePass = doublePass;
    // loaded keeps just the template's own preview values. The host's preview options are restored
    // and those values laid over them.
    TbwkPreviewOptions loaded;
    loaded.AssignTemplateValues(PreviewOptions);
    PreviewOptions.Assign(preview);
    PreviewOptions.AssignTemplateValues(loaded);
    IniFile = iniFile;
    preview_ = previewControl.get();
    OldStyleProgress = oldStyleProgress;
    ShowProgress = showProgress;
    StoreInDFM = storeInDFM;
    ReportOptions.AcceptedPassword = acceptedPassword;

    // An ancestor's password stays in its stored form: the child's read goes on over it, and
    // the child's load restores whichever password it ends with.
    if (kind != LoadKind::Ancestor && !ReportOptions.Password.isEmpty())
        ReportOptions.Password = template_password::Decode(ReportOptions.Password, document);

    // An info-only template is cleared straight after reading, and its errors are not shown.
    if (ReportOptions.InfoOnly) {
        Clear();
        return;
    }
    // The password is asked for only in a normal load outside thread-safe mode, and only when the
    // template has one not already accepted. A dialog that returns no value counts as a wrong
    // password.
    if (kind == LoadKind::Normal && !EngineOptions.ThreadSafeMode &&
        !ReportOptions.Password.isEmpty() &&
        ReportOptions.Password != ReportOptions.AcceptedPassword) {
        const std::optional<QString> entered = ReportWindows().AskPassword(*this);
        if (entered && *entered == ReportOptions.Password) {
            ReportOptions.AcceptedPassword = *entered;
        } else {
            AddError(Resources().Get(QStringLiteral("Invalid password")));
            Clear();
            reportErrors(); // here, once: the general report below is skipped
            return;
        }
    }
    // Reload and ancestor loads only collect errors; a normal load shows them here.
    if (kind == LoadKind::Normal && !errors_.isEmpty())
        reportErrors();
}

void TbwkReport::ensureDataPage() {
    // all is taken before the page exists, so the loop below never meets the new page.
    const QList<TbwkComponent*> all = AllObjects();
    for (const TbwkComponent* object : all)
        if (isDataPage(object))
            return;
    const ClassInfo* cls = dataPageClass();
    if (!cls || !cls->Create)
        return; // no page classes in this program
    std::unique_ptr<Persistent> made(cls->Create(this));
    auto* page = dynamic_cast<TbwkComponent*>(made.get());
    if (!page)
        return;
    // Ownership passes to the tree only after the cast succeeds; an object that is not a component
    // is freed by the unique_ptr.
    made.release();
    if (page->Parent() != this)
        page->SetParent(this);
    // Picks the first free name. If other objects hold Data and Data1, the page becomes Data2. A
    // name that already finds the page itself is kept.
    QString name = QStringLiteral("Data");
    for (int n = 1; FindObject(name) && FindObject(name) != page; ++n)
        name = QStringLiteral("Data") + QString::number(n);
    page->SetName(name);
    // Moving the page to index 0 makes it Pages(0).
    MoveChild(page, 0);
    // Dialog components are placed in a row at top 20, with lefts 60, 124, 188 and so on.
    double left = 60;
    for (TbwkComponent* object : all) {
        if (!dynamic_cast<TbwkDialogComponent*>(object))
            continue;
        object->SetParent(page);
        object->SetLeft(left);
        object->SetTop(20);
        left += 64;
    }
}

void TbwkReport::SaveToStream(QIODevice& stream, TbwkSaveOptions options) {
    // preview_ is blanked for the save and restored afterwards, which keeps the control out of the
    // written template.
    QScopedValueRollback previewScope(preview_, Ref<TbwkCustomPreview>());
    const QString password = ReportOptions.Password;
    // An empty password, or one whose stored form is text, is swapped into ReportOptions.Password
    // just for the save; the rollback puts the plain one back.
    if (password.isEmpty() || template_password::EncodesAsText(password)) {
        QScopedValueRollback passwordScope(
            ReportOptions.Password,
            password.isEmpty() ? password : template_password::Encode(password));
        TbwkComponent::SaveToStream(stream, options);
        return;
    }
    // The stored form is no text: a placeholder goes through the serializer and is replaced by
    // the escaped bytes in the written document.
    QBuffer buffer;
    // The whole document is buffered so it can be patched; nothing reaches stream before the
    // patch.
    buffer.open(QIODevice::WriteOnly);
    {
        QScopedValueRollback passwordScope(ReportOptions.Password, QStringLiteral("#"));
        TbwkComponent::SaveToStream(buffer, options);
    }
    QByteArray document = buffer.data();
    template_password::Patch(document, password);
    stream.write(document);
}

void TbwkReport::SaveToFile(const QString& fileName) {
    // ParentReport is rewritten for the target file before saving and stays rewritten even if the
    // save then fails.
    parentReport_ = template_paths::StoredName(parentReport_, fileName);
    SaveFileAtomically(fileName, [this](QIODevice& file) { SaveToStream(file); });
}

void TbwkReport::ShowErrors(const QString& text) {
    // simReThrow throws the text as bw::Exception. A mode outside the three cases shows nothing.
    switch (EngineOptions.NewSilentMode) {
    case simSilent:
        return;
    case simReThrow:
        throw bw::Exception(text);
    case simMessageBoxes:
        bw::platform::ui().messageBox(text, Resources().Get(QStringLiteral("mbError")),
                                      bw::platform::MessageIcon::Error, bw::platform::Ok);
        return;
    }
}

// ---- pages, settings, folders ----------------------------------------------------------------

TbwkComponent* TbwkReport::Pages(int index) const {
    // Pages are the entries of Objects(). An index outside 0..PagesCount()-1 gives null instead of
    // failing.
    return index >= 0 && index < PagesCount() ? Objects().at(index) : nullptr;
}

std::unique_ptr<bw::IniFile> TbwkReport::GetIniFile() const {
    return std::make_unique<bw::IniFile>(bw::platform::SettingsFilePath(IniFile));
}

QString TbwkReport::GetApplicationFolder() {
    // A folder set by SetApplicationFolder takes precedence. Either way a trailing slash is added,
    // e.g. /opt/app becomes /opt/app/.
    QString folder = g_applicationFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                   : g_applicationFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void TbwkReport::SetApplicationFolder(const QString& folder) {
    g_applicationFolder = folder;
}

} // namespace bw::report
