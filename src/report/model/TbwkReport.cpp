#include "report/model/TbwkReport.h"

#include "core/Error.h"
#include "core/IniFile.h"
#include "core/PropData.h"
#include "core/TextCodec.h"
#include "platform/UiServices.h"
#include "report/model/AtomicFile.h"
#include "report/model/TbwkCalcContext.h"
#include "report/model/TbwkDataSet.h"
#include "report/model/TbwkDialogComponent.h"
#include "report/persist/PropDataValues.h"
#include "report/persist/ReportClasses.h"
#include "report/persist/Resources.h"
#include "report/persist/XMLEscape.h"
#include "report/persist/XMLItem.h"
#include "report/persist/XMLSerializer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

namespace bw::report {

namespace {

const ClassInfo* g_dataPageClass = nullptr;
bool g_dataPageClassSet = false;
QString g_applicationFolder;
TbwkReport::GlobalDataSourcesFn g_globalDataSources;

const ClassInfo* dataPageClass() {
    return g_dataPageClassSet ? g_dataPageClass : FindReportClass(u"TbwkDataPage");
}

bool isDataPage(const TbwkComponent* object) {
    const ClassInfo* cls = object->classInfo();
    return cls->HasFlag(kClassDataPage) || cls->InheritsFrom(u"TbwkDataPage");
}

// The stored form of the password: every byte (code page 936) moved by delta.
QByteArray shiftedBytes(QByteArray bytes, int delta) {
    for (char& c : bytes)
        c = char(uchar(c) + delta);
    return bytes;
}

QString shiftedPassword(const QString& password, int delta) {
    return bw::codec::decode936(shiftedBytes(bw::codec::encode936(password), delta));
}

// Whether the stored form of a password survives the serializer's text attributes (decoded
// and encoded as code page 936). Moved bytes of characters beyond ASCII often are no valid
// text: such a password travels as the raw bytes of its attribute instead (below).
bool storedFormIsText(const QString& password) {
    const QByteArray stored = shiftedBytes(bw::codec::encode936(password), -10);
    return bw::codec::encode936(bw::codec::decode936(stored)) == stored;
}

// The value of the root element's ReportOptions.Password attribute in a template document:
// [start, end) of the raw (escaped) bytes, and whether the document stores code page 936 text.
struct PasswordAttribute {
    qsizetype start = -1, end = -1;
    bool legacy = false;
};

PasswordAttribute findPasswordAttribute(const QByteArray& document) {
    static const QByteArray name = "ReportOptions.Password";
    PasswordAttribute found;
    if (!document.startsWith("<?xml"))
        return found;
    const qsizetype headerEnd = document.indexOf("?>");
    if (headerEnd < 0)
        return found;
    const QByteArray header = document.left(headerEnd);
    const qsizetype v = header.indexOf("version=");
    found.legacy = v >= 0 && header.mid(v + 9, 3) == "1.0" && !header.contains("standalone=");
    const qsizetype root = document.indexOf('<', headerEnd + 2);
    const qsizetype tagEnd = root < 0 ? -1 : document.indexOf('>', root);
    if (tagEnd < 0)
        return found;
    const qsizetype at =
        findXMLAttribute(QByteArrayView(document.constData() + root, tagEnd - root), name);
    if (at < 0)
        return found;
    const qsizetype start = root + at + name.size() + 2;
    const qsizetype end = document.indexOf('"', start);
    if (end < 0 || end > tagEnd)
        return found;
    found.start = start;
    found.end = end;
    return found;
}

// Restores a value when the scope ends, also on an exception.
template <class T> class Restore {
public:
    Restore(T& place, T value) : place_(place), saved_(std::move(place)) {
        place_ = std::move(value);
    }
    ~Restore() { place_ = std::move(saved_); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& place_;
    T saved_;
};

// The text of a resource with its first "%s" or "%d" replaced.
QString formatResource(const char* name, const QString& value) {
    QString text = Resources().Get(QString::fromLatin1(name));
    for (const char* mark : {"%s", "%d"}) {
        const qsizetype at = text.indexOf(QLatin1String(mark));
        if (at >= 0)
            return text.replace(at, 2, value);
    }
    return text;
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
            .reference<TbwkPreviewControl>("Preview", &T::Preview, nullptr, "TbwkPreview")
            .subObject("PreviewOptions", &T::PreviewOptions, &TbwkPreviewOptions::staticClassInfo())
            .subObject("PrintOptions", &T::PrintOptions, &TbwkPrintOptions::staticClassInfo())
            .subObject("ReportOptions", &T::ReportOptions, &TbwkReportOptions::staticClassInfo())
            .string("ScriptLanguage", &T::ScriptLanguage, &T::ScriptLanguage)
            .stringList("ScriptText", &T::ScriptText, &T::ScriptText)
            .boolean("ShowProgress", &T::ShowProgress, &T::ShowProgress)
            .defaultValue(1)
            .boolean("StoreInDFM", &T::StoreInDFM, &T::StoreInDFM)
            .defaultValue(1)
            .string("OnRunDialogs", &T::OnRunDialogs, &T::OnRunDialogs)
            .string("OnStartReport", &T::OnStartReport, &T::OnStartReport)
            .string("OnStopReport", &T::OnStopReport, &T::OnStopReport)
            .string("OnReportPrint", &T::OnReportPrint, &T::OnReportPrint)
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

void TbwkReport::SetDataPageClass(const ClassInfo* cls) {
    g_dataPageClass = cls;
    g_dataPageClassSet = true;
}

void TbwkReport::ResetDataPageClass() {
    g_dataPageClass = nullptr;
    g_dataPageClassSet = false;
}

void TbwkReport::SetGlobalDataSources(GlobalDataSourcesFn list) {
    g_globalDataSources = std::move(list);
}

TbwkReport::TbwkReport(bw::Component* AOwner)
    : TbwkComponent(AOwner), calc_(std::make_unique<TbwkCalcContext>(*this)) {
    timer_ = new QTimer();
    timer_->setSingleShot(true);
    timer_->setInterval(50);
    QObject::connect(timer_, &QTimer::timeout, [this] {
        // Inside the preview's message loop nobody can catch an exception (simReThrow): it is
        // shown as the platform's error instead of ending the program.
        try {
            PrepareReport(false);
        } catch (const bw::Exception& e) {
            bw::platform::ui().showError(e.message());
        }
    });
    Clear();
}

TbwkReport::~TbwkReport() {
    delete timer_;
    timer_ = nullptr;
    runState_.reset(); // the engine's and the script's state may point into the tree
    calc_.reset();
    if (previewWindow_)
        previewWindow_->Close();
    SetPreview(nullptr);
    // The entries and the tree go while this object is whole: a data source on the data page
    // takes its entry with it.
    dataSets_.Clear();
    clearAncestorMarks();
    TbwkComponent::Clear();
}

// ---- properties ------------------------------------------------------------------------------

void TbwkReport::SetDataSet(TbwkComponent* source) {
    dataSet_ = source;
    dataSetName_ = source ? DataSourceUserName(source) : QString();
}

QString TbwkReport::DataSetName() const {
    return dataSet_ ? DataSourceUserName(dataSet_) : dataSetName_;
}

void TbwkReport::SetDataSetName(const QString& name) {
    dataSetName_ = name;
    if (name.isEmpty())
        dataSet_ = nullptr;
    else if (TbwkComponent* source = FindDataSource(name))
        SetDataSet(source); // keeps the source's own spelling of the name
}

void TbwkReport::SetPreview(TbwkPreviewControl* control) {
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
    styles_.Assign(*styles);
    styles_.Apply();
}

void TbwkReport::AddError(const QString& message) {
    if (message.isEmpty())
        return;
    auto less = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    auto at = std::lower_bound(errors_.begin(), errors_.end(), message, less);
    if (at != errors_.end() && at->compare(message, Qt::CaseInsensitive) == 0)
        return;
    errors_.insert(at, message);
}

void TbwkReport::AppendErrors(const QStringList& errors) {
    for (const QString& e : errors)
        AddError(e);
}

void TbwkReport::SetLoadingSerializer(TbwkXMLSerializer* serializer) {
    // Loads nest (an ancestor template loads inside the child's read): keep a stack.
    if (serializer)
        loadingSerializers_.append(serializer);
    else if (!loadingSerializers_.isEmpty())
        loadingSerializers_.removeLast();
}

TbwkXMLSerializer* TbwkReport::LoadingSerializer() const {
    return loadingSerializers_.isEmpty() ? nullptr : loadingSerializers_.last();
}

QString TbwkReport::GetDescription() const {
    return Resources().Get(QStringLiteral("obReport"));
}

void TbwkReport::SetTerminated(bool value) {
    terminated_ = value;
    if (value) {
        calc_->StopScript();
        if (TbwkReportRunner* runner = ReportRunner())
            runner->StopScript(*this);
    }
}

void TbwkReport::rebuildSystemVariables() {
    systemVariables_ = {
        QStringLiteral("Date"),  QStringLiteral("Time"),       QStringLiteral("Page"),
        QStringLiteral("Page#"), QStringLiteral("TotalPages"), QStringLiteral("TotalPages#"),
        QStringLiteral("Line"),  QStringLiteral("Line#"),      QStringLiteral("CopyName#")};
}

// ---- the report's lists in PropData ----------------------------------------------------------

void TbwkReport::DefineProperties(PropDataFiler& filer) {
    // Each list item is the attribute text of one entry, read with the serializer of the load
    // in progress (its encoding and its error list) or, outside a load, with one of its own.
    auto readItems = [this](PropDataReader& r, const std::function<Persistent*()>& add) {
        const QList<QByteArray> texts = ReadItemList(r);
        for (const QByteArray& text : texts) {
            Persistent* item = add();
            if (TbwkXMLSerializer* serializer = LoadingSerializer()) {
                serializer->ReadPersistentStr(this, item, text);
            } else {
                TbwkXMLSerializer own;
                own.ReadPersistentStr(this, item, text);
                AppendErrors(own.Errors());
            }
        }
    };
    auto writeItems = [this](PropDataWriter& w, const QList<Persistent*>& items) {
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
            TbwkXMLSerializer* serializer = LoadingSerializer() ? LoadingSerializer() : &own;
            for (const QByteArray& text : texts) {
                TbwkStyleItem* style = styles_.Add();
                style->FromXML(*serializer, text);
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
    ScriptLanguage = QStringLiteral("ZuruzaRozuzo");
    ScriptText = QStringList{QStringLiteral("begin"), QString(), QStringLiteral("end.")};
    rebuildSystemVariables();
    OnRunDialogs.clear();
    OnStartReport.clear();
    OnStopReport.clear();
}

bool TbwkReport::LoadFromFile(const QString& fileName, bool exceptionIfNotFound) {
    Clear();
    FileName.clear();
    const bool exists = QFileInfo(fileName).isFile();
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
    loadTemplate(stream, loadKind_ == LoadKind::Ancestor ? LoadKind::Ancestor : LoadKind::Normal);
}

void TbwkReport::loadTemplate(QIODevice& stream, LoadKind kind) {
    Restore<LoadKind> kindScope(loadKind_, kind);
    if (kind != LoadKind::Ancestor)
        errors_.clear();
    ReportOptions.Password = ReportOptions.HiddenPassword;

    // What the host set and a template must not change.
    TbwkEngineOptions engine;
    engine.Assign(EngineOptions);
    TbwkPreviewOptions preview;
    preview.Assign(PreviewOptions);
    const QString iniFile = IniFile;
    Ref<TbwkPreviewControl> previewControl(preview_.get());
    const bool oldStyleProgress = OldStyleProgress, showProgress = ShowProgress,
               storeInDFM = StoreInDFM;
    const QString acceptedPassword = ReportOptions.AcceptedPassword;
    // The document's start, for the password's raw bytes (seekable streams only).
    QByteArray document;
    if (!stream.isSequential()) {
        const qint64 at = stream.pos();
        document = stream.readAll();
        stream.seek(at);
    }

    TbwkComponent::LoadFromStream(stream); // clears first; collects its errors through AppendErrors
    ensureDataPage();

    const bool convertNulls = EngineOptions.ConvertNulls, doublePass = EngineOptions.DoublePass;
    EngineOptions.Assign(engine);
    EngineOptions.ConvertNulls = convertNulls;
    EngineOptions.DoublePass = doublePass;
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
    if (kind != LoadKind::Ancestor && !ReportOptions.Password.isEmpty()) {
        const PasswordAttribute raw = findPasswordAttribute(document);
        if (raw.start >= 0 && raw.legacy)
            ReportOptions.Password = bw::codec::decode936(shiftedBytes(
                XMLToStr(QByteArrayView(document).sliced(raw.start, raw.end - raw.start)), 10));
        else
            ReportOptions.Password = shiftedPassword(ReportOptions.Password, 10);
    }

    if (ReportOptions.InfoOnly) {
        Clear();
        return;
    }
    if (kind == LoadKind::Normal && !EngineOptions.ThreadSafeMode &&
        !ReportOptions.Password.isEmpty() &&
        ReportOptions.Password != ReportOptions.AcceptedPassword) {
        const std::optional<QString> entered = ReportWindows().AskPassword(*this);
        if (entered && *entered == ReportOptions.Password) {
            ReportOptions.AcceptedPassword = *entered;
        } else {
            AddError(Resources().Get(QStringLiteral("Invalid password")));
            Clear();
            // Reported here, once: the general report below is skipped.
            ShowErrors(Resources().Get(QStringLiteral("clErrors")) + QStringLiteral("\r\n") +
                       errors_.join(QStringLiteral("\r\n")));
            return;
        }
    }
    if (kind == LoadKind::Normal && !errors_.isEmpty())
        ShowErrors(Resources().Get(QStringLiteral("clErrors")) + QStringLiteral("\r\n") +
                   errors_.join(QStringLiteral("\r\n")));
}

void TbwkReport::ensureDataPage() {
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
    made.release();
    if (page->Parent() != this)
        page->SetParent(this);
    QString name = QStringLiteral("Data");
    for (int n = 1; FindObject(name) && FindObject(name) != page; ++n)
        name = QStringLiteral("Data") + QString::number(n);
    page->SetName(name);
    MoveChild(page, 0);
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

void TbwkReport::SaveToStream(QIODevice& stream, bool saveChildren, bool saveDefaultValues,
                              bool writeClassNames) {
    Restore<Ref<TbwkPreviewControl>> previewScope(preview_, Ref<TbwkPreviewControl>());
    const QString password = ReportOptions.Password;
    if (password.isEmpty() || storedFormIsText(password)) {
        Restore<QString> passwordScope(
            ReportOptions.Password, password.isEmpty() ? password : shiftedPassword(password, -10));
        TbwkComponent::SaveToStream(stream, saveChildren, saveDefaultValues, writeClassNames);
        return;
    }
    // The moved bytes are no text: a placeholder goes through the serializer and is replaced
    // by the escaped bytes in the written document.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        Restore<QString> passwordScope(ReportOptions.Password, QStringLiteral("#"));
        TbwkComponent::SaveToStream(buffer, saveChildren, saveDefaultValues, writeClassNames);
    }
    QByteArray document = buffer.data();
    const PasswordAttribute raw = findPasswordAttribute(document);
    if (raw.start >= 0)
        document.replace(raw.start, raw.end - raw.start,
                         StrToXML(shiftedBytes(bw::codec::encode936(password), -10)));
    stream.write(document);
}

void TbwkReport::SaveToFile(const QString& fileName) {
    const QString parent = parentReport_;
    if (parent.size() > 2 && parent.at(1) == u':' && parent.at(0).isLetter()) {
        // A Windows path: only its file name means anything beside this file.
        QString name = parent;
        name.replace(u'\\', u'/');
        parentReport_ = QFileInfo(name).fileName();
    } else if (QDir::isAbsolutePath(parent)) {
        parentReport_ = QFileInfo(fileName).absoluteDir().relativeFilePath(parent);
    }
    SaveFileAtomically(fileName, [this](QIODevice& file) { SaveToStream(file); });
}

void TbwkReport::ShowErrors(const QString& text) {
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

// ---- inherited reports -----------------------------------------------------------------------

void TbwkReport::clearAncestorMarks() {
    for (TbwkComponent* object : AllObjects()) {
        object->SetState(csAncestor, false);
        object->Ancestor = false;
    }
}

TbwkComponent::AncestorLookupFn TbwkReport::AncestorLookup() const {
    if (!ancestor_)
        return {};
    const TbwkReport* self = this;
    TbwkReport* ancestor = ancestor_.get();
    return [self, ancestor](const QString& name) -> TbwkComponent* {
        if (name.isEmpty() || SameName(name, self->Name()))
            return ancestor;
        return ancestor->FindObject(name);
    };
}

QString TbwkReport::findAncestorFile(const QString& name) const {
    QString path = name;
    path.replace(u'\\', u'/');
    const bool drive = path.size() > 2 && path.at(1) == u':' && path.at(0).isLetter();
    if (drive)
        path = QFileInfo(path).fileName(); // a Windows path: looked up by its file name
    else if (QDir::isAbsolutePath(path) || path.startsWith(QLatin1String("//")))
        return QFileInfo(path).isFile() ? path : QString();
    QStringList folders;
    if (!FileName.isEmpty())
        folders << QFileInfo(FileName).absolutePath();
    folders << GetApplicationFolder();
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(path);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

void TbwkReport::SetParentReport(const QString& value) {
    ancestor_.reset();
    if (value.isEmpty()) {
        clearAncestorMarks();
        parentReport_.clear();
        return;
    }
    // Names from Windows templates use "\" between folders.
    QString name = value;
    name.replace(u'\\', u'/');
    loadAncestor(name);
}

void TbwkReport::loadAncestor(const QString& name) {
    const QString fileName = FileName;
    constexpr int kMaxDepth = 32;
    if (ancestorChain_.size() >= kMaxDepth) {
        AddError(QStringLiteral("The chain of parent reports is too deep at \"%1\"").arg(name));
        parentReport_ = name;
        return;
    }
    if (OnLoadTemplate) {
        ancestorChain_.append(name);
        Restore<LoadKind> kindScope(loadKind_, LoadKind::Ancestor);
        OnLoadTemplate(*this, name);
        ancestorChain_.removeLast();
    } else {
        const QString path = findAncestorFile(name);
        if (path.isEmpty()) {
            AddError(QStringLiteral("Cannot find the parent report \"%1\"").arg(name));
            parentReport_ = name;
            return;
        }
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (ancestorChain_.contains(canonical) ||
            (!FileName.isEmpty() && canonical == QFileInfo(FileName).canonicalFilePath())) {
            AddError(
                QStringLiteral("The parent report \"%1\" refers back to this report").arg(name));
            parentReport_ = name;
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            AddError(QStringLiteral("Cannot open file \"%1\". %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString()));
            parentReport_ = name;
            return;
        }
        ancestorChain_.append(canonical);
        try {
            loadTemplate(file, LoadKind::Ancestor);
        } catch (...) {
            ancestorChain_.removeLast();
            throw;
        }
        ancestorChain_.removeLast();
    }
    FileName = fileName;
    // Objects from deeper ancestors carry their marks already; the copy keeps them as they are.
    auto copy = std::make_unique<TbwkReport>();
    copyTreeInto(*copy);
    ancestor_ = std::move(copy);
    for (TbwkComponent* object : AllObjects())
        object->SetState(csAncestor, true);
    parentReport_ = name;
}

void TbwkReport::copyTreeInto(TbwkReport& target) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        Restore<std::unique_ptr<TbwkReport>> noAncestor(ancestor_, nullptr);
        SaveToStream(buffer, true, false, true);
    }
    buffer.seek(0);
    Restore<TbwkSilentMode> silent(target.EngineOptions.NewSilentMode, simSilent);
    target.loadTemplate(buffer, LoadKind::Reload);
}

// ---- data sources ----------------------------------------------------------------------------

TbwkComponent* TbwkReport::FindDataSource(const QString& name, const TbwkDataSetItem* entry) const {
    if (name.isEmpty())
        return nullptr;
    if (EngineOptions.UseGlobalDataSetList) {
        // Every source of the process, skipping those of other reports.
        if (g_globalDataSources) {
            for (TbwkComponent* source : g_globalDataSources())
                if (source && DataSourceUserName(source).compare(name, Qt::CaseInsensitive) == 0)
                    return source;
            return nullptr;
        }
        return DataSetList::FindByUserName(name, this);
    }
    // Only the sources bound to the report's own entries.
    for (int i = 0; i < dataSets_.Count(); ++i) {
        const TbwkDataSetItem* item = dataSets_.Items(i);
        if (item != entry && item->DataSet() && SameName(DataSourceUserName(item->DataSet()), name))
            return item->DataSet();
    }
    return nullptr;
}

TbwkComponent* TbwkReport::GetDataset(const QString& alias) const {
    for (int i = 0; i < dataSets_.Count(); ++i) {
        TbwkComponent* source = dataSets_.Items(i)->DataSet();
        if (!source)
            continue;
        // Expressions look sources up at every field they read: a data source's own user name
        // is taken directly, without the property lookup.
        const auto* dataSet = dynamic_cast<const TbwkDataSet*>(source);
        if (dataSet && !dataSet->UserName().isEmpty() ? SameName(dataSet->UserName(), alias)
                                                      : SameName(DataSourceUserName(source), alias))
            return source;
    }
    return nullptr;
}

bool TbwkReport::GetDatasetAndField(const QString& text, TbwkComponent*& dataset,
                                    QString& field) const {
    dataset = nullptr;
    field.clear();
    if (!text.endsWith(u'"'))
        return false;
    const qsizetype split = text.indexOf(QLatin1String(".\""));
    if (split < 0 || split + 2 > text.size() - 1)
        return false;
    dataset = GetDataset(text.left(split));
    field = text.mid(split + 2, text.size() - split - 3);
    return dataset != nullptr;
}

QList<QPair<QString, TbwkComponent*>> TbwkReport::GetDataSetList(bool omitUserDatasets) const {
    QList<QPair<QString, TbwkComponent*>> list;
    for (int i = 0; i < dataSets_.Count(); ++i) {
        TbwkComponent* source = dataSets_.Items(i)->DataSet();
        if (!source || (omitUserDatasets && source->inheritsFrom("TbwkUserDataSet")))
            continue;
        list.append({DataSourceUserName(source), source});
    }
    return list;
}

QList<TbwkComponent*> TbwkReport::GetActiveDataSetList() const {
    if (EngineOptions.UseGlobalDataSetList) {
        if (g_globalDataSources)
            return g_globalDataSources();
        QList<TbwkComponent*> list;
        for (TbwkDataSet* source : DataSetList::ActiveSources())
            list << source;
        return list;
    }
    QList<TbwkComponent*> list;
    for (const Ref<TbwkComponent>& source : EnabledDataSets)
        if (source)
            list << source.get();
    return list;
}

// ---- pages, settings, folders ----------------------------------------------------------------

TbwkComponent* TbwkReport::Pages(int index) const {
    return index >= 0 && index < PagesCount() ? Objects().at(index) : nullptr;
}

std::unique_ptr<bw::IniFile> TbwkReport::GetIniFile() const {
    static const QString registryPrefix = QStringLiteral("\\Software\\");
    if (IniFile.startsWith(registryPrefix, Qt::CaseInsensitive)) {
        QString key = IniFile.mid(registryPrefix.size());
        key.replace(u'\\', u'/');
        while (key.endsWith(u'/'))
            key.chop(1);
        const QString base =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        return std::make_unique<bw::IniFile>(QDir(base).filePath(key + QStringLiteral(".ini")));
    }
    return std::make_unique<bw::IniFile>(IniFile);
}

QString TbwkReport::GetApplicationFolder() {
    QString folder = g_applicationFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                   : g_applicationFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void TbwkReport::SetApplicationFolder(const QString& folder) {
    g_applicationFolder = folder;
}

// ---- preparing and showing -------------------------------------------------------------------

bool TbwkReport::PrepareReport(bool clearLastReport) {
    TbwkReportRunner* runner = ReportRunner();
    if (clearLastReport && runner)
        runner->ClearPreparedPages(*this);
    PrintOptions.Duplex = dmNone;
    errors_.clear();
    terminated_ = false;

    for (int i = 0; i < dataSets_.Count(); ++i)
        if (!dataSets_.Items(i)->DataSet())
            AddError(formatResource("clDSNotExist", dataSets_.Items(i)->DataSetName()));

    bool ok = false;
    if (errors_.isEmpty()) {
        // Scripts and the engine may change objects: the template is kept and restored.
        const bool keep = EngineOptions.DestroyForms;
        QBuffer memory;
        std::unique_ptr<QTemporaryFile> file;
        QIODevice* saved = nullptr;
        if (keep) {
            if (EngineOptions.UseFileCache) {
                const QString folder =
                    EngineOptions.TempDir.isEmpty() ? QDir::tempPath() : EngineOptions.TempDir;
                file = std::make_unique<QTemporaryFile>(
                    QDir(folder).filePath(QStringLiteral("bwreport_XXXXXX.tmp")));
                if (!file->open())
                    file.reset(); // fall back to memory
                else
                    saved = file.get();
            }
            if (!saved) {
                memory.open(QIODevice::ReadWrite);
                saved = &memory;
            }
            Restore<QString> noPassword(ReportOptions.Password, QString());
            SaveToStream(*saved);
        }
        try {
            ok = runPreparation();
        } catch (const bw::Exception& e) {
            AddError(e.message());
        } catch (const std::exception& e) {
            AddError(QString::fromLocal8Bit(e.what()));
        }
        if (keep) {
            const QStringList kept = errors_;
            const QString password = ReportOptions.Password;
            const QString accepted = ReportOptions.AcceptedPassword;
            saved->seek(0);
            loadTemplate(*saved, LoadKind::Reload);
            ReportOptions.Password = password;
            ReportOptions.AcceptedPassword = accepted;
            file.reset(); // removes the temporary file
            errors_ = kept;
        }
    }
    if (!errors_.isEmpty()) {
        ShowErrors(Resources().Get(QStringLiteral("clErrors")) + QStringLiteral("\r\n") +
                   errors_.join(QStringLiteral("\r\n")));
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

void TbwkReport::ShowReport(bool clearLastReport) {
    if (clearLastReport)
        if (TbwkReportRunner* runner = ReportRunner())
            runner->ClearPreparedPages(*this);
    if (OldStyleProgress) {
        if (PrepareReport(false))
            ShowPreparedReport();
        return;
    }
    timer_->start();
    ShowPreparedReport();
    // Without any preview (no window registered, no control) nothing would run the timer's
    // loop: the pages are prepared now. A modal preview stops the timer when it closes.
    if (timer_->isActive() && !previewWindow_ && !preview_) {
        timer_->stop();
        PrepareReport(false);
    }
}

void TbwkReport::ShowPreparedReport() {
    previewWindow_ = nullptr;
    if (preview_) {
        preview_->Connect(this);
        preview_->Refresh();
        return;
    }
    std::unique_ptr<TbwkPreviewWindow> window = ReportWindows().CreatePreviewWindow(*this);
    if (!window)
        return;
    previewWindow_ = window.get();
    if (TbwkPreviewControl* control = window->Control()) {
        control->Connect(this);
        preview_ = control;
    }
    window->Initialise();
    if (OnPreview)
        OnPreview(*this);
    if (PreviewOptions.Maximized)
        window->KeepStoredPosition();
    if (PreviewOptions.Modal) {
        window->ShowModal();
        if (OnClosePreview)
            OnClosePreview(window.get());
        if (timer_)
            timer_->stop(); // closed before preparation began
        preview_ = nullptr;
        previewWindow_ = nullptr;
        return; // the window is freed here
    }
    TbwkPreviewWindow* raw = window.release(); // frees itself when closed
    Ref<TbwkReport> self(this);
    raw->ShowNonModal(!PreviewOptions.MDIChild, [self, raw] {
        if (!self)
            return;
        if (self->OnClosePreview)
            self->OnClosePreview(raw);
        if (self->previewWindow_ == raw) {
            self->previewWindow_ = nullptr;
            self->preview_ = nullptr;
        }
    });
}

void TbwkReport::DesignReport(bool modal, bool mdiChild) {
    if (designerOpen_)
        return;
    std::unique_ptr<TbwkDesignerWindow> window =
        ReportWindows().CreateDesignerWindow(*this, mdiChild, false);
    if (!window)
        return; // no designer is part of the program
    // The designer edits the objects the script knows: its registrations go.
    calc_->ResetScript();
    if (TbwkReportRunner* runner = ReportRunner())
        runner->ResetScript(*this);
    Modified = false;
    designerOpen_ = true;
    window->PostInitialisation();
    if (modal) {
        window->ShowModal();
        window.reset();
        designerOpen_ = false;
        ReportWindows().ProcessEvents();
        return;
    }
    Ref<TbwkReport> self(this);
    window.release()->ShowNonModal([self] {
        if (self)
            self->designerOpen_ = false;
    });
}

bool TbwkReport::DesignPreviewPage() {
    if (designerOpen_)
        return false;
    std::unique_ptr<TbwkDesignerWindow> window =
        ReportWindows().CreateDesignerWindow(*this, false, true);
    if (!window)
        return false;
    designerOpen_ = true;
    window->ShowModal();
    window.reset();
    designerOpen_ = false;
    return Modified;
}

// ---- progress --------------------------------------------------------------------------------

void TbwkReport::ProgressStart(TbwkProgressType type) {
    if (EngineOptions.ThreadSafeMode)
        return;
    if (OnProgressStart)
        OnProgressStart(*this, type, 0);
    if ((OldStyleProgress || type != ptRunning) && ShowProgress)
        progressWindow_ = ReportWindows().CreateProgressWindow(*this);
    if (type == ptRunning && preview_)
        preview_->ProgressStarted();
    ReportWindows().ProcessEvents();
}

void TbwkReport::Progress(TbwkProgressType type, int page) {
    if (EngineOptions.ThreadSafeMode)
        return;
    if (OnProgress)
        OnProgress(*this, type, page);
    if (progressWindow_) {
        const char* name = "prRunning";
        if (type == ptExporting)
            name = "prExporting";
        else if (type == ptPrinting)
            name = "prPrinting";
        else if (ReportRunner() && ReportRunner()->FirstPass(*this))
            name = "prRunningFirst";
        progressWindow_->SetText(formatResource(name, QString::number(page)));
        if (progressWindow_->Cancelled())
            SetTerminated(true);
    }
    ReportWindows().ProcessEvents();
}

void TbwkReport::ProgressStop(TbwkProgressType type) {
    if (EngineOptions.ThreadSafeMode)
        return;
    if (OnProgressStop)
        OnProgressStop(*this, type, 0);
    progressWindow_.reset();
    if (preview_)
        preview_->ProgressStopped();
    ReportWindows().ProcessEvents();
}

} // namespace bw::report
